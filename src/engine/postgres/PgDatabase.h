#pragma once

#include "engine/Database.h"

#include <QHash>
#include <QString>
#include <memory>

namespace qb {

class PgConnection;
class PgResult;
namespace pgsql {
struct PgStatement;
}

// The database on a PostgreSQL server, located by a connection URI
// (postgresql://host:port/dbname?...). Each program connects with its own
// role (passwords only from libpq's own files) and holds the database's
// presence lock, a shared advisory lock; an exclusive open holds it alone.
//
// The case rules of the engine hold as on a file (PgSql.h). Names are kept
// by the server in lower case; the spellings the program gave its tables
// and columns are kept beside them in the table qb_names, so fieldNames()
// and the recordsets' columns read as on a file.
class PgDatabase final : public Database {
public:
    // Database::open and Database::create for a server location. create
    // needs an empty database (3204 when it holds the program's tables).
    static std::unique_ptr<PgDatabase> open(const QString& uri, Mode mode = Mode::Shared);
    static std::unique_ptr<PgDatabase> create(const QString& uri);

    ~PgDatabase() override;

    int Execute(const QString& sql, const QVariantList& params = {}) override;
    QVariant scalar(const QString& sql, const QVariantList& params = {}) override;
    qint64 lastInsertRowId() const override { return lastKey_; }
    std::unique_ptr<PreparedStatement> prepare(const QString& sql) const override;
    std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrTable,
                                             const QVariantList& params = {}) override;

    // A write transaction at once: it holds the database's write lock (an
    // advisory lock) to its end, so writers take turns as on a file and a
    // counter read in it is still so when it is written.
    void BeginTrans() override;
    void CommitTrans() override;
    void Rollback() override;
    bool inTransaction() const override;

    QStringList tableNames() override;
    QStringList fieldNames(const QString& table) override;
    QSet<QString> textColumnNames(const QString& table = {}) override;

    bool hasSearchIndex(const SearchIndexLayout& layout) override;
    bool
    createSearchIndex(const SearchIndexLayout& layout,
                      const std::function<bool(qint64 done, qint64 total)>& progress = {}) override;
    std::unique_ptr<SearchMatches> searchAnywhere(const SearchIndexLayout& layout,
                                                  const SearchTerms& terms) override;
    // The server indexes each row as it is written: a run has nothing to do.
    std::unique_ptr<SearchInsertRun> searchInsertRun(const SearchIndexLayout& layout) override;

    void setBusyTimeout(int ms) override;
    // The server knows who waits for a lock: nothing to mark.
    void markWaiting(bool) const override {}
    bool othersWaiting() const override;
    // An advisory lock of its own, for the session.
    bool tryHoldSyncLock() override;
    void releaseSyncLock() override;
    // The server keeps its own cache of pages.
    void setPageCacheKiB(int) override {}

    // One translated statement on the connection; inside a transaction a
    // failed write is rolled back alone (as on a file), not the whole
    // transaction. Counts the rows written.
    PgResult run(const pgsql::PgStatement& statement);
    PgResult run(const QString& sql, const QVariantList& params = {});
    void setLastInsertRowId(qint64 key) { lastKey_ = key; }
    // Whether the server counts each session's writes to a table (the
    // table as the server names it; WriteCounter.h).
    bool countsWrites(const QString& serverTable);
    // The program's spelling of a name the server gives in lower case.
    QString spelling(const QString& serverName) const;

private:
    PgDatabase(const QString& uri, Mode mode, std::unique_ptr<PgConnection> conn);
    void loadNames();
    void rememberNames(const QString& sql);
    void checkCreateRights();
    void ensureCollation();
    void ensureWriteCounter();
    QString numberingColumn(const QString& table);

    std::unique_ptr<PgConnection> conn_;
    qint64 lastKey_ = 0;
    bool syncHeld_ = false;
    QHash<QString, bool> countedTables_;
    QHash<QString, WriteReach> reaches_; // what each write statement run may change
    QHash<QString, QString> names_;      // the program's spellings by lower-case name
    QHash<QString, QSet<QString>> textColumns_;
    // The column whose value an INSERT gives back, by lower-case table name.
    QHash<QString, QString> numbering_;
};

} // namespace qb
