#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

// The readers take file paths: each fuzz input is written to files in a
// folder of this process's own under /dev/shm (memory, not the disk).
inline QString fuzzFolder() {
    static const QString folder = [] {
        const QString path = QStringLiteral("/dev/shm/quillbox-fuzz-%1").arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

inline QString writeFuzzFile(const QString& name, const QByteArray& bytes) {
    const QString path = fuzzFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// The Paradox and Access readers run the C library in a forked child
// (IsolatedReader), which inherits libFuzzer's crash handlers: a crash of the
// library there would be written out as a finding although the reader
// contains it (the child dies, the reader throws). In the child the signals
// get their default action back; a sanitizer report on our own code in the
// child is still written out as a finding.
inline void leaveLibraryCrashesToTheReader() {
    static const bool done = [] {
        pthread_atfork(nullptr, nullptr, [] {
            for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
                std::signal(sig, SIG_DFL);
        });
        return true;
    }();
    (void)done;
}
