#include "engine/sqlite/SqliteDatabase.h"

#include "engine/AccessProblem.h"
#include "engine/CaseRules.h"
#include "engine/Dynaset.h"
#include "engine/JetSql.h"
#include "engine/sqlite/FullTextIndex.h"
#include "engine/sqlite/JetPattern.h"
#include "engine/sqlite/LegacyCollation.h"
#include "engine/sqlite/LockFile.h"
#include "engine/sqlite/SharedFileMode.h"
#include "engine/sqlite/SharedFolderVfs.h"
#include "engine/sqlite/SqliteError.h"
#include "engine/sqlite/SqliteRowSource.h"
#include "engine/sqlite/SqliteStatement.h"
#include "engine/sqlite/TextCollation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

QString savepointName(int depth) {
    return QStringLiteral("qb_trans_%1").arg(depth);
}

// Waiting for another program's lock: short sleeps of a few milliseconds with
// some jitter, so that two programs writing in turn both get their go (SQLite's
// own handler backs off to 100 ms and lets a busy writer starve the other).
int busyHandler(void* database, int count) {
    auto* db = static_cast<SqliteDatabase*>(database);
    static thread_local QElapsedTimer waited;
    if (count == 0) {
        waited.start();
        db->markWaiting(true);
    }
    const qint64 left = db->busyTimeout() - waited.elapsed();
    if (left <= 0) {
        db->markWaiting(false);
        return 0;
    }
    static thread_local std::minstd_rand jitter{unsigned(QCoreApplication::applicationPid())};
    sqlite3_sleep(int(std::min<qint64>(left, 1 + jitter() % 6)));
    return 1;
}

// A file or folder this user may not write: who owns it, plainly.
EngineError readOnlyError(const QString& path, int errnum) {
    struct stat st = {};
    const QString owner = ::stat(QFile::encodeName(path).constData(), &st) == 0
                              ? sharedfile::ownerName(st.st_uid)
                              : QStringLiteral("another user");
    const QString user = sharedfile::ownerName(::geteuid());
    const QString what = path.endsWith(QLatin1String("-journal"))
                             ? QStringLiteral("The journal file ")
                             : QStringLiteral("The database file ");
    QString text = what + path + QStringLiteral(" belongs to ") + owner +
                   QStringLiteral(" and is read-only for ") + user + QLatin1Char('.');
    if (errnum == EROFS)
        text = what + path + QStringLiteral(" lies on a read-only file system.");
    return EngineError(err::ReadOnly, text);
}

} // namespace

SqliteDatabase::SqliteDatabase(const QString& path, Mode mode) : Database(path, mode) {}

SqliteDatabase::~SqliteDatabase() {
    closeConnection();
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path, Mode mode) {
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(path, mode));
    db->openConnection(false);
    return db;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::create(const QString& path) {
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(path, Mode::Shared));
    db->openConnection(true);
    return db;
}

QString SqliteDatabase::lockFilePath(const QString& databasePath) {
    const QString name = QFileInfo(databasePath).fileName();
    const QString folder = databasePath.left(databasePath.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot + 1) : QString();
    const bool lower = !ext.isEmpty() && ext == ext.toLower() && ext != ext.toUpper();
    QString lockPath = folder + base + (lower ? QStringLiteral(".ldb") : QStringLiteral(".LDB"));
    if (lockPath == databasePath)
        lockPath += QStringLiteral(".lock");
    return lockPath;
}

