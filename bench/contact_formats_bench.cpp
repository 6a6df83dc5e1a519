// Round trip of a database of generated contacts through vCard and through
// CSV with headings: the export of every record (ExportData) and the import
// of the file into an empty database (RunVCardImport, RunCsvImport with the
// proposed mapping, their progress as their windows give it), each direction
// run three times beside the sqlite3 shell writing the same columns with
// -csv -header and reading that file back with `.import --csv` (one
// transaction into a bare table), and beside the shell doing the import's
// own work: the 27 columns inserted into an empty address database (the same
// indexes) in batches of 100, the Header's counters moved on in each batch,
// from a script, and the same by the SQLite library with each statement
// prepared once (the shell compiles every line of its script).
// The records that come back are compared with those that went out.
//   contact_formats_bench [RECORDS]   (default 100000)
#include "core/AppState.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "export/ExportData.h"
#include "import/CsvHeadings.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"
#include "import/widgets/ImportDialogParts.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"
#include "support/PeakMemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Runs = 3;

// Every record's data columns, sorted, as one text each.
QStringList recordsOf(Database& db) {
    QStringList columns;
    for (const CardField& f : cardFields())
        columns << QLatin1String(f.column);
    auto rs = db.OpenRecordset(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM Records"));
    rs->setReadAhead(1024);
    QStringList out;
    for (; !rs->isEOF(); rs->MoveNext()) {
        QStringList values;
        for (const QString& c : columns)
            values << rs->text(c);
        out << values.join(QChar(0x1F));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// An empty address database at folder/QUILLBOX.MDB, open in `state`.
void openEmpty(AppState& state, const QString& folder) {
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/QUILLBOX.MDB");
    createContactDatabase(path, 0).reset();
    state.db = Database::open(path);
    state.mainRs =
        state.db->OpenRecordset(QStringLiteral("SELECT * From Records ORDER BY Surname"));
}

// A script for the shell doing what the import does with the records of db:
// every record's 27 columns inserted under the next record numbers in
// batches of 100, each batch one transaction that moves the Header's
// counters on, the rollback journal kept and emptied as the program keeps it.
QByteArray sameWorkScript(Database& db, const QStringList& columns) {
    auto rs = db.OpenRecordset(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM Records"));
    rs->setReadAhead(1024);
    const QByteArray insert = "INSERT INTO Records (Record_Number, " +
                              columns.join(QStringLiteral(", ")).toUtf8() +
                              ", Locked_Flag) VALUES ((SELECT Next_Record_Number FROM Header) + ";
    // The journal as the program keeps it.
    QByteArray script = "PRAGMA journal_mode=TRUNCATE;\n";
    int inBatch = 0;
    auto endBatch = [&] {
        script += "UPDATE Header SET Next_Record_Number = Next_Record_Number + " +
                  QByteArray::number(inBatch) + ", Record_Count = Record_Count + " +
                  QByteArray::number(inBatch) + ";\nCOMMIT;\n";
        inBatch = 0;
    };
    for (; !rs->isEOF(); rs->MoveNext()) {
        if (inBatch == 0)
            script += "BEGIN IMMEDIATE;\n";
        script += insert + QByteArray::number(inBatch);
        for (const QString& c : columns) {
            const QVariant v = rs->field(c);
            if (v.isNull()) {
                script += ", NULL";
            } else {
                QString text = v.toString();
                text.replace(QLatin1Char('\''), QLatin1String("''"));
                script += ", '" + text.toUtf8() + "'";
            }
        }
        script += ", '');\n";
        if (++inBatch == 100)
            endBatch();
    }
    if (inBatch > 0)
        endBatch();
    return script;
}

void check(sqlite3* db, int rc, int expected = SQLITE_OK) {
    if (rc != expected) {
        std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same work done by the SQLite library in this program, each statement
// prepared once (the shell compiles every INSERT of its script): the records
// of `from` read in turn and inserted into `into` as the script inserts them.
// Returns the time in milliseconds.
double sameWorkPrepared(const QString& from, const QString& into, const QStringList& columns) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    check(source,
          sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr));
    check(target,
          sqlite3_open_v2(into.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE, nullptr));
    QElapsedTimer t;
    t.start();
    check(target, sqlite3_exec(target, "PRAGMA journal_mode=TRUNCATE", nullptr, nullptr, nullptr));
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* header = nullptr;
    check(
        source,
        sqlite3_prepare_v2(
            source,
            ("SELECT " + columns.join(QStringLiteral(", ")).toUtf8() + " FROM Records").constData(),
            -1, &read, nullptr));
    QByteArray marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks += ", ?";
    check(
        target,
        sqlite3_prepare_v2(
            target,
            ("INSERT INTO Records (Record_Number, " + columns.join(QStringLiteral(", ")).toUtf8() +
             ", Locked_Flag) VALUES ((SELECT Next_Record_Number FROM Header) + ?" + marks + ", '')")
                .constData(),
            -1, &insert, nullptr));
    check(target, sqlite3_prepare_v2(target,
                                     "UPDATE Header SET Next_Record_Number = Next_Record_Number + "
                                     "?1, Record_Count = Record_Count + ?1",
                                     -1, &header, nullptr));
    int inBatch = 0;
    auto endBatch = [&] {
        sqlite3_bind_int(header, 1, inBatch);
        check(target, sqlite3_step(header), SQLITE_DONE);
        sqlite3_reset(header);
        check(target, sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr));
        inBatch = 0;
    };
    while (sqlite3_step(read) == SQLITE_ROW) {
        if (inBatch == 0)
            check(target, sqlite3_exec(target, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        sqlite3_bind_int(insert, 1, inBatch);
        for (int c = 0; c < int(columns.size()); ++c)
            sqlite3_bind_value(insert, c + 2, sqlite3_column_value(read, c));
        check(target, sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
        if (++inBatch == 100)
            endBatch();
    }
    if (inBatch > 0)
        endBatch();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    sqlite3_finalize(header);
    sqlite3_close(source);
    sqlite3_close(target);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "contact_formats_bench",
        [&](const QString& file, const QString& folder, int n) {
            PrintingPrompter prompter;
            AppState state(prompter);
            openSortedContacts(state, file);
            MemoryCard card;
            RecordOperations ops(state, card);
            state.mainRs->MoveFirst();
            ops.ShowCurrentRecord();
            const QStringList original = recordsOf(*state.db);

            // The shell: every data column out with -csv -header, then back in;
            // and the import's own work from a script.
            QStringList columns;
            for (const CardField& f : cardFields())
                columns << QLatin1String(f.column);
            const QString shellCsv = folder + QStringLiteral("/shell.csv");
            const Timing shellOut = timesOf(Runs, [&] {
                return runShellToFile(
                    file,
                    QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM Records ORDER BY Surname COLLATE NOCASE"),
                    shellCsv, {QStringLiteral("-csv"), QStringLiteral("-header")});
            });
            int run = 0;
            const Timing shellIn = timesOf(Runs, [&] {
                const QString into = folder + QStringLiteral("/shell-%1.db").arg(++run);
                return runShell(into, QStringLiteral(".import --csv %1 t").arg(shellCsv));
            });
            const QString script = folder + QStringLiteral("/same-work.sql");
            {
                QFile out(script);
                const QByteArray text = sameWorkScript(*state.db, columns);
                if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
                    return 1;
            }
            const Timing sameWork = timesOf(Runs, [&] {
                const QString into = folder + QStringLiteral("/same-work-%1").arg(++run);
                QDir().mkpath(into);
                createContactDatabase(into + QStringLiteral("/QUILLBOX.MDB"), 0).reset();
                return runShell(into + QStringLiteral("/QUILLBOX.MDB"),
                                QStringLiteral(".read ") + script);
            });
            const Timing prepared = timesOf(Runs, [&] {
                const QString into = folder + QStringLiteral("/prepared-%1").arg(++run);
                QDir().mkpath(into);
                createContactDatabase(into + QStringLiteral("/QUILLBOX.MDB"), 0).reset();
                return sameWorkPrepared(file, into + QStringLiteral("/QUILLBOX.MDB"), columns);
            });

            printTimingHeading("operation (3 runs)");
            const struct {
                ExportFormat format;
                const char* name;
                const char* file;
            } formats[] = {{ExportFormat::VCard, "vCard 4.0", "/all.vcf"},
                           {ExportFormat::Csv, "CSV with headings", "/all.csv"}};
            // The import windows' progress: the vCard import lets window events
            // run after every card; the CSV window also shows the count.
            ImportProgress windowEvents;
            windowEvents.processEvents = [] { QCoreApplication::processEvents(); };
            QLabel count;
            count.resize(80, 20);
            count.show();
            bool allSame = true;
            for (const auto& f : formats) {
                ExportRequest request;
                request.path = folder + QLatin1String(f.file);
                request.format = f.format;
                bool written = true;
                const Timing out = timeRuns(
                    Runs,
                    [&] {
                        written = written && ExportData(ops, request) == OutputOutcome::Written;
                    },
                    [&] {
                        QFile::remove(request.path);
                        openSortedContacts(state, file);
                        state.mainRs->MoveFirst();
                        ops.ShowCurrentRecord();
                    });
                if (!written)
                    return 1;

                // The CSV window proposes the fields when it opens, before the
                // import starts, from the headings and the first row.
                QStringList captions;
                if (f.format == ExportFormat::Csv) {
                    const CsvPreview table = PreviewCsvFile(request.path, 1);
                    captions = ProposeCsvCaptions(table.headings, table.rows.value(0),
                                                  state.settings.Country, state.header);
                }
                TextImportResult result;
                double importMiB = 0;
                bool importPeakExact = true;
                const Timing in = timeRuns(
                    Runs,
                    [&] {
                        PeakMemory importPeak;
                        importPeak.start();
                        result = f.format == ExportFormat::VCard
                                     ? RunVCardImport(ops, request.path, windowEvents)
                                     : RunCsvImport(ops, request.path, captions,
                                                    importui::countingProgress(&count));
                        importMiB = std::max(importMiB, importPeak.growthMiB());
                        importPeakExact = importPeakExact && importPeak.exact();
                    },
                    [&] {
                        openEmpty(state, folder + QStringLiteral("/into-%1-%2")
                                                      .arg(QLatin1String(f.file + 1))
                                                      .arg(++run));
                    });
                const bool same = result.imported == n && recordsOf(*state.db) == original;
                allSame = allSame && same;

                report(qPrintable(QStringLiteral("export, %1").arg(QLatin1String(f.name))), out,
                       shellOut);
                report(qPrintable(
                           QStringLiteral("import, %1 (vs .import)").arg(QLatin1String(f.name))),
                       in, shellIn);
                report(qPrintable(QStringLiteral("import, %1 (vs same work, script)")
                                      .arg(QLatin1String(f.name))),
                       in, sameWork);
                report(qPrintable(QStringLiteral("import, %1 (vs same work, prepared)")
                                      .arg(QLatin1String(f.name))),
                       in, prepared);
                std::printf("  file: %lld bytes (shell's csv: %lld bytes); %lld records back, %s\n",
                            QFile(request.path).size(), QFile(shellCsv).size(),
                            qint64(result.imported), same ? "identical" : "NOT IDENTICAL");
                std::printf(
                    "  import's peak memory above the program's size before it: %.1f MiB%s\n",
                    importMiB, importPeakExact ? "" : " (peak since start)");
            }
            std::printf("\n.import: --csv into a new bare table, one transaction; the same work: "
                        "the 27 columns into an empty address database, batches of 100, the "
                        "Header's counters moved on in each, by the shell from a script and by "
                        "the SQLite library with its statements prepared once\n");
            return allSame ? 0 : 1;
        });
}
