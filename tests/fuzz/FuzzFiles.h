#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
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
