#pragma once

#include "engine/Database.h"

#include <QHash>
#include <QSet>
#include <QString>

struct sqlite3;

namespace qb {

// The database as one SQLite 3 file in rollback-journal mode shared by
// several programs; beside it lies the presence lock file (QUILLBOX.MDB ->
// QUILLBOX.LDB) on which every program that has the database open holds a
// shared lock, and an exclusive open an exclusive one.
//
// The rule that text ignores letter case is applied in the queries: the
// file's schema names only what standard SQLite knows, so the stock sqlite3
// shell can check, dump and query it.
class SqliteDatabase final : public Database {
public:
    // Database::open and Database::create for a file.
    static std::unique_ptr<SqliteDatabase> open(const QString& path, Mode mode = Mode::Shared);
    static std::unique_ptr<SqliteDatabase> create(const QString& path);

    ~SqliteDatabase() override;

    int Execute(const QString& sql, const QVariantList& params = {}) override;
    QVariant scalar(const QString& sql, const QVariantList& params = {}) override;
    qint64 lastInsertRowId() const override;
    std::unique_ptr<PreparedStatement> prepare(const QString& sql) const override;
    std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrTable,
                                             const QVariantList& params = {}) override;

    // BEGIN IMMEDIATE; nested calls open savepoints.
    void BeginTrans() override;
    void CommitTrans() override;
    void Rollback() override;
    bool inTransaction() const override;

    QStringList tableNames() override;
    QStringList fieldNames(const QString& table) override;
    // Text columns are those declared TEXT, CHAR, CLOB ... or without a
    // type; kept until this connection changes the schema.
    QSet<QString> textColumnNames(const QString& table = {}) override;

    bool hasSearchIndex(const SearchIndexLayout& layout) override;
    bool
    createSearchIndex(const SearchIndexLayout& layout,
                      const std::function<bool(qint64 done, qint64 total)>& progress = {}) override;
    std::unique_ptr<SearchMatches> searchAnywhere(const SearchIndexLayout& layout,
                                                  const SearchTerms& terms) override;
    // Indexes a run's rows in one statement at its end (fulltext::InsertRun).
    std::unique_ptr<SearchInsertRun> searchInsertRun(const SearchIndexLayout& layout) override;

    // The mark lies in the presence lock file.
    void markWaiting(bool waiting) const override;
    bool othersWaiting() const override;
    // A byte of its own in the presence lock file.
    bool tryHoldSyncLock() override;
    void releaseSyncLock() override;

    // SQLite's page cache; the pages stay while no other program writes.
    void setPageCacheKiB(int kib) override;

    sqlite3* handle() const { return db_; }

    // The presence lock file of a database file: the same name with the
    // extension .LDB (.ldb when the extension is written in lower case).
    static QString lockFilePath(const QString& databasePath);

    // Throws the EngineError for the last failure of this connection.
    [[noreturn]] void throwLastError(int rc, const QString& context = {}) const;

private:
    SqliteDatabase(const QString& path, Mode mode);
    void openConnection(bool create);
    void closeConnection();
    void connect(); // opens db_ on path() and configures it
    void configureConnection();

    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    int syncLockFd_ = -1;
    int transactionDepth_ = 0;
    mutable bool waitMarked_ = false;
    QHash<QString, QSet<QString>> textColumns_; // by upper-case table name, "" for all
    qint64 schemaVersion_ = -1;                 // of the file when textColumns_ was read

    // The statement in SQLite's form: Jet forms translated, text compares
    // ignoring case, text columns of new indexes folding case.
    QString prepareSql(const QString& sql);
};

// The SQLite connection beneath a database of the file form, null for
// another form: for checks that look beneath the engine (tests, benchmarks).
sqlite3* sqliteHandleOf(const Database& db);

} // namespace qb