void SqliteDatabase::openConnection(bool create) {
    const QString folder = QFileInfo(path()).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray fileName = QFile::encodeName(path());

    struct stat st = {};
    if (::stat(folderName.constData(), &st) != 0) {
        const int e = errno;
        if (e == EACCES) {
            const QString why = enterProblem(folder);
            if (!why.isEmpty())
                throw EngineError(err::CannotOpen, why);
            throw osError(e, err::CannotOpen, QStringLiteral("Cannot reach the folder ") + folder);
        }
        throw osError(e, err::PathNotValid,
                      QStringLiteral("The folder ") + folder + QStringLiteral(" does not exist"));
    }
    if (!S_ISDIR(st.st_mode))
        throw EngineError(err::PathNotValid, folder + QStringLiteral(" is not a folder"));

    if (::stat(fileName.constData(), &st) == 0) {
        if (create)
            throw EngineError(err::FileExists, QStringLiteral("The file ") + path() +
                                                   QStringLiteral(" already exists"));
        if (S_ISDIR(st.st_mode))
            throw EngineError(err::CannotOpen, path() + QStringLiteral(" is a folder, not a file"));
    } else if (errno == EACCES) {
        const int e = errno;
        const QString why = enterProblem(path());
        if (!why.isEmpty())
            throw EngineError(err::CannotOpen, why);
        throw osError(e, err::CannotOpen, QStringLiteral("Cannot reach ") + path());
    } else if (!create) {
        throw osError(errno, err::FileNotFound,
                      QStringLiteral("The database file ") + path() +
                          QStringLiteral(" was not found"));
    }

    // A folder this user may not write is named before the lock file, whose
    // creation would otherwise fail with a less telling text.
    if (::access(folderName.constData(), W_OK) != 0) {
        const int e = errno;
        const QString why = writeProblem(folder);
        if (!why.isEmpty())
            throw EngineError(err::CannotOpen, why);
        throw osError(e, err::CannotOpen,
                      QStringLiteral("The folder ") + folder + QStringLiteral(" is not writable"));
    }
    lockFd_ = lockfile::acquire(lockFilePath(path()), mode() == Mode::Exclusive);
    bool created = false;
    try {
        if (create) {
            // Creating the empty file ourselves makes "exists" atomic. No SQLite
            // connection of this program can have a file open that did not exist.
            const int fd =
                ::open(fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                const int e = errno;
                if (e == EEXIST)
                    throw EngineError(err::FileExists, QStringLiteral("The file ") + path() +
                                                           QStringLiteral(" already exists"));
                if (e == ENOSPC || e == EDQUOT)
                    throw osError(e, err::DiskFull, QStringLiteral("Cannot create ") + path());
                throw osError(e, err::CannotOpen, QStringLiteral("Cannot create ") + path());
            }
            sharedfile::applyFolderSharing(fd, path());
            ::close(fd);
            created = true;
        } else if (::access(fileName.constData(), R_OK | W_OK) != 0) {
            const int e = errno;
            if (e == EACCES || e == EROFS)
                throw readOnlyError(path(), e);
            throw osError(e, err::CannotOpen,
                          QStringLiteral("The file ") + path() +
                              QStringLiteral(" is not writable"));
        }

        if (!create) {
            // A file made before its folder was shared (or by an earlier
            // build) becomes writable for the folder's users when its owner
            // opens it; so does a journal this user left.
            sharedfile::applyFolderSharing(path());
            const QString journal = path() + QStringLiteral("-journal");
            sharedfile::applyFolderSharing(journal);
            // The journal is kept between writes; one this user may not
            // write (left by a colleague before the folder was shared) would
            // fail every change, so it is named now as the file is.
            const QByteArray journalName = QFile::encodeName(journal);
            if (::access(journalName.constData(), F_OK) == 0 &&
                ::access(journalName.constData(), W_OK) != 0) {
                const int e = errno;
                if (e == EACCES || e == EROFS)
                    throw readOnlyError(journal, e);
            }
        }
        connect();
        // A file of an earlier build names the program's own collation in its
        // schema; it is rewritten without it when nobody else has it open, and
        // used as it is otherwise.
        if (!create && legacy::namesProgramCollation(db_) && lockfile::tryExclusive(lockFd_)) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            legacy::convertFile(path());
            if (mode() == Mode::Shared)
                lockfile::backToShared(lockFd_);
            connect();
        }
    } catch (...) {
        if (db_) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        lockfile::release(lockFd_);
        lockFd_ = -1;
        if (created)
            ::unlink(fileName.constData());
        throw;
    }
}

void SqliteDatabase::connect() {
    const int rc = sqlite3_open_v2(
        QFile::encodeName(path()).constData(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, sharedFolderVfsName());
    if (rc != SQLITE_OK) {
        const EngineError e = sqliteError(rc, db_, path());
        throw EngineError(err::CannotOpen, e.description());
    }
    try {
        configureConnection();
    } catch (const EngineError& e) {
        // Another program writing for longer than the busy wait holds the
        // whole file: it is in use, as an exclusive open is.
        if (e.number() == err::RecordLocked)
            throw EngineError(err::FileInUse, QStringLiteral("The database is locked by another "
                                                             "program that is writing to it (") +
                                                  e.description() + QLatin1Char(')'));
        // The first statement read the file's header: name the file, not
        // the statement.
        if (e.number() == err::UnrecognizedFormat)
            throw EngineError(err::UnrecognizedFormat,
                              QStringLiteral("The file ") + path() +
                                  QStringLiteral(" is not a Quillbox database: it is not a "
                                                 "database file, or it is damaged."));
        throw;
    }
}

void SqliteDatabase::configureConnection() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, busyHandler, this);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    textrules::registerCollation(db_);
    JetPattern::registerLike(db_);
    fulltext::registerFolding(db_);
    // The rollback journal is kept and emptied at each commit rather than
    // deleted: in a folder with the sticky bit only a journal's owner may
    // delete it, but every user of the folder may empty one (it is made
    // with the database file's mode), so anybody's program can roll back a
    // colleague's interrupted write. Reading the journal mode and the schema
    // proves the file is a database.
    SqliteStatement(*this, QStringLiteral("PRAGMA journal_mode=TRUNCATE")).run();
    // Long walks read the file in its own order or in blocks, so a larger
    // cache would mostly hold pages the system's file cache holds too.
    setPageCacheKiB(DefaultPageCacheKiB);
    SqliteStatement(*this, QStringLiteral("SELECT count(*) FROM sqlite_master")).run();
}

