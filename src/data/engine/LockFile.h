#pragma once

#include <QString>

namespace qb::lockfile {

// Opens the presence lock file (creating it when missing) and takes an open
// file description lock on all of it: shared, or exclusive. Returns the
// descriptor, which holds the lock until release. Throws EngineError 3045 when
// another program holds a lock that conflicts, 3051 when the file cannot be
// opened or created. The lock file is never the database file itself, so
// closing it never touches SQLite's locks on the database.
int acquire(const QString& lockPath, bool exclusive);

// Turns the shared lock of fd into an exclusive one when nobody else holds a
// lock on the file (false, unchanged, otherwise); and back.
bool tryExclusive(int fd);
void backToShared(int fd);

// Releases the lock and closes the descriptor (-1 is ignored).
void release(int fd);

} // namespace qb::lockfile
