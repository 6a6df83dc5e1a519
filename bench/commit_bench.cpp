// Times the commit of one saved record under each rollback-journal mode on a
// database of generated contacts: the journal the program keeps and empties
// (TRUNCATE, so a colleague can roll back a dead program's journal in a folder
// with the sticky bit) beside DELETE (the journal removed at each commit) and
// PERSIST (its header zeroed), each as one saved record would commit.
//   commit_bench [RECORDS]   (default 100000)
#include "engine/Database.h"
#include "support/BenchTools.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Rounds = 7;
constexpr int CommitsPerRound = 50;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = recordCount(argc, argv);
    // The folder of the database decides where the journal's fsyncs go: a
    // folder on the disk, not a memory file system.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/commit-XXXXXX"));
    try {
        const QString file = writeContacts("commit_bench", dir.path(), n);
        auto db = Database::open(file);
        std::printf("%-44s %10s %10s\n", "journal mode (median of 7)", "ms/commit", "vs DELETE");
        double deleteMs = 0;
        int number = 1;
        for (const char* mode : {"DELETE", "TRUNCATE", "PERSIST"}) {
            db->Execute(QStringLiteral("PRAGMA journal_mode=") + QLatin1String(mode));
            const double ms =
                medianMs(Rounds,
                         [&] {
                             for (int i = 0; i < CommitsPerRound; ++i) {
                                 db->BeginTrans();
                                 db->Execute(
                                     QStringLiteral("UPDATE Records SET Fax = ?, Locked_Flag = '' "
                                                    "WHERE Record_Number = ?"),
                                     {QString::number(i), number});
                                 db->CommitTrans();
                                 number = number % n + 1;
                             }
                         }) /
                CommitsPerRound;
            if (deleteMs == 0)
                deleteMs = ms;
            std::printf("%-44s %10.3f %10.2f\n", mode, ms, ms / deleteMs);
        }
    } catch (const EngineError& e) {
        std::fprintf(stderr, "engine error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
