// Times the export (delimited and fixed length) and the mail-merge file of
// every record of a database of generated contacts beside the sqlite3
// command-line shell writing the same columns with -csv to a file:
//   export_bench [RECORDS]   (default 100000)
#include "core/AppState.h"
#include "core/EventPacer.h"
#include "data/Card.h"
#include "data/LayoutEntries.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "export/ExportData.h"
#include "print/MailMerge.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace qb;
using namespace qb::bench;

namespace {

// The table heading in main spells this count out as "median of 5", so the two must change
// together. An odd count makes the median one of the measured times instead of an average of two.
constexpr int Rounds = 5;

qint64 sizeOf(const QString& path) {
    return QFile(path).size();
}

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "export_bench", [&](const QString& file, const QString& folder, int) {
            // Locals are destroyed in reverse order, so ops goes first, then the card and the
            // state it was built on, and the prompter last. Keep the declarations in this order.
            PrintingPrompter prompter;
            AppState state(prompter);
            state.settingsStore.setInMemory([](Settings& s) {
                s.NameFormat = QStringLiteral("1111");
                s.AddressFormat = QStringLiteral("1110");
                s.Country = QStringLiteral("UK");
            });
            openSortedContacts(state, file);
            MemoryCard card;
            RecordOperations ops(state, card);
            // The recordset is put on its first record before ops is asked to show the current
            // one.
            state.mainRs->MoveFirst();
            ops.ShowCurrentRecord();

            std::printf("%-52s %10s %10s %8s\n", "operation (median of 5, ms)", "quillbox",
                        "sqlite3", "ratio");
            // Both export formats and the mail merge write to this one path, and both shell
            // queries share the other. The sizes must therefore be printed before the next
            // operation replaces the file.
            const QString out = folder + QStringLiteral("/out.txt");
            const QString shellOut = folder + QStringLiteral("/shell.csv");

            // The usual mailing columns of an export.
            const QStringList captions{
                QStringLiteral("Title"),          QStringLiteral("First Name"),
                QStringLiteral("Surname"),        QStringLiteral("Company Name"),
                QStringLiteral("Address Line 1"), QStringLiteral("Address Line 2"),
                QStringLiteral("Town"),           QStringLiteral("County"),
                QStringLiteral("Postcode"),       QStringLiteral("Country"),
                QStringLiteral("Telephone")};
            QStringList layout;
            AddToLayout(layout, captions);
            // The columns follow the order of the captions above, with Suburb and State in the
            // places of Town and County. A field added to one list belongs in the other too, and
            // in the "11 fields" labels below.
            const QString shellSql =
                QStringLiteral("SELECT Title, First_Name, Surname, Company_Name, "
                               "Address_Line_1, Address_Line_2, "
                               "Suburb, State, Postcode, Country, Telephone FROM "
                               "Records ORDER BY Surname "
                               "COLLATE NOCASE");
            // Measured once, ahead of the loop: the fixed length export is also compared with this
            // CSV time, as the shell is given no fixed length run.
            const double shell = medianMs(Rounds, [&] {
                runShellToFile(file, shellSql, shellOut, {QStringLiteral("-csv")});
            });

            for (const ExportFormat format : {ExportFormat::Delimited, ExportFormat::FixedLength}) {
                ExportRequest request;
                request.path = out;
                request.layout = layout;
                request.format = format;
                // As the export dialog offers them.
                request.processEvents = [pacer = std::make_shared<EventPacer>()] {
                    pacer->offer();
                };
                const double t = medianMs(Rounds, [&] {
                    // Any outcome but Written ends the program with status 1, so an export that
                    // wrote nothing cannot pass for a fast one.
                    if (ExportData(ops, request) != OutputOutcome::Written)
                        std::exit(1);
                });
                report(format == ExportFormat::Delimited ? "ExportData, 11 fields, delimited"
                                                         : "ExportData, 11 fields, fixed length",
                       t, shell);
                std::printf("  file: %lld bytes (shell's csv: %lld bytes)\n", sizeOf(out),
                            sizeOf(shellOut));
            }

            MailMergeRequest merge;
            merge.path = out;
            // As the mail-merge dialog offers them.
            merge.processEvents = [pacer = std::make_shared<EventPacer>()] { pacer->offer(); };
            const double mm = medianMs(Rounds, [&] {
                if (CreateMailMergeFile(ops, merge) != OutputOutcome::Written)
                    std::exit(1);
            });
            // Twelve columns: against the export's query, Initials and Address_Line_3 are added
            // and Telephone is left out. The merge therefore needs a shell time of its own.
            const QString mergeSql =
                QStringLiteral("SELECT Title, First_Name, Initials, Surname, "
                               "Company_Name, Address_Line_1, "
                               "Address_Line_2, Address_Line_3, Suburb, State, "
                               "Postcode, Country FROM Records ORDER "
                               "BY Surname COLLATE NOCASE");
            const double mergeShell = medianMs(Rounds, [&] {
                runShellToFile(file, mergeSql, shellOut, {QStringLiteral("-csv")});
            });
            report("CreateMailMergeFile (Word For Windows)", mm, mergeShell);
            std::printf("  file: %lld bytes (shell's csv: %lld bytes)\n", sizeOf(out),
                        sizeOf(shellOut));
            // The goal is only printed. The exit status stays 0 whatever the ratios are, so a
            // script cannot rely on it to notice a slowdown.
            std::printf("\ngoal: each ratio at most 3\n");
            return 0;
        });
}
