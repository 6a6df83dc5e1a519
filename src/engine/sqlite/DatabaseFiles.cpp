/*
 * Makes, checks and cleans up whole SQLite database files in a folder that several programs share.
 * A copy starts with a free temporary name, is filled by snapshotDatabase through SQLite's online
 * backup and is flushed to disk there; giving it its final name is left to the caller.
 * CopyInFolder holds a lock on the folder meanwhile, so that another program's clean-up leaves the
 * unfinished copy alone. copyDatabaseFile and addressFileProblem both get their connection from
 * openReadOnly, which first has a cut-off write rolled back.
 */
#include "engine/sqlite/DatabaseFiles.h"

#include "engine/sqlite/SharedFileMode.h"
#include "engine/sqlite/SharedFolderVfs.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "engine/sqlite/SqliteError.h"
#include "engine/sqlite/TextCollation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

QByteArray nativeName(const QString& path) {
    return QFile::encodeName(path);
}

// lstat looks at the name itself, so a symbolic link whose target is gone still counts as taken.
bool pathExists(const QString& path) {
    struct stat st;
    return ::lstat(nativeName(path).constData(), &st) == 0;
}

} // namespace

bool hasUnfinishedJournal(const QString& path) {
    struct stat st;
    return ::lstat(nativeName(path + QStringLiteral("-journal")).constData(), &st) == 0 &&
           st.st_size > 0;
}

namespace {

// Runs a query with one text argument and returns its first column per row.
QStringList column(sqlite3* db, const char* sql, const QString& arg = {}) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(rc, db);
    // A query without a parameter skips the binding, so arg may be left out for it.
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the byte array ends
    // with this block, before the first step.
    if (sqlite3_bind_parameter_count(st) > 0) {
        const QByteArray a = arg.toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    }
    QStringList values;
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Finalized before the result is checked, so a failing query leaves no statement open on the
    // connection when the error is thrown.
    sqlite3_finalize(st);
    if (step != SQLITE_DONE)
        throw sqliteError(step, db);
    return values;
}

} // namespace

// For finalName "Book.db" and the random number 42 the name is ".Book.db.0000002a.tmp". The name
// is only tested here and not reserved; snapshotDatabase creates the file with O_EXCL and fails if
// another program took the name in between.
QString temporaryPathFor(const QString& folder, const QString& finalName) {
    for (;;) {
        const QString path = folder + QLatin1Char('.') + finalName +
                             QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(),
                                                           8, 16, QLatin1Char('0'));
        if (!pathExists(path))
            return path;
    }
}

// The final name is compared as plain text and only the rest goes through the pattern, so dots or
// brackets in it have no special meaning. The pattern takes small hex digits only, as
// temporaryPathFor writes them.
bool isTemporaryPathFor(const QString& fileName, const QString& finalName) {
    static const QRegularExpression tail(QStringLiteral("^\\.[0-9a-f]{8}\\.tmp$"));
    const QString start = QLatin1Char('.') + finalName;
    return fileName.startsWith(start) && tail.match(fileName.mid(start.size())).hasMatch();
}

void removeDatabaseFileSet(const QString& path) {
    // The journal first: a run stopped half way leaves at most a file whose
    // name the next clean-up still knows.
    for (const QString& p :
         {path + QStringLiteral("-journal"), path, SqliteDatabase::lockFilePath(path)})
        ::unlink(nativeName(p).constData());
}

// truncate never creates a file, and a failure on one file does not stop the other. The result
// says only that the database file exists; it does not say that it was emptied.
bool emptyDatabaseFileSet(const QString& path) {
    for (const QString& p : {path + QStringLiteral("-journal"), path}) {
        // A missing file stays missing, one this user may not write as it is.
        if (::truncate(nativeName(p).constData(), 0) != 0)
            continue;
    }
    return pathExists(path);
}

// The folder must end in "/", since names are appended to it directly. Hidden files have to be
// listed because the temporary names begin with a dot. A journal such as
// ".Book.db.0000002a.tmp-journal" is recognised by cutting off its ending and testing the rest.
void removeLeftoverCopies(const QString& folder, const QString& finalName) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QString journal = QStringLiteral("-journal");
    for (const QString& name : names) {
        if (isTemporaryPathFor(name, finalName))
            removeDatabaseFileSet(folder + name);
        else if (name.endsWith(journal) &&
                 isTemporaryPathFor(name.chopped(journal.size()), finalName))
            ::unlink(nativeName(folder + name).constData()); // its copy went before it
    }
}

CopyInFolder::CopyInFolder(const QString& folder, const QString& finalName) {
    // The lock belongs to this descriptor and lasts until it is closed; O_CLOEXEC keeps a program
    // started meanwhile from inheriting it. If the exclusive lock is refused, another program
    // holds the folder, and the clean-up is skipped. The shared lock then replaces the exclusive
    // one, so other copies can run side by side.
    fd_ = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // Alone in the folder for a moment: no other copy is being written.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        removeLeftoverCopies(folder, finalName);
    ::flock(fd_, LOCK_SH);
}

CopyInFolder::~CopyInFolder() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

