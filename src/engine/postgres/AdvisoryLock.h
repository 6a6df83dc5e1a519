#pragma once

#include <QString>

namespace qb {

class PgConnection;

// The advisory locks of a database on a PostgreSQL server, session-level
// (they end with the connection, also when a program dies): every running
// program holds the presence lock shared; the maintenance commands hold it
// exclusively, which is refused while any other program is present, and
// refuses them in turn. The key is the program's own number with the
// database's oid, so two databases of one server never meet.
namespace advisory {

enum class Hold { Shared, Exclusive };

// Takes the lock without waiting; false when another session holds it in a
// way that excludes `hold`.
bool tryTake(PgConnection& conn, Hold hold);
// Gives it back (no effect when not held).
void release(PgConnection& conn, Hold hold);
// The write lock of the database, until the transaction ends: one program's
// write transaction at a time, as on a database file, so that what a
// transaction read of the counters is still so when it writes them. Waits
// the session's busy wait (3260 then).
void takeWriteLock(PgConnection& conn);

// The lock of a sync run, one program at a time: taken without waiting
// (false when another session holds it), held until released or the
// session ends.
bool tryTakeSyncLock(PgConnection& conn);
void releaseSyncLock(PgConnection& conn);

// The roles of the other sessions holding the lock, "alice, bob".
QString otherHolders(PgConnection& conn);

} // namespace advisory

} // namespace qb
