#pragma once

#include "engine/Statement.h"

namespace qb {

class Database;

// Hands out record numbers from the one Header row, in the file: the number
// is the row's Next_Record_Number, which advances by one; a number for a new
// record also raises Record_Count by one, a retry after a number turned out
// to be taken does not. The caller holds the write transaction, so no other
// program can take the same number. The statements are prepared once, so a
// bulk run can number many records cheaply. Throws EngineError.
class RecordNumberAllocator {
public:
    explicit RecordNumberAllocator(Database& db);
    int allocate(bool countRecord);

    // The same for a run of records stored in one write transaction, with
    // the Header written once: the first number of the run is read from the
    // Header (repaired as above), the next ones are counted here, and
    // writeBatch() writes both counters before the transaction commits.
    // dropBatch() forgets a run whose transaction was rolled back.
    int allocateInBatch(bool countRecord);
    void writeBatch();
    void dropBatch() { batchNext_ = 0; }

private:
    Database& db_;
    Statement advanceAndCount_;
    Statement advance_;
    Statement read_;
    Statement readRepaired_;
    Statement write_;
    qint64 batchNext_ = 0; // 0: no run begun
    qint64 batchCount_ = 0;
};

} // namespace qb
