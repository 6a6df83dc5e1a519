/*
 * Runs the reading of a file in a forked child process and brings its rows back through a pipe, so
 * that a crash or a hang there ends the child and not the program. In the child, FrameWriter packs
 * texts into frames: R for a row, E for an error, Z for the regular end. In the parent, next()
 * hands out one row per call, turns an E into an EngineError and takes output that stops without E
 * or Z as the child's death. stop() closes the pipe and kills and reaps a child not yet waited
 * for.
 */
#include "import/IsolatedReader.h"

#include "engine/EngineError.h"
#include "import/ReaderErrors.h"

#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// AddressSanitizer reserves far more address space than the child's limit
// below, after which every allocation of the child fails. GCC names it
// __SANITIZE_ADDRESS__; clang only answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_ADDRESS_SANITIZER 1
#endif
#endif

namespace qb {

namespace {

constexpr qsizetype kFlushAt = 64 * 1024;
// Bounds the parent checks before it waits for the announced data: 65,536 texts in a frame, and
// 268,435,456 bytes in a text.
constexpr quint32 kMaxTexts = 1 << 16;
constexpr quint32 kMaxText = 256u << 20;

void writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(3); // the reading side is gone: nobody wants the rest
        // A pipe may take fewer bytes than offered, so the loop goes on with the rest.
        data += n;
        size -= n;
    }
}

void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

// A frame is the kind byte, the number of texts, then each text as its UTF-8 byte length and
// bytes, all numbers in four little-endian bytes. A row of "Ann" and "" takes 1 + 4 + 4 + 3 + 4 =
// 16 bytes. next() reads exactly this layout, so the two change together.
void FrameWriter::put(char kind, const QStringList& texts) {
    buffer_.append(kind);
    appendU32(buffer_, quint32(texts.size()));
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        appendU32(buffer_, quint32(utf8.size()));
        buffer_.append(utf8);
    }
    if (buffer_.size() >= kFlushAt)
        flush();
}

void FrameWriter::flush() {
    writeAll(fd_, buffer_.constData(), buffer_.size());
    buffer_.clear();
}

void FrameWriter::write(const QStringList& texts) {
    put('R', texts);
}

// next() relies on this order: the number first, the cause second.
void FrameWriter::fail(int number, const QString& cause) {
    put('E', {QString::number(number), cause});
    flush();
}

void FrameWriter::finish() {
    put('Z', {});
    flush();
}

IsolatedReader::IsolatedReader(const QString& path, Work work, int silenceLimitMs)
    : path_(path), silenceLimitMs_(silenceLimitMs) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw readerCannotOpen(path, QString::fromLocal8Bit(std::strerror(errno)));
    pid_ = ::fork();
    if (pid_ < 0) {
        // Saved at once, since the close calls below may overwrite errno.
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw readerCannotOpen(path, QString::fromLocal8Bit(std::strerror(e)));
    }
    if (pid_ == 0) {
        ::close(fds[0]);
        // With the default action, writing to a pipe the parent has closed ends the child,
        // whatever handling it inherited. This needs the child's own copy of the read end closed,
        // as done above.
        std::signal(SIGPIPE, SIG_DFL);
        // A library that dies on a damaged file leaves no core file behind.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
#if !defined(QB_ADDRESS_SANITIZER)
        // A damaged file must not make the child eat the machine's memory.
        rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        FrameWriter out(fds[1]);
        try {
            work(out);
            out.finish();
        } catch (const EngineError& e) {
            out.fail(e.number(), e.description());
        } catch (const std::bad_alloc&) {
            out.fail(err::UnrecognizedFormat, QStringLiteral("reading it needs too much memory"));
        } catch (...) {
            out.fail(err::UnrecognizedFormat, QStringLiteral("reading it failed"));
        }
        // _exit skips the exit handlers and the flushing of stdio buffers that the child copied
        // from the parent.
        _exit(0);
    }
    ::close(fds[1]);
    // The parent's write end must be closed by now; while it stayed open, the pipe would not
    // report its end after the child died.
    fd_ = fds[0];
}

IsolatedReader::~IsolatedReader() {
    stop();
}

void IsolatedReader::stop() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // SIGKILL cannot be caught or ignored; the wait then collects the child so that no zombie
        // stays.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

void IsolatedReader::childFailed(const QString& cause) {
    // Cleaning up and setting done_ come before the throw, so a later next() returns false instead
    // of reading on.
    stop();
    done_ = true;
    throw readerNotValid(path_, cause);
}

// Reads until `wanted` bytes past pos_ are in the buffer; false at the end of
// the child's output.
bool IsolatedReader::fill(qsizetype wanted) {
    while (input_.size() - pos_ < wanted) {
        if (fd_ < 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        // The limit covers each wait for data, not the whole read: a slow child may take as long
        // as it likes if it keeps sending.
        const int ready = ::poll(&p, 1, silenceLimitMs_);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            childFailed(QStringLiteral("reading it stopped responding"));
        char chunk[64 * 1024];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Dropping the consumed bytes moves pos_, so callers must work from pos_ again after a
        // fill and keep no earlier offset or pointer.
        if (pos_ > 0) {
            input_.remove(0, pos_);
            pos_ = 0;
        }
        input_.append(chunk, n);
    }
    return true;
}

bool IsolatedReader::next(QStringList& texts) {
    if (done_)
        return false;
    auto u32At = [this](qsizetype at) {
        return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(input_.constData()) + at);
    };
    if (!fill(5)) {
        // The output ended without its end frame: the child died.
        int status = 0;
        while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // The child is already reaped, so stop() must not signal a process number the system may
        // have given to another process.
        pid_ = -1;
        if (WIFSIGNALED(status))
            childFailed(
                QStringLiteral("reading it ended abnormally (signal %1)").arg(WTERMSIG(status)));
        childFailed(QStringLiteral("reading it ended abnormally"));
    }
    const char kind = input_.at(pos_);
    const quint32 count = u32At(pos_ + 1);
    if ((kind != 'R' && kind != 'E' && kind != 'Z') || count > kMaxTexts)
        childFailed(QStringLiteral("its reader sent damaged output"));
    pos_ += 5;
    texts.clear();
    for (quint32 i = 0; i < count; ++i) {
        if (!fill(4))
            childFailed(QStringLiteral("reading it ended abnormally"));
        const quint32 length = u32At(pos_);
        if (length > kMaxText)
            childFailed(QStringLiteral("its reader sent damaged output"));
        pos_ += 4;
        if (!fill(length))
            childFailed(QStringLiteral("reading it ended abnormally"));
        texts << QString::fromUtf8(input_.constData() + pos_, length);
        pos_ += length;
    }
    if (kind == 'Z') {
        stop();
        done_ = true;
        return false;
    }
    if (kind == 'E') {
        stop();
        done_ = true;
        const int number = texts.value(0).toInt();
        // Callers see just these two error numbers: whatever else the child reported becomes
        // UnrecognizedFormat, with its description kept.
        throw EngineError(number == err::CannotOpen ? err::CannotOpen : err::UnrecognizedFormat,
                          texts.value(1));
    }
    return true;
}

} // namespace qb
