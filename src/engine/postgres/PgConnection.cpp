/*
 * Keeps one libpq session and sends it statements with their values bound. exec() is the public
 * way in, with execute(), scalar() and the transaction calls built on it: ensureConnected() first
 * restores a session known to be lost, then run() converts the values and turns failures into
 * EngineError. lost_ and depth_ carry the state between calls: when run() meets a broken
 * connection it sets lost_ and puts depth_ to 0, and the next exec() connects again, applies the
 * stored timeouts and takes the lock before its own statement.
 */
#include "engine/postgres/PgConnection.h"

#include "engine/postgres/AdvisoryLock.h"
#include "engine/postgres/PgError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <libpq-fe.h>
#include <vector>

namespace qb {

namespace {

// One bound value in libpq's form: its text (or bytes), type and format.
struct Parameter {
    QByteArray data;
    Oid type = 0; // 0: the server infers it from where it stands
    bool null = false;
    bool binary = false;
};

// Chooses the wire form by the variant's own type, so a number held as a string goes down the
// default path as text. An invalid or null variant becomes SQL NULL with its type left to the
// server.
Parameter parameter(const QVariant& v) {
    Parameter p;
    if (!v.isValid() || v.isNull()) {
        p.null = true;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        p.data = v.toBool() ? "t" : "f";
        p.type = 16;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        p.data = QByteArray::number(v.toLongLong());
        p.type = 20;
        break;
    // These have a case of their own because toLongLong() cannot hold the upper half of the
    // unsigned 64-bit range, for instance 18446744073709551615.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        p.data = QByteArray::number(v.toULongLong());
        p.type = 1700;
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        // 17 significant digits bring any double back unchanged. A float is widened first, so 0.1f
        // is sent as 0.10000000149011612.
        p.data = QByteArray::number(v.toDouble(), 'g', 17);
        p.type = 701;
        break;
    case QMetaType::QByteArray:
        p.data = v.toByteArray();
        p.type = 17;
        p.binary = true;
        break;
    case QMetaType::QDate:
        p.data = v.toDate().toString(Qt::ISODate).toLatin1();
        p.type = 1082;
        break;
    case QMetaType::QTime:
        p.data = v.toTime().toString(Qt::ISODateWithMs).toLatin1();
        p.type = 1083;
        break;
    case QMetaType::QDateTime:
        // The clock reading goes out as it stands, to the millisecond; the value's time zone or
        // offset is not sent.
        p.data = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        p.type = 1114;
        break;
    default:
        p.data = v.toString().toUtf8();
        break;
    }
    return p;
}

// The keywords every connection of the program starts from; the URI's own
// values (given after them) win.
pg_conn* connect(const QString& uri, int timeoutSeconds) {
    const QByteArray timeout = QByteArray::number(timeoutSeconds);
    const QByteArray dbname = uri.toUtf8();
    // With these keepalives a silent peer is given up after about 60 seconds: 30 idle, then 3
    // probes 10 seconds apart. Keywords and values pair up by position, so an entry added to one
    // array needs its partner in the other.
    const char* keywords[] = {"connect_timeout",  "fallback_application_name",
                              "client_encoding",  "keepalives",
                              "keepalives_idle",  "keepalives_interval",
                              "keepalives_count", "options",
                              "dbname",           nullptr};
    // The server's notices (an index dropped that was not there ...) are
    // no business of the program's users: only warnings and errors come.
    const char* values[] = {timeout.constData(),
                            "quillbox",
                            "UTF8",
                            "1",
                            "30",
                            "10",
                            "3",
                            "-c client_min_messages=warning",
                            dbname.constData(),
                            nullptr};
    // The last argument makes libpq read dbname as a whole connection URI. Later entries replace
    // earlier ones, so dbname has to stay last: with connect_timeout=5 in the URI, 5 is used and
    // not the 10 passed in.
    return PQconnectdbParams(keywords, values, 1);
}

} // namespace

std::unique_ptr<PgConnection> PgConnection::open(const QString& uri, Use use,
                                                 int connectTimeoutSeconds) {
    ServerLocation location = ServerLocation::parse(uri);
    // libpq takes 0 or a negative timeout as waiting without end, so a caller's 0 becomes 2 here.
    const int timeout = std::max(2, connectTimeoutSeconds);
    pg_conn* conn = connect(location.uri(), timeout);
    if (!conn)
        throw EngineError(err::OutOfMemory, QStringLiteral("Out of memory"));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString given = location.value(QStringLiteral("connect_timeout"));
        // The error is built before PQfinish(), because the message, host, port, user and database
        // strings belong to conn. It names the URI's own timeout where one was given, since that
        // is the one that applied.
        const EngineError e =
            openError(QString::fromUtf8(PQerrorMessage(conn)), QString::fromUtf8(PQhost(conn)),
                      QString::fromUtf8(PQport(conn)), QString::fromUtf8(PQuser(conn)),
                      QString::fromUtf8(PQdb(conn)), given.isEmpty() ? timeout : given.toInt());
        PQfinish(conn);
        throw e;
    }
    // From here the object owns conn, so a throw from applySettings() or takeLock() closes the
    // connection on its way out.
    std::unique_ptr<PgConnection> c(new PgConnection(std::move(location), use, timeout, conn));
    c->applySettings();
    c->takeLock();
    return c;
}

