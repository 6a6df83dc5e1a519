#pragma once

#include <QString>

namespace qb::lockfile {

// The presence lock is an open file description lock on the file's first
// byte; a program waiting for the database's own locks marks that with a
// shared lock on the second byte while it waits. (Earlier versions locked the
// whole file; to one of them every program seems to wait.)

// Opens the presence lock file (creating it when missing) and takes the
// presence lock: shared, or exclusive. Returns the
// descriptor, which holds the lock until release. Throws EngineError 3045 when
// another program holds a lock that conflicts, 3051 when the file cannot be
// opened or created. The lock file is never the database file itself, so
// closing it never touches SQLite's locks on the database.
int acquire(const QString& lockPath, bool exclusive);

// Turns the shared lock of fd into an exclusive one when nobody else holds a
// lock on the file (false, unchanged, otherwise); and back.
bool tryExclusive(int fd);
void backToShared(int fd);

// Sets or clears this description's mark that it waits (-1 is ignored).
void markWaiting(int fd, bool waiting);
// Whether another program (or another description in this one) marks that
// it waits.
bool othersWaiting(int fd);

// The office-wide lock of a sync run: an exclusive lock on the third byte,
// through a description of its own, taken without waiting. Returns its
// descriptor, or -1 when another program (or another description in this
// one) holds it. Throws as acquire when the file cannot be opened.
int tryHoldSyncByte(const QString& lockPath);

// Releases the lock and closes the descriptor (-1 is ignored).
void release(int fd);

} // namespace qb::lockfile
