/*
 * Sets up a list benchmark and measures the program's own work against the sqlite3 shell on the
 * same generated data. runOnGeneratedContacts picks the window platform, creates the application,
 * writes the contacts and hands the file to the benchmark's body, which times its own code with
 * timeRuns and the shell with runShell through timesOf. Shell runs go through runMeasured, which
 * also raises the file-wide shellPeakKiB that reportMemory later reads. A missing tool or failed
 * child process ends the process with exit code 1, so callers get no error value to check.
 */
#include "support/BenchTools.h"

#include "support/ContactGenerator.h"

#include "core/AppState.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace qb::bench {

namespace {

// Needs at least one time, which both callers ensure by running at least once even for zero or
// negative rounds. With an even count the median is the upper of the two middle values: 8, 2, 6, 4
// sorts to 2, 4, 6, 8 and gives min 2 and median 6.
Timing timingOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

// The largest own peak of any shell run so far, in KiB.
long shellPeakKiB = 0;

} // namespace

Timing timeRuns(int rounds, const std::function<void()>& fn, const std::function<void()>& prepare) {
    std::vector<double> times;
    for (int i = 0; i < std::max(1, rounds); ++i) {
        if (prepare)
            prepare();
        // Started after prepare, so that resetting state between rounds stays out of the
        // measurement.
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return timingOf(std::move(times));
}

Timing timesOf(int rounds, const std::function<double()>& run) {
    std::vector<double> times;
    for (int i = 0; i < std::max(1, rounds); ++i)
        times.push_back(run());
    return timingOf(std::move(times));
}

double medianMs(int rounds, const std::function<void()>& fn, const std::function<void()>& prepare) {
    return timeRuns(rounds, fn, prepare).median;
}

Answer PrintingPrompter::ask(const QString& text, Buttons buttons, Icon) {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    ++messages;
    switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::RetryCancel:
        return Answer::Retry;
    default:
        return Answer::Ok;
    }
}

const QString& sqliteShell() {
    // The search runs on the first call only; later calls return the same string, so a lookup
    // doesn't add to repeated runs.
    static const QString program = [] {
        const QString p = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (p.isEmpty()) {
            std::fprintf(stderr, "the sqlite3 command-line shell is needed (package sqlite3)\n");
            std::exit(1);
        }
        return p;
    }();
    return program;
}

double runMeasured(const QString& program, const QStringList& arguments, const QString& outFile) {
    // Lives until the program exits, and each run reuses the one report file in it, so runs must
    // follow one another and not overlap.
    static QTemporaryDir reports;
    const QString reportFile = reports.path() + QStringLiteral("/shell-run");
    QProcess p;
    p.setStandardOutputFile(outFile);
    p.start(QStringLiteral(QUILLBOX_MEASURE_CHILD_PATH),
            QStringList{reportFile, program} + arguments);
    QFile report(reportFile);
    qint64 ns = 0;
    long kib = 0;
    // The order of the tests matters: the report is opened only once the child has ended normally
    // with code 0, and must then hold two numbers, nanoseconds and KiB. The wait has no time
    // limit, because a query on a large file may take long.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !report.open(QIODevice::ReadOnly) ||
        std::sscanf(report.readAll().constData(), "%lld %ld", &ns, &kib) != 2) {
        std::fprintf(stderr, "%s failed on: %s\n%s\n", qPrintable(program),
                     qPrintable(arguments.join(QLatin1Char(' ')).left(300)),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    shellPeakKiB = std::max(shellPeakKiB, kib);
    return double(ns) / 1e6;
}

double runShellToFile(const QString& file, const QString& sql, const QString& outFile,
                      const QStringList& options) {
    return runMeasured(sqliteShell(), options + QStringList{file, sql}, outFile);
}

double runShell(const QString& file, const QString& sql) {
    return runShellToFile(file, sql, QProcess::nullDevice());
}

void openSortedContacts(AppState& state, const QString& file) {
    state.db = Database::open(file);
    state.mainRs =
        state.db->OpenRecordset(QStringLiteral("SELECT * From Records ORDER BY Surname"));
    state.header.Record_Count =
        state.db->scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt();
}

int countSurnameOrCompanyLike(Database& db, const QString& pattern) {
    // The pattern is bound once for each placeholder. A record that matches in both columns still
    // counts once.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Surname LIKE ? OR "
                               "Company_Name LIKE ?"),
                {pattern, pattern})
        .toInt();
}

// Arguments "--xvfb 5000" give 5000. Text that isn't a number reads as 0 and is raised to 1, as is
// a negative count such as "-5", which has a single dash and so isn't skipped.
int recordCount(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) != 0)
            return std::max(1, std::atoi(argv[i]));
    return 100000;
}

