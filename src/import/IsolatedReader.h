#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

namespace qb {

// The writing end a reader child process sends its lists of texts through.
class FrameWriter {
public:
    explicit FrameWriter(int fd) : fd_(fd) {}
    void write(const QStringList& texts);        // one frame: a row, the column names, ...
    void fail(int number, const QString& cause); // ends the stream with an error
    void finish();                               // ends the stream normally

private:
    void put(char kind, const QStringList& texts);
    void flush();

    int fd_;
    QByteArray buffer_;
};

// Runs a reader in a child process of its own and hands its output over
// frame by frame. The C libraries we read Access and Paradox files with
// (libmdb, pxlib) trust the files they are given: a damaged file can make
// them abort, crash or loop. In the child, such a failure ends only the child;
// here it becomes an EngineError naming the file, and the program goes on.
//
// The child is forked, not started from a program file: it runs the given
// function on a copy of this process and leaves with _exit, so it needs no
// helper program installed beside Quillbox. A child that sends nothing for
// `silenceLimitMs` is taken as hung and killed.
class IsolatedReader {
public:
    using Work = std::function<void(FrameWriter&)>;

    IsolatedReader(const QString& path, Work work, int silenceLimitMs = 30000);
    ~IsolatedReader();
    IsolatedReader(const IsolatedReader&) = delete;
    IsolatedReader& operator=(const IsolatedReader&) = delete;

    // The next frame; false after the last one. Throws EngineError when the
    // child reported an error, died or hung.
    bool next(QStringList& texts);

private:
    bool fill(qsizetype wanted);
    [[noreturn]] void childFailed(const QString& cause);
    void stop();

    QString path_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int silenceLimitMs_;
    QByteArray input_;
    qsizetype pos_ = 0;
    bool done_ = false;
};

} // namespace qb
