#pragma once

#include "engine/postgres/PgResult.h"
#include "engine/postgres/ServerLocation.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

struct pg_conn;

namespace qb {

// One connection to a PostgreSQL server (RAII over PGconn).
//
// Opening waits at most the connect timeout for the server (the URI's own
// connect_timeout, when it gives one, wins), and refuses a location holding a
// password. A program's connection (Use::Shared) holds the database's presence
// lock; a maintenance command's (Use::Exclusive) holds it alone; a plain one
// takes none (tools, administration).
//
// Statements take their values bound ($1, $2 ... each the next element of
// params); no value is ever put into the SQL text. A lost connection (the
// server restarted, the session ended, the network broke) makes the call that
// met it fail with 3043; the next call connects again and takes its lock
// again. Every failure throws EngineError (PgError.h).
class PgConnection {
public:
    enum class Use { Plain, Shared, Exclusive };

    // 3051 with one clear cause when the connection cannot be made (PgError.h);
    // 3045 when the lock of `use` is held by others in a way that excludes it.
    static std::unique_ptr<PgConnection> open(const QString& uri, Use use = Use::Shared,
                                              int connectTimeoutSeconds = 10);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement.
    PgResult exec(const QString& sql, const QVariantList& params = {});
    // The rows a statement inserted, changed or deleted.
    int execute(const QString& sql, const QVariantList& params = {});
    // The first column of the first row (null when there is no row).
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Transactions; nested calls open savepoints. commit() without begin()
    // fails with 3034; rollback() never throws. A lost connection ends every
    // open transaction.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }

    // How long a statement waits for another session's lock before failing
    // with 3260 (the program's busy wait; 5000 ms at opening), and how long
    // any statement may run at all (0: no limit, the opening's choice).
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeoutMs_; }
    void setStatementTimeout(int ms);

    Use use() const { return use_; }
    const ServerLocation& location() const { return location_; }
    // The server process of this session (it changes when it reconnects).
    int backendPid() const;

private:
    PgConnection(ServerLocation location, Use use, int timeoutSeconds, pg_conn* conn);
    // Connects again after a loss and restores the session's settings and lock.
    void ensureConnected();
    void applySettings();
    void takeLock();
    PgResult run(const QString& sql, const QVariantList& params);

    ServerLocation location_;
    Use use_;
    int timeoutSeconds_;
    pg_conn* conn_;
    bool lost_ = false;
    int depth_ = 0;
    int busyTimeoutMs_ = 5000;
    int statementTimeoutMs_ = 0;
};

} // namespace qb
