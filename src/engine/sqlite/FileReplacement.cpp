#include "engine/sqlite/FileReplacement.h"

#include "engine/sqlite/SharedFileMode.h"
#include "engine/sqlite/SharedFolderVfs.h"
#include "engine/sqlite/SqliteError.h"
#include "engine/sqlite/TextCollation.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// How long the write into the file waits for a reader of it to finish.
constexpr int WriteWaitMs = 10000;

QByteArray nativeName(const QString& path) {
    return QFile::encodeName(path);
}

// An SQLite connection closed with its scope.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db)
            sqlite3_close_v2(db);
    }
    void open(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(nativeName(path).constData(), &db,
                                       flags | SQLITE_OPEN_EXRESCODE, sharedFolderVfsName());
        if (rc != SQLITE_OK)
            throw sqliteError(rc, db, path);
        textrules::registerCollation(db);
    }
    void exec(const char* sql, const QString& path) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(rc, db, path);
    }
};

// Writes the pages of the database `from` into the database `to` in one
// transaction of `to`, journalled as every write of the program is.
void writeInto(const QString& from, const QString& to) {
    if (::access(nativeName(to).constData(), W_OK) != 0)
        throw osError(errno, err::ReadOnly, QStringLiteral("Cannot write ") + to);
    Connection source;
    source.open(from, SQLITE_OPEN_READONLY);
    Connection dest;
    dest.open(to, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(dest.db, WriteWaitMs);
    // The journal is kept and emptied, as the program's own connections keep
    // it (a colleague's journal in a sticky folder cannot be deleted), and
    // flushed before the file is written, so a crash rolls back whole.
    dest.exec("PRAGMA journal_mode=TRUNCATE", to);
    dest.exec("PRAGMA synchronous=FULL", to);
    sqlite3_backup* backup = sqlite3_backup_init(dest.db, "main", source.db, "main");
    if (!backup)
        throw sqliteError(sqlite3_extended_errcode(dest.db), dest.db, to);
    // All pages in one step: one transaction of `to` from start to commit.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw sqliteError(rc, dest.db, to);
    sharedfile::applyFolderSharing(to + QStringLiteral("-journal"));
}

bool stickyFolderOf(const QString& path) {
    struct stat st = {};
    return ::stat(nativeName(QFileInfo(path).absolutePath()).constData(), &st) == 0 &&
           (st.st_mode & S_ISVTX);
}

// Why `to` could be neither renamed over (errno `renameErrno`) nor written
// into (`writeError`), naming the file's owner and the folder's sticky bit
// where they are the cause.
EngineError refusal(const QString& from, const QString& to, int renameErrno,
                    const EngineError& writeError) {
    struct stat st = {};
    const bool known = ::stat(nativeName(to).constData(), &st) == 0;
    if (!known || st.st_uid == ::geteuid() || !stickyFolderOf(to))
        return EngineError(writeError.number(),
                           fileError(renameErrno, QStringLiteral("Cannot rename ") + from +
                                                      QStringLiteral(" to ") + to)
                                   .description() +
                               QStringLiteral("; writing into it failed too: ") +
                               writeError.description());
    const QString owner = sharedfile::ownerName(st.st_uid);
    QString why;
    if (writeError.number() == err::ReadOnly)
        why = QStringLiteral("is read-only for ") + sharedfile::ownerName(::geteuid());
    else if (writeError.number() == err::UnrecognizedFormat)
        why = QStringLiteral("is not a database");
    else
        why =
            QStringLiteral("could not be written (") + writeError.description() + QLatin1Char(')');
    return EngineError(err::ReadOnly,
                       QStringLiteral("The file ") + to + QStringLiteral(" belongs to ") + owner +
                           QStringLiteral(" and ") + why + QStringLiteral(", and the folder ") +
                           QFileInfo(to).absolutePath() +
                           QStringLiteral(" has the sticky bit, so only ") + owner +
                           QStringLiteral(" may replace it."));
}

} // namespace

bool syncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

EngineError fileError(int e, const QString& what) {
    if (e == ENOSPC || e == EDQUOT)
        return osError(e, err::DiskFull, what);
    if (e == ENOENT)
        return osError(e, err::PathNotValid, what);
    return osError(e, err::CannotOpen, what);
}

void replaceFile(const QString& from, const QString& to,
                 const std::function<void()>& beforeWritingInto) {
    const QString folder = QFileInfo(to).absolutePath();
    if (!syncPath(from, false))
        throw fileError(errno, QStringLiteral("Cannot write ") + from);
    if (::rename(nativeName(from).constData(), nativeName(to).constData()) == 0) {
        syncPath(folder, true); // the name is in place; a failed flush changes nothing now
        return;
    }
    const int renameErrno = errno;
    struct stat st = {};
    if ((renameErrno != EPERM && renameErrno != EACCES) ||
        ::lstat(nativeName(to).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw fileError(renameErrno,
                        QStringLiteral("Cannot rename ") + from + QStringLiteral(" to ") + to);
    if (beforeWritingInto)
        beforeWritingInto();
    try {
        writeInto(from, to);
    } catch (const EngineError& e) {
        // A full disk, a busy file or a disk error is its own cause; only a
        // file this user may not write makes the folder's refusal final.
        if (e.number() != err::ReadOnly && e.number() != err::UnrecognizedFormat &&
            e.number() != err::OsPermissionDenied && e.number() != err::CannotOpen)
            throw;
        throw refusal(from, to, renameErrno, e);
    }
    // `to` holds it all now; the copy goes as a rename would have taken it.
    ::unlink(nativeName(from + QStringLiteral("-journal")).constData());
    ::unlink(nativeName(from).constData());
}

} // namespace qb
