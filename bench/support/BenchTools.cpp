#include "support/BenchTools.h"

#include "support/ContactGenerator.h"

#include "core/AppState.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace qb::bench {

double medianMs(int rounds, const std::function<void()>& fn, const std::function<void()>& prepare) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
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

double runShell(const QString& file, const QString& sql) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(sqliteShell(), {file, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed on: %s\n%s\n", qPrintable(sql.left(300)),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

double runShellToFile(const QString& file, const QString& sql, const QString& outFile,
                      const QStringList& options) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(outFile);
    p.start(sqliteShell(), options + QStringList{file, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed on: %s\n%s\n", qPrintable(sql.left(300)),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

void openSortedContacts(AppState& state, const QString& file) {
    state.db = Database::open(file);
    state.mainRs =
        state.db->OpenRecordset(QStringLiteral("SELECT * From Records ORDER BY Surname"));
    state.header.Record_Count =
        state.db->scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt();
}

int countSurnameOrCompanyLike(Database& db, const QString& pattern) {
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Surname LIKE ? OR "
                               "Company_Name LIKE ?"),
                {pattern, pattern})
        .toInt();
}

int recordCount(int argc, char** argv) {
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
}

QString writeContacts(const char* benchmark, const QString& folder, int n) {
    const QString file = folder + QStringLiteral("/QUILLBOX.MDB");
    QElapsedTimer t;
    t.start();
    createContactDatabase(file, n).reset();
    std::printf("%s: %d generated contacts written in %.0f ms\n\n", benchmark, n,
                double(t.nsecsElapsed()) / 1e6);
    return file;
}

int runOnGeneratedContacts(
    int argc, char** argv, const char* benchmark,
    const std::function<int(const QString& file, const QString& folder, int n)>& body) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = recordCount(argc, argv);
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

void report(const char* what, double ours, double shell) {
    std::printf("%-52s %10.2f %10.2f %8.2f\n", what, ours, shell, ours / shell);
}

namespace {

double maxResidentMiB(int who) {
    struct rusage usage = {};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

double peakMemoryMiB() {
    return maxResidentMiB(RUSAGE_SELF);
}

double shellPeakMemoryMiB() {
    return maxResidentMiB(RUSAGE_CHILDREN);
}

void reportMemory(const char* what) {
    const double ours = peakMemoryMiB();
    const double shell = shellPeakMemoryMiB();
    std::printf("%-52s %8.1f MiB %6.1f MiB %6.2f\n", what, ours, shell, ours / shell);
}

} // namespace qb::bench