void SqliteDatabase::closeConnection() {
    closeRecordsets();
    if (db_) {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    transactionDepth_ = 0;
    textColumns_.clear();
    releaseSyncLock();
    lockfile::release(lockFd_); // its waiting mark goes with it
    waitMarked_ = false;
    lockFd_ = -1;
}

bool SqliteDatabase::tryHoldSyncLock() {
    if (syncLockFd_ < 0)
        syncLockFd_ = lockfile::tryHoldSyncByte(lockFilePath(path()));
    return syncLockFd_ >= 0;
}

void SqliteDatabase::releaseSyncLock() {
    lockfile::release(syncLockFd_);
    syncLockFd_ = -1;
}

void SqliteDatabase::throwLastError(int rc, const QString& context) const {
    throw sqliteError(rc, db_, context);
}

QString SqliteDatabase::prepareSql(const QString& sql) {
    const QString translated = jetsql::toSqlite(sql);
    const QString first = translated.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (first == QLatin1String("CREATE")) {
        const QString table = jetsql::indexedTable(translated);
        const QString out = table.isEmpty()
                                ? translated
                                : jetsql::caseIgnoringIndex(translated, textColumnNames(table));
        textColumns_.clear();
        return out;
    }
    if (first == QLatin1String("ALTER") || first == QLatin1String("DROP")) {
        textColumns_.clear();
        return translated;
    }
    if (first == QLatin1String("PRAGMA") || first == QLatin1String("BEGIN") ||
        first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK"))
        return translated;
    return jetsql::ignoreCaseInStatement(translated, textColumnNames());
}

QSet<QString> SqliteDatabase::textColumnNames(const QString& table) {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    // Another program may have changed the tables meanwhile.
    SqliteStatement version(*this, QStringLiteral("PRAGMA schema_version"));
    const qint64 schemaVersion = version.step() ? version.int64(0) : -1;
    version.finalize();
    if (schemaVersion != schemaVersion_) {
        textColumns_.clear();
        schemaVersion_ = schemaVersion;
    }
    const QString key = table.toUpper();
    const auto cached = textColumns_.constFind(key);
    if (cached != textColumns_.constEnd())
        return cached.value();
    // Text affinity as SQLite gives it: a declared type naming CHAR, CLOB or
    // TEXT; a column without a type holds what it is given, text included.
    // The tables of a full-text index hold no columns the program names.
    SqliteStatement st(*this,
                       QStringLiteral("SELECT p.name, upper(p.type) FROM sqlite_master AS m, "
                                      "pragma_table_info(m.name) AS p WHERE m.type = 'table' AND "
                                      "m.name NOT IN (SELECT name FROM pragma_table_list WHERE "
                                      "type IN ('shadow', 'virtual')) AND "
                                      "(? = '' OR upper(m.name) = ?)"));
    st.bind({key, key});
    QSet<QString> names;
    while (st.step()) {
        const QString type = st.value(1).toString();
        if (type.isEmpty() || type.contains(QLatin1String("CHAR")) ||
            type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
            names.insert(st.value(0).toString().toUpper());
    }
    textColumns_.insert(key, names);
    return names;
}

int SqliteDatabase::Execute(const QString& sql, const QVariantList& params) {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    // A column dropped or renamed leaves the table's search index (whose
    // triggers name its columns) to be built anew.
    static const QRegularExpression alterColumn(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+(DROP|RENAME)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch altered = alterColumn.match(sql);
    if (altered.hasMatch())
        fulltext::drop(*this, altered.captured(1));
    SqliteStatement st(*this, prepareSql(sql));
    st.bind(params);
    return st.run();
}

QVariant SqliteDatabase::scalar(const QString& sql, const QVariantList& params) {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    SqliteStatement st(*this, prepareSql(sql));
    st.bind(params);
    QVariant v;
    if (st.step())
        v = st.value(0);
    st.reset();
    return v;
}

qint64 SqliteDatabase::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

std::unique_ptr<Recordset> SqliteDatabase::OpenRecordset(const QString& sqlOrTable,
                                                         const QVariantList& params) {
    return std::make_unique<Dynaset>(*this,
                                     std::make_unique<SqliteRowSource>(*this, sqlOrTable, params));
}

bool SqliteDatabase::inTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

void SqliteDatabase::BeginTrans() {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    if (!inTransaction())
        transactionDepth_ = 0; // SQLite may have rolled back by itself
    if (transactionDepth_ == 0)
        SqliteStatement(*this, QStringLiteral("BEGIN IMMEDIATE")).run();
    else
        SqliteStatement(*this, QStringLiteral("SAVEPOINT ") + savepointName(transactionDepth_))
            .run();
    ++transactionDepth_;
}

void SqliteDatabase::CommitTrans() {
    if (!inTransaction())
        transactionDepth_ = 0;
    if (transactionDepth_ == 0)
        throw EngineError(err::NoTransaction,
                          QStringLiteral("CommitTrans without a transaction begun"));
    if (transactionDepth_ == 1)
        SqliteStatement(*this, QStringLiteral("COMMIT")).run(); // on failure still open
    else
        SqliteStatement(*this, QStringLiteral("RELEASE ") + savepointName(transactionDepth_ - 1))
            .run();
    --transactionDepth_;
}

void SqliteDatabase::Rollback() {
    if (!inTransaction()) {
        transactionDepth_ = 0;
        return;
    }
    // Rows read since the transaction began may be gone again.
    ownWrites().note(WriteReach{});
    if (transactionDepth_ <= 1) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        markWaiting(false);
        transactionDepth_ = 0;
        return;
    }
    const QByteArray name = savepointName(transactionDepth_ - 1).toUtf8();
    sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr,
                 nullptr);
    markWaiting(false);
    --transactionDepth_;
}

QStringList SqliteDatabase::tableNames() {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    // The tables of a search index are the engine's own.
    SqliteStatement st(*this,
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "substr(name, 1, 7) <> 'sqlite_' AND name NOT IN (SELECT "
                                      "name FROM pragma_table_list WHERE type IN ('shadow', "
                                      "'virtual')) ORDER BY rowid"));
    QStringList names;
    while (st.step())
        names << st.value(0).toString();
    return names;
}

QStringList SqliteDatabase::fieldNames(const QString& table) {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    SqliteStatement st(*this, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    st.bind({table});
    QStringList names;
    while (st.step())
        names << st.value(0).toString();
    return names;
}

bool SqliteDatabase::hasSearchIndex(const SearchIndexLayout& layout) {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    return fulltext::hasIndex(*this, layout);
}

bool SqliteDatabase::createSearchIndex(
    const SearchIndexLayout& layout,
    const std::function<bool(qint64 done, qint64 total)>& progress) {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    const bool built = fulltext::create(*this, layout, progress);
    textColumns_.clear();
    return built;
}

std::unique_ptr<SearchMatches> SqliteDatabase::searchAnywhere(const SearchIndexLayout& layout,
                                                              const SearchTerms& terms) {
    if (!db_)
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    return fulltext::search(*this, layout, terms);
}

void SqliteDatabase::setPageCacheKiB(int kib) {
    SqliteStatement(*this, QStringLiteral("PRAGMA cache_size=-") + QString::number(kib)).run();
}

void SqliteDatabase::markWaiting(bool waiting) const {
    if (waiting == waitMarked_)
        return;
    lockfile::markWaiting(lockFd_, waiting);
    waitMarked_ = waiting;
}

bool SqliteDatabase::othersWaiting() const {
    return lockfile::othersWaiting(lockFd_);
}

std::unique_ptr<SearchInsertRun> SqliteDatabase::searchInsertRun(const SearchIndexLayout& layout) {
    return std::make_unique<fulltext::InsertRun>(*this, layout);
}

std::unique_ptr<PreparedStatement> SqliteDatabase::prepare(const QString& sql) const {
    return std::make_unique<SqliteStatement>(*this, sql);
}

sqlite3* sqliteHandleOf(const Database& db) {
    const auto* file = dynamic_cast<const SqliteDatabase*>(&db);
    return file ? file->handle() : nullptr;
}

} // namespace qb
