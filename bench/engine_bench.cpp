// Times the engine layer on a database of generated contacts beside the
// sqlite3 command-line shell running the same raw query on the same file:
//   engine_bench [RECORDS]   (default 100000)
#include "data/engine/Database.h"
#include "data/engine/Recordset.h"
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

namespace {

constexpr int Rounds = 7;

// Median time of fn over Rounds runs in milliseconds; prepare runs untimed first.
double medianMs(const std::function<void()>& fn, const std::function<void()>& prepare = {}) {
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString shellProgram;

// Runs the sqlite3 shell on the file with one query, output thrown away.
void runShell(const QString& file, const QString& sql) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(shellProgram, {file, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed on: %s\n%s\n", qPrintable(sql),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
}

void report(const char* what, double engine, double shell) {
    std::printf("%-44s %10.2f %10.2f %8.2f\n", what, engine, shell, engine / shell);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    shellProgram = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shellProgram.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 command-line shell is needed (package sqlite3)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/QUILLBOX.MDB");

    try {
        QElapsedTimer t;
        t.start();
        bench::createContactDatabase(file, n).reset();
        std::printf("engine_bench: %d generated contacts written in %.0f ms (%s)\n\n", n,
                    double(t.nsecsElapsed()) / 1e6, qPrintable(file));

        const QString mainSql = QStringLiteral("SELECT * From Records ORDER BY Surname");
        // A surname near the end of the order, and its rows.
        QString target;
        {
            auto db = Database::open(file);
            auto rs = db->OpenRecordset(mainSql);
            rs->setAbsolutePosition(rs->RecordCount() - 1 - rs->RecordCount() / 200);
            target = rs->text(QStringLiteral("Surname"));
        }
        QString quoted = target;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));

        std::printf("%-44s %10s %10s %8s\n", "operation (median of 7, ms)", "engine", "sqlite3",
                    "ratio");
        const double baseline = medianMs([&] { runShell(file, QStringLiteral("SELECT 1")); });

        QString first;
        const double openEngine = medianMs([&] {
            auto db = Database::open(file);
            auto rs = db->OpenRecordset(mainSql);
            rs->MoveFirst();
            first = rs->text(QStringLiteral("Surname"));
        });
        const QString keysSql =
            QStringLiteral("SELECT rowid FROM Records ORDER BY Surname COLLATE NOCASE");
        const double openShell = medianMs([&] { runShell(file, keysSql); });
        report("open + sorted recordset + first record", openEngine, openShell);

        auto db = Database::open(file);
        auto rs = db->OpenRecordset(mainSql);
        const double requeryEngine = medianMs([&] { rs->Requery(); });
        report("Requery (all keys in surname order)", requeryEngine, openShell);

        const double findEngine =
            medianMs([&] { rs->FindFirst(QStringLiteral("Surname = ?"), {target}); },
                     [&] { rs->Requery(); });
        if (rs->NoMatch() || rs->text(QStringLiteral("Surname")) != target) {
            std::fprintf(stderr, "FindFirst did not find %s\n", qPrintable(target));
            return 1;
        }
        const int position = rs->AbsolutePosition();
        const double findShell = medianMs([&] {
            runShell(file, QStringLiteral("SELECT rowid FROM Records WHERE Surname = '%1' COLLATE "
                                          "NOCASE ORDER BY Surname COLLATE NOCASE")
                               .arg(quoted));
        });
        report("FindFirst Surname = (near the end)", findEngine, findShell);

        const QString part = target.mid(1, 3);
        const double likeEngine = medianMs(
            [&] {
                rs->FindFirst(QStringLiteral("Surname LIKE ?"), {QStringLiteral("*") + part + "*"});
            },
            [&] { rs->Requery(); });
        const double likeShell = medianMs([&] {
            runShell(
                file,
                QStringLiteral("SELECT rowid FROM Records WHERE Surname LIKE '%%1%'").arg(part));
        });
        report("FindFirst Surname LIKE *text* (full scan)", likeEngine, likeShell);

        auto walk = [&](int readAhead) {
            return medianMs([&] {
                auto clone = rs->Clone();
                clone->setReadAhead(readAhead);
                int count = 0;
                for (clone->MoveFirst(); !clone->isEOF(); clone->MoveNext())
                    count += clone->text(QStringLiteral("Surname")).size() > 0;
            });
        };
        const double walkEngine = walk(1);
        const double walkAheadEngine = walk(100);
        const double walkShell = medianMs([&] {
            runShell(file, QStringLiteral("SELECT Surname FROM Records ORDER BY Surname COLLATE "
                                          "NOCASE"));
        });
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
