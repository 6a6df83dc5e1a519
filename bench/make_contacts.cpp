// Creates an address database of generated contacts, for trying the program
// and its benchmarks on realistic data:
//   quillbox_make_contacts FOLDER [COUNT] [SEED]
#include "support/ContactGenerator.h"

#include "engine/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quillbox_make_contacts FOLDER [COUNT] [SEED]\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    const int count = args.size() > 2 ? args[2].toInt() : 1000;
    const unsigned seed = args.size() > 3 ? args[3].toUInt() : 42;
    try {
        QDir().mkpath(folder);
        qb::bench::createContactDatabase(folder + QStringLiteral("/QUILLBOX.MDB"), count, seed);
    } catch (const qb::EngineError& e) {
        std::fprintf(stderr, "error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    std::printf("%d contacts in %s/QUILLBOX.MDB\n", count, qPrintable(folder));
    return 0;
}
