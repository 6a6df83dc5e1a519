/*
 * Writes a text file so that the target path shows either its old content or the complete new one.
 * open() creates a temporary file beside the target, writeValue() and writeRaw() collect bytes in
 * a buffer that flush() hands to the system, and commit() renames the finished file over the
 * target. The first error is remembered and turns later writes into no-ops, so a caller can write
 * everything and check commit() alone. An object destroyed without a successful commit removes its
 * temporary file.
 */
#include "core/AnsiTextFile.h"

#include "core/Windows1252.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr qsizetype BufferSize = 1 << 16;

} // namespace

AnsiTextFile::AnsiTextFile(const QString& path, Encoding encoding)
    : path_(path), encoding_(encoding) {}

AnsiTextFile::~AnsiTextFile() {
    if (!committed_)
        discard();
}

bool AnsiTextFile::open() {
    const QFileInfo info(path_);
    const QString folder = info.absolutePath();
    // New files get the permissions of a file the user creates (0666 less
    // the umask); a replaced file keeps its own.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
        keepMode = true;
    }
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // O_EXCL refuses a name already in use, and only that error leads to another random name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            folder + QStringLiteral("/.") + info.fileName() +
            QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                          QLatin1Char('0'));
        const QByteArray name = QFile::encodeName(candidate);
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            tempPath_ = candidate;
            // The umask may have taken bits from the mode given to open, so the old file's mode is
            // set again in full.
            if (keepMode)
                ::fchmod(fd_, mode);
            return true;
        }
        if (errno != EEXIST) {
            fail(errno);
            return false;
        }
    }
    fail(EEXIST);
    return false;
}

// padTo is a least width, not a limit: "Ann" with padTo 5 gets two blanks, while a longer value is
// written unpadded. A lossy value counts once, however many characters were lost.
void AnsiTextFile::writeValue(const QString& value, qsizetype maxChars, qsizetype padTo) {
    if (failed() || fd_ < 0)
        return;
    bool lossy = false;
    const QByteArray bytes = encoding_ == Encoding::Utf8
                                 ? (maxChars >= 0 ? value.left(maxChars) : value).toUtf8()
                                 : toWindows1252(value, maxChars, &lossy);
    buffer_ += bytes;
    if (lossy)
        ++lossyValues_;
    // One byte per character written, so the padding counts bytes.
    if (padTo > bytes.size())
        buffer_.append(padTo - bytes.size(), ' ');
    if (buffer_.size() >= BufferSize)
        flush();
}

void AnsiTextFile::writeRaw(const char* text) {
    if (failed() || fd_ < 0)
        return;
    buffer_.append(text);
    if (buffer_.size() >= BufferSize)
        flush();
}

// write may take only part of the bytes, so the loop goes on from where it stopped and retries
// after a signal. The buffer is emptied even after an error, as its content is of no use by then.
void AnsiTextFile::flush() {
    const char* p = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0 && !failed()) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0) {
            if (errno != EINTR)
                fail(errno);
            continue;
        }
        p += n;
        left -= n;
    }
    buffer_.clear();
}

// The order matters: the data must be on disk and the descriptor closed without error before the
// rename, or a failed write could replace a good file. Calling this without an open file fails
// with EBADF.
bool AnsiTextFile::commit() {
    if (fd_ < 0 && !failed())
        fail(EBADF);
    if (!failed())
        flush();
    if (!failed() && ::fsync(fd_) != 0)
        fail(errno);
    if (fd_ >= 0 && ::close(fd_) != 0 && !failed())
        fail(errno);
    // Reset even when close failed, so that discard() does not close the same descriptor again.
    fd_ = -1;
    if (!failed() && ::rename(QFile::encodeName(tempPath_).constData(),
                              QFile::encodeName(path_).constData()) != 0)
        fail(errno);
    if (failed()) {
        discard();
        return false;
    }
    committed_ = true;
    tempPath_.clear();
    return true;
}

// Can be called repeatedly: the descriptor and the path are reset, so a second call finds nothing
// to close or remove.
void AnsiTextFile::discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    if (!tempPath_.isEmpty())
        ::unlink(QFile::encodeName(tempPath_).constData());
    tempPath_.clear();
}

// Keeps the first error, which is the cause, over those that follow from it. A 0 is stored as EIO,
// since 0 in errno_ means no error.
void AnsiTextFile::fail(int error) {
    if (errno_ == 0)
        errno_ = error == 0 ? EIO : error;
}

QString AnsiTextFile::errorText() const {
    return errno_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno_));
}

} // namespace qb
