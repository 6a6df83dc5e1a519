#pragma once

namespace qb {

class Database;

// After a bulk run (import, enhancement) commits a batch. Without a pause
// the run would take the file's write lock again at once, and other users'
// claims and saves, which wait for it polling every few milliseconds, would
// wait until the run ends. So while another program (or connection) is
// marked as waiting (Database::othersWaiting) the lock is left free, until
// the waiter has taken its turn or its next poll is surely past; when nobody
// waits, the run goes on at once.
void handOverWriteLock(const Database& db);

} // namespace qb