PgConnection::PgConnection(ServerLocation location, Use use, int timeoutSeconds, pg_conn* conn)
    : location_(std::move(location)), use_(use), timeoutSeconds_(timeoutSeconds), conn_(conn) {}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

int PgConnection::backendPid() const {
    return PQbackendPID(conn_);
}

void PgConnection::applySettings() {
    // The false makes each setting last for the session and not just the transaction. A new
    // session starts without them, so the values are kept in the members and sent again after each
    // reconnect.
    run(QStringLiteral("SELECT set_config('lock_timeout', $1, false), "
                       "set_config('statement_timeout', $2, false)"),
        {QString::number(busyTimeoutMs_), QString::number(statementTimeoutMs_)});
}

void PgConnection::takeLock() {
    if (use_ == Use::Plain)
        return;
    const auto hold = use_ == Use::Shared ? advisory::Hold::Shared : advisory::Hold::Exclusive;
    if (advisory::tryTake(*this, hold))
        return;
    // Asked after the refusal, so the holder may have left meanwhile; the message then leaves out
    // the "by" part.
    const QString who = advisory::otherHolders(*this);
    const QString by = who.isEmpty() ? QString() : QStringLiteral(" by ") + who;
    if (use_ == Use::Shared)
        throw EngineError(err::FileInUse, QStringLiteral("The database ") + location_.database() +
                                              QStringLiteral(" is reserved") + by +
                                              QStringLiteral(" for maintenance."));
    throw EngineError(err::FileInUse, QStringLiteral("The database ") + location_.database() +
                                          QStringLiteral(" is in use") + by +
                                          QStringLiteral("; it can be reserved only when "
                                                         "nobody else has it open."));
}

void PgConnection::ensureConnected() {
    if (!lost_)
        return;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const EngineError e =
            openError(QString::fromUtf8(PQerrorMessage(conn_)), QString::fromUtf8(PQhost(conn_)),
                      QString::fromUtf8(PQport(conn_)), QString::fromUtf8(PQuser(conn_)),
                      QString::fromUtf8(PQdb(conn_)), timeoutSeconds_);
        // lost_ is still true here, so the next call tries to connect again.
        throw EngineError(err::DiskOrNetwork,
                          QStringLiteral("The connection to the database server was lost and "
                                         "cannot be made again: ") +
                              e.description());
    }
    // Cleared before the lock is taken: takeLock() hands this object to the advisory functions,
    // whose statements come back through exec(), and a lost_ still set would send them into
    // ensureConnected() again.
    lost_ = false;
    try {
        applySettings();
        takeLock();
    } catch (const EngineError&) {
        // Without its lock the session may not work: the next call tries
        // again from the start.
        lost_ = true;
        throw;
    }
}

