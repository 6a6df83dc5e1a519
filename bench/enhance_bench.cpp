// Times the clean-up pass "&Enhance Data" (EnhanceAllRecords) over a database
// of generated contacts beside the sqlite3 command-line shell rewriting the
// same twelve columns of the same rows with a plain
// UPDATE Records SET Surname = upper(Surname), ... in one transaction, and
// with the same UPDATE row by row in surname order, in transactions of 51
// rows as the pass makes them (the floor the pass's disk syncs set):
//   enhance_bench [RECORDS]   (default 100000)
#include "core/AppState.h"
#include "data/Card.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Statement.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "enhance/EnhanceRun.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>

using namespace qb;
using namespace qb::bench;

namespace {

const QStringList Columns = {"Title",          "First_Name",     "Surname",        "Initials",
                             "Address_Line_1", "Address_Line_2", "Address_Line_3", "Suburb",
                             "State",          "Postcode",       "Country",        "Company_Name"};

// Makes the generated contacts messier, as imports leave them: a third of
// the rows with names, street lines and towns in lower case, another third
// with the company in capitals and the street type abbreviated.
void roughenContacts(Database& db) {
    db.BeginTrans();
    db.Execute(QStringLiteral(
        "UPDATE Records SET Title = lower(Title), First_Name = lower(First_Name), Surname = "
        "lower(Surname), Initials = lower(Initials), Address_Line_1 = lower(Address_Line_1), "
        "Suburb = lower(Suburb), Country = lower(Country) WHERE Record_Number % 3 = 0"));
    db.Execute(
        QStringLiteral("UPDATE Records SET Company_Name = upper(Company_Name), Address_Line_1 = "
                       "replace(replace(Address_Line_1, ' Street', ' St'), ' Road', ' Rd') WHERE "
                       "Record_Number % 3 = 1"));
    db.CommitTrans();
}

// A copy of the file for the shell: the same tables, rows and indexes, with
// the shell's own NOCASE collation in place of the program's (the shell
// cannot maintain an index it has no collation for).
void makeShellCopy(Database& db, const QString& from, const QString& to) {
    QStringList schema;
    Statement st(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                    "name NOT LIKE 'sqlite_%' ORDER BY type DESC"));
    while (st.step())
        schema << st.value(0).toString().replace(QLatin1String("QB_NOCASE"),
                                                 QLatin1String("NOCASE"));
    QString quoted = from;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    runShell(to, schema.join(QStringLiteral(";\n")) + QStringLiteral(";\nATTACH '") + quoted +
                     QStringLiteral("' AS src;\nINSERT INTO Records SELECT * FROM src.Records;\n"
                                    "INSERT INTO Header SELECT * FROM src.Header;"));
}

int commitHook(void* counter) {
    ++*static_cast<int*>(counter);
    return 0;
}

struct Pass {
    double firstMs = 0;
    double secondMs = 0;
};

