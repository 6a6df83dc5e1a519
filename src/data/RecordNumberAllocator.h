#pragma once

#include "data/engine/Statement.h"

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

private:
    Database& db_;
    Statement advanceAndCount_;
    Statement advance_;
    Statement read_;
};

} // namespace qb
