/*
 * Turns SQLite result codes and errno values into EngineError objects that carry a number, a cause
 * in plain words and the original message. sqliteError works in stages: the result code picks a
 * first number and cause, a refused permission may override them, and for open and disk errors
 * still left an unwritable journal may do so last. The error is returned, not thrown, so throwing
 * it is up to the caller.
 */
#include "engine/sqlite/SqliteError.h"

#include "engine/sqlite/SharedFileMode.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// The rollback journal of the main file of `db` when it exists and this user
// may not write it ("" otherwise). SQLite then opens it for reading only and
// its first write fails with a bad file descriptor, which says nothing of the
// real cause.
QString unwritableJournal(sqlite3* db) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    // An in-memory or temporary database has an empty file name, so there is no journal to look
    // for.
    if (!file || !*file)
        return {};
    const QByteArray journal = QByteArray(file) + "-journal";
    struct stat st = {};
    if (::stat(journal.constData(), &st) != 0 || ::access(journal.constData(), W_OK) == 0)
        return {};
    return QStringLiteral("The journal file ") + QFile::decodeName(journal) +
           QStringLiteral(" belongs to ") + sharedfile::ownerName(st.st_uid) +
           QStringLiteral(" and ") + sharedfile::ownerName(::geteuid()) +
           QStringLiteral(" may not write it");
}

} // namespace

EngineError sqliteError(int rc, sqlite3* db, const QString& context) {
    // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, gives 19, which is
    // SQLITE_CONSTRAINT. The full code is still needed below to tell the kinds of constraint
    // apart.
    const int primary = rc & 0xff;
    // SQLite keeps the message and errno of recent calls on the connection only, so another call
    // on db before this one can lose the cause. Without a connection there is just the general
    // text for the code.
    QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const int sysErrno = db ? sqlite3_system_errno(db) : 0;
    int number = err::General;
    QString cause;
    switch (primary) {
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
            number = err::DuplicateKey;
            cause = QStringLiteral("The changes were not made because they would create a "
                                   "duplicate value in a unique index");
        } else if (rc == SQLITE_CONSTRAINT_NOTNULL) {
            number = err::NullNotAllowed;
            cause = QStringLiteral("A field that must have a value was left empty");
        } else {
            // Reached for check and foreign key rules, and also when rc is the bare primary code
            // without detail; the number stays General.
            cause = QStringLiteral("The change breaks a rule of the table");
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        number = err::RecordLocked;
        cause = QStringLiteral("The data is locked by another user; waiting did not help");
        break;
    case SQLITE_FULL:
        number = err::DiskFull;
        cause = QStringLiteral("The disk is full");
        break;
    case SQLITE_IOERR:
        // A full disk or an exhausted quota can surface as an I/O error, so errno decides.
        if (sysErrno == ENOSPC || sysErrno == EDQUOT) {
            number = err::DiskFull;
            cause = QStringLiteral("The disk is full");
        } else {
            number = err::DiskOrNetwork;
            cause = QStringLiteral("Disk or network error");
            if (sysErrno != 0)
                message += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(sysErrno));
        }
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        number = err::CannotOpen;
        cause = QStringLiteral("The database cannot be opened or written");
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        number = err::UnrecognizedFormat;
        cause = QStringLiteral("The file is not a database or is damaged");
        break;
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
        number = err::TypeMismatch;
        cause = QStringLiteral("A value does not suit its field or parameter");
        break;
    case SQLITE_NOMEM:
        number = err::OutOfMemory;
        cause = QStringLiteral("Out of memory");
        break;
    case SQLITE_ERROR:
        // These cases share the code SQLITE_ERROR, so the English text of the message has to tell
        // them apart; whatever matches neither counts as bad syntax.
        if (message.startsWith(QLatin1String("no such table"))) {
            number = err::TableNotFound;
            cause = QStringLiteral("The table does not exist");
        } else if (message.contains(QLatin1String("already exists"))) {
            number = err::TableExists;
            cause = QStringLiteral("The table or index already exists");
        } else {
            number = err::SyntaxError;
            cause = QStringLiteral("The SQL statement is not valid");
        }
        break;
    default:
        cause = QStringLiteral("Database engine error");
        break;
    }
    // A journal or file that cannot be written for want of permission (a
    // folder made read-only, a read-only mount) is a write-protected disk,
    // not a database that cannot be created.
    const bool refused = sysErrno == EACCES || sysErrno == EPERM || sysErrno == EROFS;
    // SQLITE_READONLY counts even without an errno, the other codes only with a refusal:
    // SQLITE_CANTOPEN with EACCES turns from CannotOpen into OsPermissionDenied, while with ENOENT
    // it passes unchanged.
    if (primary == SQLITE_READONLY ||
        (refused &&
         (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_PERM))) {
        number = err::OsPermissionDenied;
        cause = QStringLiteral("The database folder or file cannot be written");
        if (refused)
            message += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(sysErrno));
    }
    // A number already settled as a full disk or a refused permission is not replaced.
    if (number == err::DiskOrNetwork || number == err::CannotOpen) {
        const QString journal = unwritableJournal(db);
        if (!journal.isEmpty()) {
            number = err::OsPermissionDenied;
            cause = journal;
        }
    }
    // Gives, for example, "The disk is full (database or disk is full)", followed by a dash and
    // the context if there is one.
    QString description = cause + QStringLiteral(" (") + message + QLatin1Char(')');
    if (!context.isEmpty())
        description += QStringLiteral(" - ") + context;
    return EngineError(number, description);
}

// errnum is a parameter because errno may change while the description is being built, so callers
// save it first. It only supplies the text in brackets; the caller chooses the number.
EngineError osError(int errnum, int number, const QString& description) {
    return EngineError(number, description + QStringLiteral(" (") +
                                   QString::fromLocal8Bit(std::strerror(errnum)) +
                                   QLatin1Char(')'));
}

} // namespace qb
