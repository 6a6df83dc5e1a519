// A second program on the same database file, for multi-user tests:
//   quillbox_peer COMMAND ARGS...
#include "peer/PeerCommands.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace qb::peer {

// The map is built on the first call, so code that runs before main in another file already finds
// it usable.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}

void say(const QString& line) {
    // Flushed per line because piped output is otherwise held back: a test waiting for "written"
    // from die-in-write would never see it.
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// At end of input this returns an empty string at once, so a waiting command then carries on.
QString waitForLine() {
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line);
}

} // namespace qb::peer

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || !qb::peer::commands().count(args.first().toStdString())) {
        std::fprintf(stderr, "usage: quillbox_peer COMMAND ARGS...; commands:");
        for (const auto& [name, c] : qb::peer::commands())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // Taking the name off leaves args[0] as the command's own first argument.
    const std::string name = args.takeFirst().toStdString();
    return qb::peer::commands()[name](args);
}