// Opens the database at path as the program does (main recordset in surname
// order, the card on a record in the middle), runs the pass `rounds` times
// and prints each. With noSync the connection skips its disk syncs
// (PRAGMA synchronous=OFF): what is left is the pass's own work.
Pass runPasses(const QString& path, int n, bool noSync, int rounds) {
    PrintingPrompter prompter;
    AppState state(prompter);
    state.DatabaseFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    state.UserLockName = QStringLiteral("bench");
    state.settingsStore.setInMemory([](Settings& s) {
        s.SortSequence = QStringLiteral("Surname");
        s.Country = QStringLiteral("AUST");
    });
    state.db = Database::open(path);
    if (noSync)
        state.db->Execute(QStringLiteral("PRAGMA synchronous=OFF"));
    state.mainRs = state.db->OpenRecordset(mainRecordsetSql(
        state.settings.SortSequence, state.db->fieldNames(QStringLiteral("Records"))));
    MemoryCard card;
    RecordOperations ops(state, card);
    ops.refreshHeaderCounters();
    state.mainRs->setAbsolutePosition(state.mainRs->RecordCount() / 2);
    ops.ShowCurrentRecord();
    const QString shownBefore = card.Label22();

    int commits = 0;
    qint64 lastDone = 0;
    EnhanceWindow window;
    window.drawProgress = [&](const QString&, qint64 done, qint64) { lastDone = done; };
    sqlite3_commit_hook(sqliteHandleOf(*state.db), commitHook, &commits);

    // Another program claims a record near the end of the order a while
    // into the first pass.
    QProcess claimer;
    claimer.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--claim"), path, QString::number(n - 5),
                   QString::number(noSync ? 100 : 2000)});
    claimer.waitForStarted();

    Pass result;
    for (int round = 1; round <= rounds; ++round) {
        commits = 0;
        const qint64 changesBefore = sqlite3_total_changes64(sqliteHandleOf(*state.db));
        QElapsedTimer timer;
        timer.start();
        EnhanceAllRecords(ops, window);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const qint64 changed = sqlite3_total_changes64(sqliteHandleOf(*state.db)) - changesBefore;
        const QString what =
            QStringLiteral("EnhanceAllRecords, %1 pass%2")
                .arg(round == 1 ? QStringLiteral("first") : QStringLiteral("second"))
                .arg(noSync ? QStringLiteral(", no disk syncs") : QString());
        std::printf("%-44s %10.0f ms  %6.1f us/record  %7lld rows written  %5d commits\n",
                    qPrintable(what), ms, 1000.0 * ms / n, static_cast<long long>(changed),
                    commits);
        (round == 1 ? result.firstMs : result.secondMs) = ms;
    }
    claimer.waitForFinished(60000);
    std::printf("    another program's claim during the first pass: %s",
                claimer.readAllStandardOutput().constData());
    std::printf("    last progress step %lld of %d; card on record %s before and %s after; "
                "%d messages\n",
                static_cast<long long>(lastDone), state.header.Record_Count,
                qPrintable(shownBefore), qPrintable(card.Label22()), prompter.messages);
    if (!noSync) {
        Statement sample(*state.db, QStringLiteral("SELECT ") + Columns.join(QStringLiteral(", ")) +
                                        QStringLiteral(" FROM Records WHERE Record_Number = 3"));
        if (sample.step()) {
            QStringList values;
            for (int i = 0; i < sample.columnCount(); ++i)
                values << sample.value(i).toString();
            std::printf("    record 3 afterwards: %s\n",
                        qPrintable(values.join(QStringLiteral(" | "))));
        }
    }
    sqlite3_commit_hook(sqliteHandleOf(*state.db), nullptr, nullptr);
    state.mainRs.reset();
    state.db.reset();
    return result;
}

} // namespace

