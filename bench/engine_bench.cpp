// Times the engine layer on a database of generated contacts beside the
// sqlite3 command-line shell running the same raw query on the same file:
//   engine_bench [RECORDS]   (default 100000)
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Rounds = 7;

} // namespace

// Runs the comparisons in a fixed order on one generated file. Each engine time is a median over
// Rounds runs inside this process, while each shell time covers a whole sqlite3 process. From the
// second comparison on, the steps share one open recordset, so each must allow for where the step
// before left it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = recordCount(argc, argv);
    sqliteShell();
    // Declared outside the try block, so the database and recordset objects inside it are
    // destroyed before the folder is removed.
    QTemporaryDir dir;

    try {
        const QString file = writeContacts("engine_bench", dir.path(), n);

        const QString mainSql = QStringLiteral("SELECT * From Records ORDER BY Surname");
        // A surname near the end of the order, and its rows.
        QString target;
        {
            // The braces close this connection before timing begins, so the first measurement
            // opens the file with no other connection of this program on it.
            auto db = Database::open(file);
            auto rs = db->OpenRecordset(mainSql);
            // Half a per cent of the rows before the last one: with 100000 records, 100000 - 1 -
            // 500 = 99499. Below 200 records the division gives 0 and the last row is taken.
            rs->setAbsolutePosition(rs->RecordCount() - 1 - rs->RecordCount() / 200);
            target = rs->text(QStringLiteral("Surname"));
        }
        // The shell gets its SQL as text, so an apostrophe must be doubled (O'Brien becomes
        // O''Brien); the engine binds the plain value.
        QString quoted = target;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));

        std::printf("%-44s %10s %10s %8s\n", "operation (median of 7, ms)", "engine", "sqlite3",
                    "ratio");
        // Printed at the end for the reader to weigh; it is not subtracted from the shell times or
        // the ratios.
        const double baseline =
            timesOf(Rounds, [&] { return runShell(file, QStringLiteral("SELECT 1")); }).median;

        QString first;
        const double openEngine = medianMs(Rounds, [&] {
            auto db = Database::open(file);
            auto rs = db->OpenRecordset(mainSql);
            rs->MoveFirst();
            first = rs->text(QStringLiteral("Surname"));
        });
        // Naming NOCASE overrides the column's own collation, which the shell may not have.
        const QString keysSql =
            QStringLiteral("SELECT rowid FROM Records ORDER BY Surname COLLATE NOCASE");
        const double openShell = timesOf(Rounds, [&] { return runShell(file, keysSql); }).median;
        report("open + sorted recordset + first record", openEngine, openShell);

        auto db = Database::open(file);
        auto rs = db->OpenRecordset(mainSql);
        const double requeryEngine = medianMs(Rounds, [&] { rs->Requery(); });
        report("Requery (all keys in surname order)", requeryEngine, openShell);

        // Requery is passed apart from the search, so that it is not part of the operation being
        // measured.
        const double findEngine = medianMs(
            Rounds, [&] { rs->FindFirst(QStringLiteral("Surname = ?"), {target}); },
            [&] { rs->Requery(); });
        // This comparison is case-sensitive, so a row whose surname differs from the target only
        // in letter case also ends the run.
        if (rs->NoMatch() || rs->text(QStringLiteral("Surname")) != target) {
            std::fprintf(stderr, "FindFirst did not find %s\n", qPrintable(target));
            return 1;
        }
        // Read now, because the LIKE search below moves the same recordset.
        const int position = rs->AbsolutePosition();
        const double findShell =
            timesOf(Rounds, [&] {
                return runShell(
                    file, QStringLiteral("SELECT rowid FROM Records WHERE Surname = '%1' COLLATE "
                                         "NOCASE ORDER BY Surname COLLATE NOCASE")
                              .arg(quoted));
            }).median;
        report("FindFirst Surname = (near the end)", findEngine, findShell);

        // Three letters from the second one on, such as "mit" from "Smith". With a wildcard in
        // front, an index on Surname cannot narrow the search.
        const QString part = target.mid(1, 3);
        const double likeEngine = medianMs(
            Rounds,
            [&] {
                rs->FindFirst(QStringLiteral("Surname LIKE ?"), {QStringLiteral("*") + part + "*"});
            },
            [&] { rs->Requery(); });
        const double likeShell =
            timesOf(Rounds, [&] {
                return runShell(
                    file, QStringLiteral("SELECT rowid FROM Records WHERE Surname LIKE '%%1%'")
                              .arg(part));
            }).median;
        report("FindFirst Surname LIKE *text* (full scan)", likeEngine, likeShell);

        // Cloning is inside the timed function, so its cost counts. Reading the text of each row
        // makes the walk fetch the value; the count itself is not used.
        auto walk = [&](int readAhead) {
            return medianMs(Rounds, [&] {
                auto clone = rs->Clone();
                clone->setReadAhead(readAhead);
                int count = 0;
                for (clone->MoveFirst(); !clone->isEOF(); clone->MoveNext())
                    count += clone->text(QStringLiteral("Surname")).size() > 0;
            });
        };
        const double walkEngine = walk(1);
        const double walkAheadEngine = walk(100);
        const double walkShell =
            timesOf(Rounds, [&] {
                return runShell(
                    file, QStringLiteral("SELECT Surname FROM Records ORDER BY Surname COLLATE "
                                         "NOCASE"));
            }).median;
        report("walk a clone, Surname of every row", walkEngine, walkShell);
        report("  the same reading 100 rows ahead", walkAheadEngine, walkShell);

        std::printf("\nsqlite3 shell start-up alone (SELECT 1): %.2f ms; the shell times above "
                    "include it.\n",
                    baseline);
        std::printf("first record \"%s\"; found \"%s\" at position %d of %d\n", qPrintable(first),
                    qPrintable(target), position, rs->RecordCount());
    } catch (const EngineError& e) {
        std::fprintf(stderr, "engine error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
