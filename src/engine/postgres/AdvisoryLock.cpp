#include "engine/postgres/AdvisoryLock.h"

#include "engine/postgres/PgConnection.h"

namespace qb::advisory {

namespace {

// "QBOX": the first half of the key of every lock the program takes.
constexpr qint64 ProgramKey = 0x51424F58;
// "QBOW": the first half of the key of the write lock.
constexpr qint64 WriteKey = 0x51424F57;
// "QBOS": the first half of the key of the sync lock.
constexpr qint64 SyncKey = 0x51424F53;

// The second half: the database's oid as the signed 32-bit number the
// two-key form of the lock functions takes.
qint64 databaseKey(PgConnection& conn) {
    const qint64 oid =
        conn.scalar(
                QStringLiteral("SELECT oid FROM pg_database WHERE datname = current_database()"))
            .toLongLong();
    return qint64(qint32(quint32(oid)));
}

} // namespace

bool tryTake(PgConnection& conn, Hold hold) {
    const QString sql = hold == Hold::Shared
                            ? QStringLiteral("SELECT pg_try_advisory_lock_shared($1::int, $2::int)")
                            : QStringLiteral("SELECT pg_try_advisory_lock($1::int, $2::int)");
    return conn.scalar(sql, {ProgramKey, databaseKey(conn)}).toBool();
}

void release(PgConnection& conn, Hold hold) {
    const QString sql = hold == Hold::Shared
                            ? QStringLiteral("SELECT pg_advisory_unlock_shared($1::int, $2::int)")
                            : QStringLiteral("SELECT pg_advisory_unlock($1::int, $2::int)");
    conn.scalar(sql, {ProgramKey, databaseKey(conn)});
}

void takeWriteLock(PgConnection& conn) {
    conn.scalar(QStringLiteral("SELECT pg_advisory_xact_lock($1::int, $2::int)"),
                {WriteKey, databaseKey(conn)});
}

bool tryTakeSyncLock(PgConnection& conn) {
    return conn
        .scalar(QStringLiteral("SELECT pg_try_advisory_lock($1::int, $2::int)"),
                {SyncKey, databaseKey(conn)})
        .toBool();
}

void releaseSyncLock(PgConnection& conn) {
    conn.scalar(QStringLiteral("SELECT pg_advisory_unlock($1::int, $2::int)"),
                {SyncKey, databaseKey(conn)});
}

QString otherHolders(PgConnection& conn) {
    return conn
        .scalar(QStringLiteral(
                    "SELECT string_agg(DISTINCT a.usename::text, ', ') FROM pg_locks l "
                    "JOIN pg_stat_activity a ON a.pid = l.pid "
                    "WHERE l.locktype = 'advisory' AND l.granted AND l.classid = $1::int::oid "
                    "AND l.objid = $2::int::oid AND l.objsubid = 2 AND l.pid <> pg_backend_pid() "
                    "AND l.database = (SELECT oid FROM pg_database "
                    "WHERE datname = current_database())"),
                {ProgramKey, databaseKey(conn)})
        .toString();
}

} // namespace qb::advisory