PgResult PgConnection::run(const QString& sql, const QVariantList& params) {
    // Owns the bytes that the pointers in values refer to, so it must stay unchanged until
    // PQexecParams() returns.
    std::vector<Parameter> bound;
    bound.reserve(size_t(params.size()));
    for (const QVariant& v : params)
        bound.push_back(parameter(v));
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Parameter& p : bound) {
        types.push_back(p.type);
        // A null pointer is what libpq reads as NULL; an empty value keeps a valid pointer and
        // arrives as an empty string.
        values.push_back(p.null ? nullptr : p.data.constData());
        lengths.push_back(int(p.data.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    // libpq uses the lengths for binary values and ignores them for text. The closing 0 asks for
    // results in text form.
    pg_result* raw = PQexecParams(conn_, sql.toUtf8().constData(), int(bound.size()), types.data(),
                                  values.data(), lengths.data(), formats.data(), 0);
    PgResult result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return result;
    const EngineError e = statementError(conn_, raw);
    // The failed statement is not repeated here, so the caller decides what to do again. With
    // depth_ at 0, inTransaction() turns false and cleanup code sends no rollback to a session
    // that is gone.
    if (PQstatus(conn_) == CONNECTION_BAD || e.number() == err::DiskOrNetwork) {
        // The session and its transaction are gone; the next call connects again.
        lost_ = true;
        depth_ = 0;
        throw EngineError(err::DiskOrNetwork,
                          e.description() +
                              QStringLiteral(" - the next action connects to the server again"));
    }
    throw e;
    return result;
}

PgResult PgConnection::exec(const QString& sql, const QVariantList& params) {
    ensureConnected();
    return run(sql, params);
}

int PgConnection::execute(const QString& sql, const QVariantList& params) {
    return exec(sql, params).affectedRows();
}

QVariant PgConnection::scalar(const QString& sql, const QVariantList& params) {
    const PgResult r = exec(sql, params);
    return r.rowCount() > 0 && r.columnCount() > 0 ? r.value(0, 0) : QVariant();
}

void PgConnection::begin() {
    // Three nested calls send BEGIN, SAVEPOINT qb_1 and SAVEPOINT qb_2. depth_ grows after the
    // statement succeeds, so a failed begin() needs no rollback().
    if (depth_ == 0)
        exec(QStringLiteral("BEGIN"));
    else
        exec(QStringLiteral("SAVEPOINT qb_") + QString::number(depth_));
    ++depth_;
}

void PgConnection::commit() {
    if (depth_ == 0)
        throw EngineError(err::NoTransaction, QStringLiteral("Commit without a transaction"));
    // Uses the number begin() gave the level: at depth 3 it releases qb_2. If the statement
    // throws, depth_ is not lowered here and a rollback() can still follow.
    if (depth_ == 1)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT qb_") + QString::number(depth_ - 1));
    --depth_;
}

void PgConnection::rollback() {
    if (depth_ == 0)
        return;
    // Lowered before anything is sent, so the level counts as closed even when the statement
    // fails.
    --depth_;
    try {
        if (depth_ == 0) {
            exec(QStringLiteral("ROLLBACK"));
        } else {
            // Rolling back to a savepoint leaves the savepoint itself standing, hence the release.
            // From depth 2 both statements name qb_1.
            const QString name = QStringLiteral("qb_") + QString::number(depth_);
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        }
    } catch (const EngineError&) {
        // A lost connection took the transaction with it.
    }
}

void PgConnection::setBusyTimeout(int ms) {
    // Stored before it is sent, so that a reconnect inside exec() already applies the new value.
    busyTimeoutMs_ = std::max(0, ms);
    exec(QStringLiteral("SELECT set_config('lock_timeout', $1, false)"),
         {QString::number(busyTimeoutMs_)});
}

void PgConnection::setStatementTimeout(int ms) {
    // A negative value becomes 0, which the server takes as no limit.
    statementTimeoutMs_ = std::max(0, ms);
    exec(QStringLiteral("SELECT set_config('statement_timeout', $1, false)"),
         {QString::number(statementTimeoutMs_)});
}

} // namespace qb