QString writeContacts(const char* benchmark, const QString& folder, int n) {
    const QString file = folder + QStringLiteral("/QUILLBOX.MDB");
    QElapsedTimer t;
    t.start();
    // The returned handle is dropped at once, within the timed span, so this function no longer
    // holds the database when the path is handed on.
    createContactDatabase(file, n).reset();
    std::printf("%s: %d generated contacts written in %.0f ms\n\n", benchmark, n,
                double(t.nsecsElapsed()) / 1e6);
    return file;
}

namespace {

// Starts Xvfb on a display number it finds free (it writes the number to its
// standard output) and points the application at it; ends the benchmark when
// it cannot.
void startXvfb(QProcess& server) {
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QByteArray display;
    // The number may arrive in pieces, so reading goes on until the newline that ends it. The loop
    // also stops when nothing comes for ten seconds or the server exits, and the next test catches
    // both.
    while (!display.contains('\n') && server.waitForReadyRead(10000))
        display += server.readAllStandardOutput();
    if (!display.contains('\n')) {
        std::fprintf(stderr, "Xvfb did not start (package xvfb): %s\n",
                     server.readAllStandardError().constData());
        std::exit(1);
    }
    // An output of "99\n" becomes ":99". Both variables must be set before the QApplication is
    // constructed, as it reads them then.
    qputenv("DISPLAY", ":" + display.trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

bool hasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

} // namespace

int runOnGeneratedContacts(
    int argc, char** argv, const char* benchmark,
    const std::function<int(const QString& file, const QString& folder, int n)>& body) {
    QProcess xServer;
    // Declared before the application, so it is destroyed after it: the windows' connection closes
    // first, and only then is the server asked to end. Without --xvfb no server was started and
    // the destructor does nothing.
    struct StopServer {
        QProcess& server;
        ~StopServer() {
            if (server.state() != QProcess::NotRunning) {
                server.terminate();
                server.waitForFinished(5000);
            }
        }
    } stopServer{xServer};
    // The option wins over a QT_QPA_PLATFORM that is already set.
    if (hasOption(argc, argv, "--xvfb"))
        startXvfb(xServer);
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%s: window platform %s%s\n", benchmark, qPrintable(app.platformName()),
                xServer.state() == QProcess::Running
                    ? qPrintable(QStringLiteral(" (Xvfb on display ") +
                                 qEnvironmentVariable("DISPLAY") + QLatin1Char(')'))
                    : "");
    // Read after the QApplication has removed Qt's own options from argv, so the value in
    // "-platform xcb" isn't taken for the count.
    const int n = recordCount(argc, argv);
    // Called for its check alone: a missing shell ends the run before time is spent on generating
    // contacts.
    sqliteShell();
    QTemporaryDir dir;
    try {
        const QString file = writeContacts(benchmark, dir.path(), n);
        return body(file, dir.path(), n);
    } catch (const EngineError& e) {
        std::fprintf(stderr, "engine error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
}

// A ratio below 1 means ours was faster; 12 ms against 8 ms prints 1.50.
void report(const char* what, double ours, double shell) {
    std::printf("%-52s %10.2f %10.2f %8.2f\n", what, ours, shell, ours / shell);
}

// Each 21-wide title spans a min and a median column of 10 with the space between them. The widths
// must stay in step with the Timing row below.
void printTimingHeading(const char* title, const char* floor) {
    std::printf("%-52s %21s %21s %7s\n%-52s %10s %10s %10s %10s %7s\n", title, "ours (ms)", floor,
                "ratio", "", "min", "median", "min", "median", "median");
}

void report(const char* what, const Timing& ours, const Timing& shell) {
    std::printf("%-52s %10.2f %10.2f %10.2f %10.2f %7.2f\n", what, ours.min, ours.median, shell.min,
                shell.median, ours.median / shell.median);
}

namespace {

double maxResidentMiB(int who) {
    struct rusage usage = {};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

// A high-water mark for the whole process, so it includes generating the contacts as well as the
// measured work and never falls between rows.
double peakMemoryMiB() {
    return maxResidentMiB(RUSAGE_SELF);
}

double shellPeakMemoryMiB() {
    return double(shellPeakKiB) / 1024.0;
}

// Call it after at least one shell run; until then the shell's peak is 0 and the ratio has no
// meaning.
void reportMemory(const char* what) {
    const double ours = peakMemoryMiB();
    const double shell = shellPeakMemoryMiB();
    std::printf("%-52s %8.1f MiB %6.1f MiB %6.2f\n", what, ours, shell, ours / shell);
}

} // namespace qb::bench
