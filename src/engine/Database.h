#pragma once

#include "engine/EngineError.h"
#include "engine/OwnWrites.h"
#include "engine/SearchIndex.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <set>

namespace qb {

class Dynaset;
class PreparedStatement;
class Recordset;

// One open database, shared by several programs. Everything above the engine
// talks to this interface only; each form of the engine lives in a folder of
// its own beneath it (engine/sqlite/: a database file in a shared folder).
//
// Text columns compare and sort ignoring letter case, for non-ASCII letters
// too (Müller = MÜLLER), whatever the columns declare. LIKE takes the
// patterns of the program: * any text, ? one character, # one digit, [abc],
// [a-z], [!abc].
//
// Every failure throws EngineError with the numbers of EngineError.h.
class Database {
public:
    enum class Mode { Shared, Exclusive };

    // Opens an existing database at `location`: the path of a database file,
    // or the connection URI of a database on a PostgreSQL server
    // (postgresql://...). Missing file (a server's database without the
    // program's tables) 3024, missing folder 3044, held exclusively by
    // another program (or, for Exclusive, open anywhere else) or locked by
    // another program's write for longer than the busy wait 3045, a database
    // that this user may not write 3027 (the description names its owner),
    // other failures to open 3051, not a database 3343.
    static std::unique_ptr<Database> open(const QString& location, Mode mode = Mode::Shared);
    // Creates a new empty database and opens it shared. 3204 when it exists.
    // A file is made writable for everyone who may write its folder.
    static std::unique_ptr<Database> create(const QString& location);
    // Whether a location names a database on a server rather than a file.
    static bool namesServer(const QString& location);

    // Closes the connection and releases the presence lock. Recordsets still
    // open on this database are closed with it (their use then fails with
    // 3420).
    virtual ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement. Accepts the Jet forms the program uses (TEXT (n),
    // LONGTEXT, LONG, CREATE INDEX ... WITH PRIMARY, double-quoted literals,
    // LIKE with * and ?). Values from users are bound: each "?" of sql takes
    // the next element of params. Returns the number of rows the statement
    // inserted, changed or deleted (so a conditional UPDATE can serve as a
    // compare-and-set).
    virtual int Execute(const QString& sql, const QVariantList& params = {}) = 0;
    // Runs a query and returns the first column of the first row (null when
    // there is no row). For counts and single values.
    virtual QVariant scalar(const QString& sql, const QVariantList& params = {}) = 0;
    // The row id of the row the last INSERT of this connection added.
    virtual qint64 lastInsertRowId() const = 0;
    // A statement prepared once and run many times (Statement.h); the SQL is
    // taken as it is.
    virtual std::unique_ptr<PreparedStatement> prepare(const QString& sql) const = 0;

    // A dynaset over a single-table SELECT (or a bare table name); each "?"
    // of the SELECT takes the next element of params, at opening and at
    // Requery.
    virtual std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrTable,
                                                     const QVariantList& params = {}) = 0;

    // Transactions. BeginTrans starts a write transaction at once and waits
    // up to the busy timeout for other writers; nested calls open
    // savepoints. CommitTrans without BeginTrans fails with 3034.
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void Rollback() = 0; // never throws
    virtual bool inTransaction() const = 0;

    // Names of the tables of the database, and the columns of one table (in
    // table order; empty when there is no such table).
    virtual QStringList tableNames() = 0;
    virtual QStringList fieldNames(const QString& table) = 0;

    // Upper-case names of the text columns of one table, or of every table
    // when table is "".
    virtual QSet<QString> textColumnNames(const QString& table = {}) = 0;

    // The search over every text field of a table (SearchIndex.h) through an
    // index the database keeps current by itself. hasSearchIndex: whether the
    // database holds it, as this build makes it. createSearchIndex builds it
    // (anew) for the rows already there in one write transaction, calling
    // progress(done, total) now and then; when that answers false the work
    // is rolled back and false returned. searchAnywhere finds the rows
    // holding every word of terms (3061 without a word of three characters
    // or more; the table is never read whole).
    virtual bool hasSearchIndex(const SearchIndexLayout& layout) = 0;
    virtual bool
    createSearchIndex(const SearchIndexLayout& layout,
                      const std::function<bool(qint64 done, qint64 total)>& progress = {}) = 0;
    virtual std::unique_ptr<SearchMatches> searchAnywhere(const SearchIndexLayout& layout,
                                                          const SearchTerms& terms) = 0;
    // A run of new rows for a bulk write (SearchIndex.h); one serves run
    // after run.
    virtual std::unique_ptr<SearchInsertRun> searchInsertRun(const SearchIndexLayout& layout) = 0;

    // How long a statement waits for another program's lock before it fails
    // with 3260 (default 5000 ms).
    virtual void setBusyTimeout(int ms) { busyTimeoutMs_ = ms; }
    int busyTimeout() const { return busyTimeoutMs_; }

    // While a statement of this connection waits for another program's lock
    // it is marked as waiting, so that a program holding the write lock
    // through a long run of batches can leave it free between them while
    // somebody waits, and only then. The busy wait sets the mark; the
    // statement's end clears it.
    virtual void markWaiting(bool waiting) const = 0;
    // Whether another connection, here or in another program, waits.
    virtual bool othersWaiting() const = 0;

    // The lock of a sync run, one program of the office at a time: taken
    // without waiting (false when another program holds it), held until
    // releaseSyncLock or the close.
    virtual bool tryHoldSyncLock() = 0;
    virtual void releaseSyncLock() = 0;

    // The most memory the engine keeps pages of the database in, in KiB, for
    // long runs over many rows. The pages of some 70,000 records fit the
    // default.
    static constexpr int DefaultPageCacheKiB = 12000;
    virtual void setPageCacheKiB(int kib) = 0;

    // The writes of this connection (each form notes every changing
    // statement it runs).
    OwnWrites& ownWrites() const { return ownWrites_; }

    // The location the database was opened at.
    const QString& path() const { return path_; }
    Mode mode() const { return mode_; }

protected:
    Database(const QString& location, Mode mode) : path_(location), mode_(mode) {}
    // Closes every recordset still open on this database; their use then
    // fails with 3420.
    void closeRecordsets();

private:
    friend class Dynaset;
    void attach(Dynaset* rs) { recordsets_.insert(rs); }
    void detach(Dynaset* rs) { recordsets_.erase(rs); }

    std::set<Dynaset*> recordsets_;
    mutable OwnWrites ownWrites_;
    QString path_;
    Mode mode_;
    int busyTimeoutMs_ = 5000;
};

} // namespace qb
