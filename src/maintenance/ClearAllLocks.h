#pragma once

namespace qb {

class RecordOperations;

// "&Ok" of the Clear Quillbox Lock(s) dialog: empties Locked_Flag in every
// record of the main recordset that has one, committing after every 100
// records and at the end. A record whose write fails keeps its lock and the
// walk goes on; a failure of the transaction itself is reported
// ("Clear_Locks") and what was committed stays. Ends by reading the set afresh
// and finding the shown record again (RequeryAndRefind). Returns the number of
// records cleared.
int ClearAllLocks(RecordOperations& ops);

} // namespace qb