// Another user's claim while the pass runs, in a second program (this one
// started with --claim PATH NUMBER DELAY_MS): waits DELAY_MS, then claims the
// record as the record operations do (one conditional UPDATE in a write
// transaction, waiting up to the engine's busy timeout) and prints how long
// the claim waited, or the error.
int claimWhileRunning(const QStringList& args) {
    QThread::msleep(args.value(2).toULong());
    QElapsedTimer t;
    t.start();
    try {
        auto db = Database::open(args.value(0));
        db->BeginTrans();
        const int changed = db->Execute(
            QStringLiteral("UPDATE Records SET Locked_Flag = 'other' WHERE Record_Number = ? AND "
                           "(Locked_Flag IS NULL OR TRIM(Locked_Flag) = '')"),
            {args.value(1).toInt()});
        db->CommitTrans();
        std::printf("claimed %d row after waiting %.0f ms\n", changed,
                    double(t.nsecsElapsed()) / 1e6);
    } catch (const EngineError& e) {
        std::printf("failed after %.0f ms with error %d\n", double(t.nsecsElapsed()) / 1e6,
                    e.number());
    }
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("--claim"))
        return claimWhileRunning(app.arguments().mid(2));
    const int n = recordCount(argc, argv);
    sqliteShell();
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString file = folder + QStringLiteral("QUILLBOX.MDB");
    const QString shellFile = folder + QStringLiteral("shell.db");

    try {
        QElapsedTimer t;
        t.start();
        {
            auto db = bench::createContactDatabase(file, n);
            roughenContacts(*db);
            makeShellCopy(*db, file, shellFile);
        }
        // The program keeps its journal file and empties it at each commit
        // (journal_mode TRUNCATE), which costs one disk sync a commit more than
        // the shell's default of deleting it: the batched run is timed both ways.
        const QString shellTruncateFile = folder + QStringLiteral("shell-truncate.db");
        QFile::copy(shellFile, shellTruncateFile);
        std::printf("enhance_bench: %d generated contacts written in %.0f ms (%s)\n", n,
                    double(t.nsecsElapsed()) / 1e6, qPrintable(file));

        QStringList sets;
        for (const QString& c : Columns)
            sets << c + QStringLiteral(" = upper(") + c + QLatin1Char(')');
        const double shellStart = runShell(shellFile, QStringLiteral("SELECT 1"));
        const double shellMs =
            runShell(shellFile, QStringLiteral("BEGIN; UPDATE Records SET ") +
                                    sets.join(QStringLiteral(", ")) + QStringLiteral("; COMMIT;"));

        // Row by row in the pass's order, 51 rows to a transaction.
        const QString script = folder + QStringLiteral("batches.sql");
        {
            auto copy = Database::open(shellFile);
            Statement order(*copy, QStringLiteral("SELECT Record_Number FROM Records ORDER BY "
                                                  "Surname COLLATE NOCASE"));
            QFile out(script);
            out.open(QIODevice::WriteOnly);
            const QByteArray update =
                (QStringLiteral("UPDATE Records SET ") + sets.join(QStringLiteral(", ")) +
                 QStringLiteral(" WHERE Record_Number = "))
                    .toUtf8();
            int inBatch = 0;
            while (order.step()) {
                if (inBatch == 0)
                    out.write("BEGIN;\n");
                out.write(update + QByteArray::number(order.int64(0)) + ";\n");
                if (++inBatch == 51) {
                    out.write("COMMIT;\n");
                    inBatch = 0;
                }
            }
            if (inBatch > 0)
                out.write("COMMIT;\n");
        }
        const double shellBatchedMs = runShell(shellFile, QStringLiteral(".read ") + script);
        const double shellTruncateMs = runShellToFile(
            shellTruncateFile, QStringLiteral(".read ") + script, QProcess::nullDevice(),
            {QStringLiteral("-cmd"), QStringLiteral("PRAGMA journal_mode=TRUNCATE")});

        // A second copy of the untouched contacts, for the pass without disk
        // syncs below.
        const QString noSyncFile = folder + QStringLiteral("nosync/QUILLBOX.MDB");
        QDir().mkpath(folder + QStringLiteral("nosync"));
        QFile::copy(file, noSyncFile);

        std::printf("\n");
        const Pass first = runPasses(file, n, false, 2);
        std::printf("%-44s %10.0f ms  %6.1f us/record\n", "sqlite3 shell, UPDATE ... upper() x12",
                    shellMs, 1000.0 * shellMs / n);
        std::printf("%-44s %10.0f ms  %6.1f us/record\n",
                    "sqlite3 shell, the same by row, 51 a batch", shellBatchedMs,
                    1000.0 * shellBatchedMs / n);
        std::printf("%-44s %10.0f ms  %6.1f us/record\n",
                    "the same, journal emptied as the program does", shellTruncateMs,
                    1000.0 * shellTruncateMs / n);
        const Pass noSync = runPasses(noSyncFile, n, true, 1);
        std::printf("\nsqlite3 shell start-up alone (SELECT 1): %.0f ms, included above.\n",
                    shellStart);
        std::printf("ratio first pass / shell UPDATE: %.2f\n", first.firstMs / shellMs);
        std::printf("ratio second pass (nothing to change) / shell UPDATE: %.2f\n",
                    first.secondMs / shellMs);
        std::printf("ratio first pass without disk syncs / shell UPDATE: %.2f\n",
                    noSync.firstMs / shellMs);
        std::printf("ratio first pass / shell in batches of 51: %.2f\n",
                    first.firstMs / shellBatchedMs);
        std::printf("ratio first pass / shell in batches of 51, journal emptied: %.2f\n",
                    first.firstMs / shellTruncateMs);
        std::printf("peak memory: ours %.1f MiB, largest shell run %.1f MiB\n", peakMemoryMiB(),
                    shellPeakMemoryMiB());
    } catch (const EngineError& e) {
        std::fprintf(stderr, "engine error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
