// Times the record list on a database of generated contacts, beside the
// sqlite3 command-line shell running the equivalent raw query on the same file:
//   list_bench [RECORDS]   (default 100000)
//   list_bench --xvfb [RECORDS]   (the same under an X server it starts)
// RebuildList fills the real list panes (offscreen, or on Xvfb), fitting
// every cell in the window's font, drawing the status strip and letting
// window events run as the program does (paced as the main window paces
// them). JumpToLetter clicks a letter and the "Other" tab once on a fresh set
// (the matches not yet read), and steps through every record of one letter.
// During one start-up build a 1 ms timer measures the longest wait of the
// window. Peak memory is the program's with the list built, beside the largest shell
// run's own peak; ours is counted from after the contacts are written
// (the generator's memory is given back and the peak started again), so it
// is what the program itself takes to open the file and build the list.
#include "core/AppState.h"
#include "data/Card.h"
#include "data/RecordList.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "support/BenchListWindow.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"
#include "ui/main/RecordListPanes.h"
#include "widgets/ProgressStrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

using namespace qb;
using namespace qb::bench;

namespace {
// Gives the memory freed so far back to the system and starts this
// program's peak (the resident set high-water mark) again from what it
// holds now.
void restartPeakMemory() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        std::fprintf(stderr, "the peak memory could not be started again\n");
}

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "list_bench", [&](const QString& file, const QString&, int n) {
            restartPeakMemory();

            PrintingPrompter prompter;
            AppState state(prompter);
            useListSettings(state);
            openSortedContacts(state, file);
            MemoryCard card;
            RecordOperations ops(state, card);
            ops.ShowCurrentRecord();

            RecordListPanes panes;
            ProgressStrip strip;
            panes.resize(700, 400);
            strip.resize(700, 20);
            panes.show();
            strip.show();
            BenchListWindow window(strip);
            const ListTextWidth realWidth =
                RecordListPanes::textWidthInTwips(RecordListPanes::measuringFont());
            RecordList list(ops, panes, window, realWidth);

            printTimingHeading("operation (3 to 7 runs)");
            const Timing baseline =
                timesOf(5, [&] { return runShell(file, QStringLiteral("SELECT 1")); });

            // The list's columns of every record in the recordset's order, the
            // table read in its own order and sorted, as the list reads it
            // ("+Surname": walking the surname index fetches row by row and
            // takes the shell about twice as long).
            const QString listSql = QStringLiteral(
                "SELECT Surname, Title, First_Name, Company_Name, Telephone, Record_Number FROM "
                "Records ORDER BY +Surname COLLATE NOCASE");
            const Timing shellList = timesOf(5, [&] { return runShell(file, listSql); });

            state.listBuildState = 0;
            const Timing rebuild = timeRuns(3, [&] { list.RebuildList(); });
            report("RebuildList (refresh: events every 10th record)", rebuild, shellList);
            if (panes.lineCount() != n) {
                std::fprintf(stderr, "the list has %d lines for %d records\n", panes.lineCount(),
                             n);
                return 1;
            }
            const Timing startUp = timeRuns(
                3, [&] { list.RebuildList(); }, [&] { state.listBuildState = 2; });
            report("RebuildList (start-up: events after every record)", startUp, shellList);
            // How the window answers meanwhile: the longest wait between two
            // ticks of a 1 ms timer of its own over one start-up build.
            qint64 longestWait = 0;
            {
                QElapsedTimer clock;
                qint64 last = 0;
                QTimer watch;
                watch.setInterval(1);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    const qint64 now = clock.elapsed();
                    longestWait = std::max(longestWait, now - last);
                    last = now;
                });
                state.listBuildState = 2;
                clock.start();
                watch.start();
                list.RebuildList();
                watch.stop();
            }
            std::printf("  longest wait of the window during a start-up build: %lld ms (at most "
                        "50 ms)\n",
                        static_cast<long long>(longestWait));

            // Where the time goes.
            window.events = false;
            state.listBuildState = 0;
            const Timing noEvents = timeRuns(3, [&] { list.RebuildList(); });
            report("  ... without window events", noEvents, shellList);
            RecordList flat(ops, panes, window,
                            [](const QString& s) { return int(s.size()) * 100; });
            const Timing noFonts = timeRuns(3, [&] { flat.RebuildList(); });
            report("  ... without events, widths by character count", noFonts, shellList);
            window.events = true;
            const Timing measure = timeRuns(3, [&] {
                std::unique_ptr<Recordset> clone = state.mainRs->Clone();
                const QStringList shown{
                    QStringLiteral("Record_Number"), QStringLiteral("Surname"),
                    QStringLiteral("Title"),         QStringLiteral("First_Name"),
                    QStringLiteral("Company_Name"),  QStringLiteral("Telephone")};
                const std::array<ListColumn, 3> columns{
                    ListColumn(QStringLiteral("Full_Name"), state.header, shown),
                    ListColumn(QStringLiteral("Company_Name"), state.header, shown),
                    ListColumn(QStringLiteral("Telephone"), state.header, shown)};
                // Read as the build reads: in file order, the shown fields only.
                clone->readRowsInFileOrder(shown, [&](int, std::span<const QVariant> row) {
                    ListRecordLine(row, 0, columns, realWidth);
                    return true;
                });
            });
            report("  ... the lines alone (read, fit), no list widget", measure, shellList);
            reportMemory("peak memory, list built (ours / shell's own, MiB)");
            std::printf("  of which SQLite (page cache and statements): %.1f MiB now, %.1f MiB at "
                        "most\n",
                        double(sqlite3_memory_used()) / 1048576.0,
                        double(sqlite3_memory_highwater(0)) / 1048576.0);

            // One letter: the first click, then every record of the letter in
            // turn until it wraps round. Each run starts on a fresh set (as
            // after opening the file), so the first click reads the letter's
            // matches and the following clicks reuse them.
            auto freshSet = [&] {
                ops.RequeryAndRefind();
                ops.MoveToFirstRecord();
            };
            const QString letter = QStringLiteral("M");
            const int letterCount =
                state.db
                    ->scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Surname LIKE 'M*'"))
                    .toInt();
            const Timing shellFirst = timesOf(7, [&] {
                return runShell(
                    file, QStringLiteral("SELECT * FROM Records WHERE Surname LIKE 'M%' ORDER "
                                         "BY Surname COLLATE NOCASE LIMIT 1"));
            });
            const Timing first = timeRuns(
                7, [&] { list.JumpToLetter(letter); }, freshSet);
            report("JumpToLetter \"M\", first click on a fresh set", first, shellFirst);

            const Timing shellAll = timesOf(5, [&] {
                return runShell(
                    file, QStringLiteral("SELECT * FROM Records WHERE Surname LIKE 'M%' ORDER "
                                         "BY Surname COLLATE NOCASE"));
            });
            int steps = 0;
            const Timing stepping = timeRuns(
                3,
                [&] {
                    list.JumpToLetter(letter);
                    const QString start = card.Label22();
                    steps = 0;
                    do {
                        list.JumpToLetter(letter);
                        ++steps;
                    } while (card.Label22() != start && steps <= letterCount + 1);
                },
                freshSet);
            char what[96];
            std::snprintf(what, sizeof what, "JumpToLetter \"M\" through all %d M records",
                          letterCount);
            report(what, stepping, shellAll);
            if (steps != letterCount) {
                std::fprintf(stderr, "stepping took %d clicks for %d records\n", steps,
                             letterCount);
                return 1;
            }
            std::printf("  per click: %.3f ms (the first click included)\n",
                        stepping.median / std::max(1, steps + 1));

            // The "Other" tab from the first record of a fresh set: no surname,
            // or one that starts with neither A to Z (one record in a thousand
            // each: a digit first, a letter outside ASCII first).
            state.db->Execute(
                QStringLiteral("UPDATE Records SET Surname = CASE Record_Number % 1000 "
                               "WHEN 7 THEN '42nd Street Club' ELSE 'Ørsted' END "
                               "WHERE Record_Number % 1000 IN (7, 8)"));
            ops.RequeryAndRefind();
            const Timing shellOther = timesOf(7, [&] {
                return runShell(
                    file, QStringLiteral("SELECT * FROM Records WHERE Surname IS NULL OR Surname "
                                         "< 'A' COLLATE NOCASE OR Surname >= '{' COLLATE NOCASE "
                                         "ORDER BY Surname COLLATE NOCASE LIMIT 1"));
            });
            const Timing other = timeRuns(
                7, [&] { list.JumpToLetter(QStringLiteral("Other")); }, freshSet);
            report("JumpToLetter \"Other\", first click on a fresh set", other, shellOther);

            std::printf("\nsqlite3 shell start-up alone (SELECT 1): %.1f ms min, %.1f median; the "
                        "shell times above include it.\n",
                        baseline.min, baseline.median);
            return 0;
        });
}