void snapshotDatabase(sqlite3* source, const QString& target) {
    const QByteArray name = nativeName(target);
    // The empty file is made here, so an existing file is never written into.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Thrown outside the try block on purpose: when the target already exists, the handler below
    // must not remove it.
    if (fd < 0)
        throw fileError(errno, QStringLiteral("Cannot create ") + target);
    ::close(fd);

    // Declared outside the try block so that the handler can close it; null means there is nothing
    // to close.
    sqlite3* dest = nullptr;
    try {
        int rc = sqlite3_open_v2(name.constData(), &dest,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(rc, dest, target);
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
        if (!backup)
            throw sqliteError(sqlite3_extended_errcode(dest), dest, target);
        // A step of -1 copies all remaining pages in one call. While either database is busy or
        // locked it waits 5 ms and tries again, with no limit on the tries; any other error ends
        // the loop.
        do {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(5);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw sqliteError(rc, dest, target);
        // Closed before the checks below, so that they see the file as SQLite left it. The pointer
        // is cleared before the result is tested, or the handler would close the same handle
        // twice.
        rc = sqlite3_close(dest);
        dest = nullptr;
        if (rc != SQLITE_OK)
            throw sqliteError(rc, nullptr, target);
        if (hasUnfinishedJournal(target))
            throw EngineError(err::DiskOrNetwork, QStringLiteral("The copy ") + target +
                                                      QStringLiteral(" is not whole"));
        shareWithFolder(target);
        if (!syncPath(target, false))
            throw fileError(errno, QStringLiteral("Cannot write ") + target);
    } catch (...) {
        if (dest)
            sqlite3_close_v2(dest);
        removeDatabaseFileSet(target);
        throw;
    }
}

// Opening reads little or nothing of the file, so one that is no database may pass here and fail
// only at the caller's first query. The SELECT in the roll-back step is there for the same reason:
// SQLite looks for a journal to play back when it first reads. Its errors are ignored, and the
// read-only open goes ahead regardless.
sqlite3* openReadOnly(const QString& path) {
    sqlite3* db = nullptr;
    if (hasUnfinishedJournal(path)) {
        // A write into the file was cut off (a backup killed while writing
        // into an older one): it is rolled back first, as every program that
        // may write the file does when it opens it; a reader could not.
        if (sqlite3_open_v2(nativeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                            sharedFolderVfsName()) == SQLITE_OK)
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }
    const int rc = sqlite3_open_v2(nativeName(path).constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built first because its text comes from the connection, which is closed
        // next.
        const EngineError e = sqliteError(rc, db, path);
        sqlite3_close_v2(db);
        throw e;
    }
    textrules::registerCollation(db);
    return db;
}

void copyDatabaseFile(const QString& source, const QString& target) {
    sqlite3* from = openReadOnly(source);
    try {
        snapshotDatabase(from, target);
    } catch (...) {
        sqlite3_close_v2(from);
        throw;
    }
    sqlite3_close_v2(from);
}

// The handle still belongs to source and is not closed here.
void copyOpenDatabaseFile(Database& source, const QString& target) {
    sqlite3* handle = sqliteHandleOf(source);
    if (!handle)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is not an open file"));
    snapshotDatabase(handle, target);
}

// The checks run from cheap to costly, and the first that fails gives the answer. Errors thrown as
// EngineError on the way become the returned text as well.
QString addressFileProblem(const QString& path, bool checkPages,
                           const QStringList& recordsColumns) {
    struct stat st;
    if (::stat(nativeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("It is not a file.");
    // SQLite takes an empty file for a database without tables, so it is caught here to give the
    // clearer reason.
    if (st.st_size == 0)
        return QStringLiteral("The file is empty.");
    sqlite3* db = nullptr;
    try {
        db = openReadOnly(path);
        const QStringList tables =
            column(db, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'");
        if (!tables.contains(QStringLiteral("records")) ||
            !tables.contains(QStringLiteral("header"))) {
            sqlite3_close_v2(db);
            return QStringLiteral("It has no Records and Header tables.");
        }
        const QStringList columns =
            column(db, "SELECT lower(name) FROM pragma_table_info('Records')");
        for (const QString& c : recordsColumns) {
            if (!columns.contains(c.toLower())) {
                sqlite3_close_v2(db);
                return QStringLiteral("Its Records table has no column ") + c + QStringLiteral(".");
            }
        }
        if (column(db, "SELECT count(*) FROM Header").value(0) != QLatin1String("1")) {
            sqlite3_close_v2(db);
            return QStringLiteral("Its Header table does not hold exactly one row.");
        }
        // A sound file gives the single row "ok"; otherwise the rows describe problems, and the
        // first is reported.
        if (checkPages) {
            const QStringList result = column(db, "PRAGMA quick_check");
            if (result != QStringList{QStringLiteral("ok")}) {
                sqlite3_close_v2(db);
                return QStringLiteral("The file is damaged: ") + result.value(0);
            }
        }
        sqlite3_close_v2(db);
        return QString();
    } catch (const EngineError& e) {
        // Still null when openReadOnly threw, since that closes its own connection.
        if (db)
            sqlite3_close_v2(db);
        if (e.number() == err::UnrecognizedFormat)
            return QStringLiteral("It is not a database file.");
        return e.description();
    }
}

void shareWithFolder(const QString& path) {
    // Readable by everyone, then writable as every file the program makes
    // in the folder is (its group and others where they may write it).
    struct stat st;
    const QByteArray name = nativeName(path);
    // Only missing read bits lead to a change: 0600 becomes 0644, while 0664 stays. The mask 07777
    // drops the file type from st_mode. Links are left out because chmod would change their
    // target.
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0444) != 0444)
        ::chmod(name.constData(), (st.st_mode & 07777) | 0444);
    sharedfile::applyFolderSharing(path);
}

} // namespace qb
