// Round trip of a database of generated contacts through vCard and through
// CSV with headings: the export of every record (ExportData) and the import
// of the file into an empty database (RunVCardImport, RunCsvImport with the
// proposed mapping), each direction timed once beside the sqlite3 shell
// writing the same columns with -csv -header and reading that file back with
// `.import --csv` (one transaction). The records that come back are compared
// with those that went out.
//   contact_formats_bench [RECORDS]   (default 100000)
#include "core/AppState.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "data/engine/Database.h"
#include "data/engine/Recordset.h"
#include "export/ExportData.h"
#include "import/CsvHeadings.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"
#include "support/PeakMemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace qb;
using namespace qb::bench;

namespace {

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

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

            // The shell: every data column out with -csv -header, then back in.
            QStringList columns;
            for (const CardField& f : cardFields())
                columns << QLatin1String(f.column);
            const QString shellCsv = folder + QStringLiteral("/shell.csv");
            const double shellOut =
                runShellToFile(file,
                               QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM Records ORDER BY Surname COLLATE NOCASE"),
                               shellCsv, {QStringLiteral("-csv"), QStringLiteral("-header")});
            const QString shellDb = folder + QStringLiteral("/shell.db");
            const double shellIn =
                runShell(shellDb, QStringLiteral(".import --csv %1 t").arg(shellCsv));

            std::printf("%-52s %10s %10s %8s\n", "operation (one run, ms)", "quillbox", "sqlite3",
                        "ratio");
            const struct {
                ExportFormat format;
                const char* name;
                const char* file;
            } formats[] = {{ExportFormat::VCard, "vCard 4.0", "/all.vcf"},
                           {ExportFormat::Csv, "CSV with headings", "/all.csv"}};
            bool allSame = true;
            for (const auto& f : formats) {
                openSortedContacts(state, file);
                state.mainRs->MoveFirst();
                ops.ShowCurrentRecord();
                ExportRequest request;
                request.path = folder + QLatin1String(f.file);
                request.format = f.format;
                QElapsedTimer t;
                t.start();
                if (ExportData(ops, request) != ExportOutcome::Written)
                    return 1;
                const double outMs = msSince(t);

                openEmpty(state, folder + QStringLiteral("/into-") + QLatin1String(f.file + 1));
                PeakMemory importPeak;
                importPeak.start();
                t.restart();
                TextImportResult result;
                if (f.format == ExportFormat::VCard) {
                    result = RunVCardImport(ops, request.path, ImportProgress{});
                } else {
                    // The window proposes captions from the headings and the first row.
                    const CsvPreview table = PreviewCsvFile(request.path, 1);
                    const QStringList captions = ProposeCsvCaptions(
                        table.headings, table.rows.value(0), state.settings.Country, state.header);
                    result = RunCsvImport(ops, request.path, captions, ImportProgress{});
                }
                const double inMs = msSince(t);
                const double importMiB = importPeak.growthMiB();
                const bool same = result.imported == n && recordsOf(*state.db) == original;
                allSame = allSame && same;

                report(qPrintable(QStringLiteral("export, %1").arg(QLatin1String(f.name))), outMs,
                       shellOut);
                report(qPrintable(QStringLiteral("import, %1").arg(QLatin1String(f.name))), inMs,
                       shellIn);
                std::printf("  file: %lld bytes (shell's csv: %lld bytes); %lld records back, %s\n",
                            QFile(request.path).size(), QFile(shellCsv).size(),
                            qint64(result.imported), same ? "identical" : "NOT IDENTICAL");
                std::printf(
                    "  import's peak memory above the program's size before it: %.1f MiB%s\n",
                    importMiB, importPeak.exact() ? "" : " (peak since start)");
            }
            std::printf("\nshell import: .import --csv into a new table, one transaction; ours: "
                        "batches of 100 with the counters kept\n");
            return allSame ? 0 : 1;
        });
}
