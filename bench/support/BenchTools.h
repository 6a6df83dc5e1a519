#pragma once

#include "core/Prompter.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qb {
class AppState;
class Database;
} // namespace qb

namespace qb::bench {

// The least and the median of several runs' times, in milliseconds.
struct Timing {
    double min = 0;
    double median = 0;
};
// Times fn over `rounds` runs; prepare runs untimed before each.
Timing timeRuns(int rounds, const std::function<void()>& fn,
                const std::function<void()>& prepare = {});
// The times that `rounds` calls of run return (e.g. runShell's).
Timing timesOf(int rounds, const std::function<double()>& run);
// Median time of fn over `rounds` runs in milliseconds; prepare runs untimed
// before each.
double medianMs(int rounds, const std::function<void()>& fn,
                const std::function<void()>& prepare = {});

// Answers every message with its first button and prints what it was asked.
class PrintingPrompter : public Prompter {
public:
    Answer ask(const QString& text, Buttons buttons, Icon icon) override;
    int messages = 0;
};

// Opens the contacts file as the program does: state.db, the main recordset
// in surname order and the Header's record count.
void openSortedContacts(AppState& state, const QString& file);
// The records whose surname or company name is like `pattern` (the
// program's LIKE, "*" for any run of characters): what a search text finds.
int countSurnameOrCompanyLike(Database& db, const QString& pattern);

// The sqlite3 command-line shell; ends the benchmark when it is missing.
const QString& sqliteShell();
// Runs program with arguments through quillbox_measure_child, its output
// written to outFile, and returns its time in milliseconds (its own peak
// memory joins shellPeakMemoryMiB); ends the benchmark when it fails.
double runMeasured(const QString& program, const QStringList& arguments, const QString& outFile);
// Runs the shell on file with one statement, output thrown away, and returns
// its time in milliseconds; ends the benchmark when the shell fails. The time
// and the shell's own peak memory are read by quillbox_measure_child, which
// starts the shell: its start-up is in the time, this program's fork is not.
double runShell(const QString& file, const QString& sql);
// Runs the shell with `options` (e.g. "-csv") on file with one statement,
// its output written to outFile, and returns its time in milliseconds; ends
// the benchmark when the shell fails.
double runShellToFile(const QString& file, const QString& sql, const QString& outFile,
                      const QStringList& options = {});
// The number of records to generate: the first argument that is not an
// option ("--xvfb"), 100,000 without one.
int recordCount(int argc, char** argv);
// Writes n generated contacts into folder + "/QUILLBOX.MDB", prints how long
// that took under the benchmark's name, and returns the file's path.
QString writeContacts(const char* benchmark, const QString& folder, int n);
// A benchmark's frame: a widget application, the shell found, n generated
// contacts (n from the arguments) written into a temporary folder, then
// body(file, folder, n). The application runs offscreen unless another
// platform is set; with the argument "--xvfb" it starts an X server (Xvfb,
// on a display number it finds free) and runs on it, stopping it at the end.
// Returns what body returns; an engine error is printed and returns 1.
int runOnGeneratedContacts(
    int argc, char** argv, const char* benchmark,
    const std::function<int(const QString& file, const QString& folder, int n)>& body);
// One result row: our time, the shell's, and their ratio.
void report(const char* what, double ours, double shell);
// The heading and one row of several runs: ours and the shell's (the fair
// floor) least and median times, and the ratio of the medians.
void printTimingHeading(const char* title, const char* floor = "sqlite3");
void report(const char* what, const Timing& ours, const Timing& shell);
// The peak memory (resident set) of this program so far, and the largest
// shell run's own peak so far (each run's own high-water mark), in MiB.
double peakMemoryMiB();
double shellPeakMemoryMiB();
// The memory row: both peaks and their ratio.
void reportMemory(const char* what);

} // namespace qb::bench
