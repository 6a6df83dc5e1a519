// Times the Find dialog's "Containing" search on a database of generated
// contacts beside the sqlite3 command-line shell running the fair raw query
// on the same file: the same columns of the same rows, in surname order, the
// table scanned and the matches sorted:
//   find_bench [RECORDS]   (default 100000)
// The search text is chosen so that about one record in a hundred matches.
// The "Matching" search looks for one generated surname (some 700 records in
// 100,000), beside the shell's indexed lookup of the same names.
#include "core/AppState.h"
#include "core/EventPacer.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "search/FindMatchingRecords.h"
#include "search/widgets/FindDialog.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Rounds = 7;

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "find_bench", [&](const QString& file, const QString&, int n) {
            PrintingPrompter prompter;
            AppState state(prompter);
            openSortedContacts(state, file);

            // The fragment whose matches come nearest to one record in a hundred.
            QString text;
            int matches = -1;
            // (Each generated surname belongs to some 700 of 100,000 records.)
            for (const char* fragment : {"all", "ght", "ore", "ith", "ley", "ood", "ark", "ich",
                                         "ugh", "hill", "park", "ton", "sen", "ams", "ert"}) {
                const QString pattern = QStringLiteral("*") + QLatin1String(fragment) + "*";
                const int count = countSurnameOrCompanyLike(*state.db, pattern);
                if (matches < 0 || std::abs(count - n / 100) < std::abs(matches - n / 100)) {
                    text = QLatin1String(fragment);
                    matches = count;
                }
            }
            std::printf("search text \"%s\": %d matching records\n\n", qPrintable(text), matches);

            printTimingHeading("operation (7 runs)", "sqlite3 (fair)");
            const Timing baseline =
                timesOf(Rounds, [&] { return runShell(file, QStringLiteral("SELECT 1")); });

            // The dialog's whole search: the matches in order, each read, fitted
            // in the dialog's font and made a result line, window events let
            // through as the dialog lets them through.
            FindRequest request;
            request.text = text;
            request.width = FindDialog::textWidth();
            request.processEvents = [pacer = std::make_shared<EventPacer>()] { pacer->offer(); };
            FindOutcome outcome;
            const Timing search = timeRuns(
                Rounds, [&] { outcome = FindMatchingRecords(state, request); },
                [&] { state.mainRs->Requery(); });

            // The shell's fair floor for the same rows: the table scanned and the
            // matches sorted ("+Surname" keeps SQLite from walking the surname
            // index row by row, which costs it several times more), as many rows
            // as the dialog shows (it stops at its limit of characters).
            const QString columns = QStringLiteral(
                "Record_Number, Title, First_Name, Surname, Company_Name, Address_Line_1, "
                "Address_Line_2, Address_Line_3, Suburb, State, Postcode");
            const QString containing =
                QStringLiteral("SELECT %1 FROM Records WHERE Surname LIKE '%%2%' OR Company_Name "
                               "LIKE '%%2%' ORDER BY +Surname COLLATE NOCASE")
                    .arg(columns, text);
            auto limited = [](const QString& sql, const FindOutcome& shown) {
                return shown.tooMany ? sql + QStringLiteral(" LIMIT %1").arg(shown.lines.size())
                                     : sql;
            };
            const Timing shell =
                timesOf(Rounds, [&] { return runShell(file, limited(containing, outcome)); });
            report("FindMatchingRecords Containing (result lines)", search, shell);

            // The finds alone: FindFirst and FindNext through every match,
            // beside every match sorted; FindFirst beside the first of them.
            const FindCriteria criteria = findCriteria(text, FindMode::Containing);
            int found = 0;
            const Timing finds = timeRuns(
                Rounds,
                [&] {
                    found = 0;
                    for (state.mainRs->FindFirst(criteria.criteria, criteria.params);
                         !state.mainRs->NoMatch();
                         state.mainRs->FindNext(criteria.criteria, criteria.params))
                        ++found;
                },
                [&] { state.mainRs->Requery(); });
            const Timing shellAll =
                outcome.tooMany ? timesOf(Rounds, [&] { return runShell(file, containing); })
                                : shell;
            report("FindFirst + FindNext through every match", finds, shellAll);
            const Timing first = timeRuns(
                Rounds, [&] { state.mainRs->FindFirst(criteria.criteria, criteria.params); },
                [&] { state.mainRs->Requery(); });
            const Timing shellFirst = timesOf(
                Rounds, [&] { return runShell(file, containing + QStringLiteral(" LIMIT 1")); });
            report("FindFirst alone (scans the table)", first, shellFirst);

            // "Matching": a surname of the file, as typed in another case,
            // beside the shell's indexed lookup of the same rows.
            const QString surname =
                state.db
                    ->scalar(QStringLiteral("SELECT Surname FROM Records WHERE Record_Number = 1"))
                    .toString();
            QString quoted = surname.toUpper();
            quoted.replace(QLatin1Char('\''), QLatin1String("''"));
            FindRequest matching = request;
            matching.text = surname.toUpper();
            matching.mode = FindMode::Matching;
            FindOutcome matched;
            const Timing match = timeRuns(
                Rounds, [&] { matched = FindMatchingRecords(state, matching); },
                [&] { state.mainRs->Requery(); });
            const QString shellMatching =
                QStringLiteral("SELECT %1 FROM Records WHERE Surname = '%2' COLLATE NOCASE OR "
                               "Company_Name = '%2' COLLATE NOCASE ORDER BY Surname COLLATE NOCASE")
                    .arg(columns, quoted);
            const Timing shellMatch =
                timesOf(Rounds, [&] { return runShell(file, limited(shellMatching, matched)); });
            char what[96];
            std::snprintf(what, sizeof what, "FindMatchingRecords Matching \"%s\" (%lld lines)",
                          qPrintable(matching.text), qlonglong(matched.lines.size()));
            report(what, match, shellMatch);
            reportMemory("peak memory (ours / shell's own, MiB)");

            std::printf("\nsqlite3 shell start-up alone (SELECT 1): %.2f ms min, %.2f median; the "
                        "shell times above include it.\n",
                        baseline.min, baseline.median);
            std::printf("result lines: %lld (%s); finds: %d\n", qlonglong(outcome.lines.size()),
                        outcome.tooMany ? "the dialog's limit reached; the shell's rows limited "
                                          "to as many"
                                        : "all matches",
                        found);
            if (found != matches || (!outcome.tooMany && outcome.lines.size() != matches)) {
                std::fprintf(stderr, "the search found %d, the count says %d\n", found, matches);
                return 1;
            }
            return 0;
        });
}
