#pragma once

#include "engine/EngineError.h"
#include "engine/SearchIndex.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <set>

struct sqlite3;

namespace qb {

class Recordset;

// One open database file. The file is an SQLite 3 database in rollback-journal
// mode shared by several programs; beside it lies the presence lock file
// (QUILLBOX.MDB -> QUILLBOX.LDB) on which every program that has the database
// open holds a shared lock, and an exclusive open an exclusive one.
//
// Text columns compare and sort ignoring letter case, for non-ASCII letters
// too (Müller = MÜLLER), whatever the columns declare: the engine applies the
// rule in its queries, and the file's schema names only what standard SQLite
// knows, so the stock sqlite3 shell can check, dump and query it. LIKE takes
// the patterns of the program: * any text, ? one character, # one digit,
// [abc], [a-z], [!abc].
//
// Every failure throws EngineError with the numbers of EngineError.h.
class Database {
public:
    enum class Mode { Shared, Exclusive };

    // Opens an existing file. Missing file 3024, missing folder 3044, held
    // exclusively by another program (or, for Exclusive, open anywhere else)
    // or locked by another program's write for longer than the busy wait
    // 3045, a file that this user may not write 3027 (the description names
    // its owner), folder not writable and other failures to open 3051, not a
    // database 3343.
    static std::unique_ptr<Database> open(const QString& path, Mode mode = Mode::Shared);
    // Creates a new empty file and opens it shared. 3204 when it exists. The
    // file is made writable for everyone who may write its folder.
    static std::unique_ptr<Database> create(const QString& path);

    // Closes the connection and releases the presence lock. Recordsets still
    // open on this database are closed with it (their use then fails with 3420).
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement. Accepts the Jet forms the program uses (TEXT (n),
    // LONGTEXT, LONG, CREATE INDEX ... WITH PRIMARY, double-quoted literals,
    // LIKE with * and ?), translated to SQLite. Values from users are bound:
    // each "?" of sql takes the next element of params. Returns the number of
    // rows the statement inserted, changed or deleted (so a conditional
    // UPDATE can serve as a compare-and-set).
    int Execute(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns the first column of the first row (null when
    // there is no row). For counts and single values.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The row id of the row the last INSERT of this connection added.
    qint64 lastInsertRowId() const;

    // A dynaset over a single-table SELECT (or a bare table name); each "?" of
    // the SELECT takes the next element of params, at opening and at Requery.
    std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrTable,
                                             const QVariantList& params = {});

    // Transactions. BeginTrans starts a write transaction at once (BEGIN
    // IMMEDIATE) and waits up to the busy timeout for other writers; nested
    // calls open savepoints. CommitTrans without BeginTrans fails with 3034.
    void BeginTrans();
    void CommitTrans();
    void Rollback(); // never throws
    bool inTransaction() const;

    // Names of the tables of the file, and the columns of one table (in table
    // order; empty when there is no such table).
    QStringList tableNames();
    QStringList fieldNames(const QString& table);

    // Upper-case names of the text columns (declared TEXT, CHAR, CLOB ... or
    // without a type) of one table, or of every table when table is "".
    // Kept until this connection changes the schema.
    QSet<QString> textColumnNames(const QString& table = {});

    // The search over every text field of a table (SearchIndex.h) through an
    // index the file keeps current by itself. hasSearchIndex: whether the
    // file holds it, as this build makes it. createSearchIndex builds it
    // (anew) for the rows already there in one write transaction, calling
    // progress(done, total) now and then; when that answers false the work
    // is rolled back and false returned. searchAnywhere finds the rows
    // holding every word of terms (3061 without a word of three characters
    // or more; the table is never read whole).
    bool hasSearchIndex(const SearchIndexLayout& layout);
    bool createSearchIndex(const SearchIndexLayout& layout,
                           const std::function<bool(qint64 done, qint64 total)>& progress = {});
    std::unique_ptr<SearchMatches> searchAnywhere(const SearchIndexLayout& layout,
                                                  const SearchTerms& terms);

    // How long a statement waits for another program's lock before it fails
    // with 3260 (default 5000 ms).
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeoutMs_; }

    // While a statement of this connection waits for another program's lock
    // it is marked as waiting in the presence lock file, so that a program
    // holding the file's write lock through a long run of batches can leave
    // it free between them while somebody waits, and only then. The busy
    // wait sets the mark; the statement's end clears it.
    void markWaiting(bool waiting) const;
    // Whether another connection, here or in another program, waits.
    bool othersWaiting() const;

    // The lock of a sync run, one program of the office at a time: taken
    // without waiting (false when another program holds it), held until
    // releaseSyncLock or the close.
    bool tryHoldSyncLock();
    void releaseSyncLock();

    // The most memory SQLite keeps pages of the file in, in KiB. The pages
    // of some 70,000 records fit the default; they stay while no other
    // program writes.
    static constexpr int DefaultPageCacheKiB = 12000;
    void setPageCacheKiB(int kib);

    const QString& path() const { return path_; }
    Mode mode() const { return mode_; }
    sqlite3* handle() const { return db_; }

    // The presence lock file of a database file: the same name with the
    // extension .LDB (.ldb when the extension is written in lower case).
    static QString lockFilePath(const QString& databasePath);

    // Throws the EngineError for the last failure of this connection.
    [[noreturn]] void throwLastError(int rc, const QString& context = {}) const;

private:
    friend class Recordset;

    Database(const QString& path, Mode mode);
    void openConnection(bool create);
    void closeConnection();
    void connect(); // opens db_ on path_ and configures it
    void configureConnection();
    void attach(Recordset* rs) { recordsets_.insert(rs); }
    void detach(Recordset* rs) { recordsets_.erase(rs); }

    QString path_;
    Mode mode_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    int syncLockFd_ = -1;
    int transactionDepth_ = 0;
    int busyTimeoutMs_ = 5000;
    mutable bool waitMarked_ = false;
    std::set<Recordset*> recordsets_;
    QHash<QString, QSet<QString>> textColumns_; // by upper-case table name, "" for all
    qint64 schemaVersion_ = -1;                 // of the file when textColumns_ was read

    // The statement in SQLite's form: Jet forms translated, text compares
    // ignoring case, text columns of new indexes folding case.
    QString prepareSql(const QString& sql);
};

} // namespace qb
