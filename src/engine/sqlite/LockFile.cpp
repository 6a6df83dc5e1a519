/*
 * Coordinates programs that share a database through advisory one-byte locks on a separate lock
 * file. acquire opens that file and returns the descriptor the presence and waiting calls work on,
 * while tryHoldSyncByte opens a second one. The three bytes are locked independently, so marking a
 * wait or holding the sync byte leaves presence untouched. No lock request here blocks: a conflict
 * is reported at once.
 */
#include "engine/sqlite/LockFile.h"

#include "engine/sqlite/SharedFileMode.h"
#include "engine/sqlite/SqliteError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qb::lockfile {

namespace {

constexpr off_t PresenceByte = 0;
constexpr off_t WaitingByte = 1;
constexpr off_t SyncByte = 2;

// Zeroing the struct matters: open file description locks need l_pid to be 0, or fcntl fails with
// EINVAL.
struct flock lockRange(short type, off_t byte) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return fl;
}

bool setLock(int fd, short type, off_t byte = PresenceByte) {
    struct flock fl = lockRange(type, byte);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

} // namespace

int acquire(const QString& lockPath, bool exclusive) {
    const QByteArray name = QFile::encodeName(lockPath);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS) && !exclusive)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // a shared lock needs only reading
    if (fd < 0) {
        const int e = errno;
        if (e == ENOSPC || e == EDQUOT)
            throw osError(e, err::DiskFull,
                          QStringLiteral("Cannot create the lock file ") + lockPath);
        throw osError(e, err::CannotOpen,
                      QStringLiteral("Cannot open or create the lock file ") + lockPath);
    }
    // Everyone who may write the folder must be able to take the exclusive
    // lock too (backup, restore), which needs the file open for writing.
    sharedfile::applyFolderSharing(fd, lockPath);
    struct flock fl = lockRange(exclusive ? F_WRLCK : F_RDLCK, PresenceByte);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        // Saved first, since close may overwrite errno.
        const int e = errno;
        ::close(fd);
        if (e == EAGAIN || e == EACCES)
            throw EngineError(err::FileInUse,
                              exclusive ? QStringLiteral("The database is open in another program")
                                        : QStringLiteral("The database is opened exclusively by "
                                                         "another program"));
        throw osError(e, err::CannotOpen, QStringLiteral("Cannot lock ") + lockPath);
    }
    return fd;
}

bool tryExclusive(int fd) {
    // A failed conversion keeps the shared lock. A descriptor from acquire's read-only fallback
    // also gives false, because a write lock needs write access.
    return fd >= 0 && setLock(fd, F_WRLCK);
}

void backToShared(int fd) {
    if (fd >= 0)
        setLock(fd, F_RDLCK);
}

void markWaiting(int fd, bool waiting) {
    // Shared, so several programs can mark at once, even through a read-only descriptor.
    if (fd >= 0)
        setLock(fd, waiting ? F_RDLCK : F_UNLCK, WaitingByte);
}

bool othersWaiting(int fd) {
    if (fd < 0)
        return false;
    // Only a write lock would conflict with the shared marks; this description's own mark never
    // conflicts with its probe.
    struct flock fl = lockRange(F_WRLCK, WaitingByte);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

int tryHoldSyncByte(const QString& lockPath) {
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw osError(errno, err::CannotOpen,
                      QStringLiteral("Cannot open the lock file ") + lockPath);
    // Any locking failure gives -1, not just a conflict.
    if (!setLock(fd, F_WRLCK, SyncByte)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void release(int fd) {
    if (fd >= 0)
        ::close(fd); // closing the description drops its lock
}

} // namespace qb::lockfile
