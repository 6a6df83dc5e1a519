// A second program on the same database file, for multi-user tests. It reads
// commands from its arguments and prints results on standard output.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "usage: quillbox_peer COMMAND ...\n");
    return 2;
}
