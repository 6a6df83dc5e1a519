#include "data/RecordNumberAllocator.h"

#include "data/engine/Database.h"

namespace qb {

RecordNumberAllocator::RecordNumberAllocator(Database& db)
    : db_(db), advanceAndCount_(
                   db, QStringLiteral("UPDATE Header SET Next_Record_Number = "
                                      "Next_Record_Number + 1, Record_Count = Record_Count + 1")),
      advance_(db, QStringLiteral("UPDATE Header SET Next_Record_Number = Next_Record_Number + 1")),
      read_(db, QStringLiteral("SELECT Next_Record_Number FROM Header")) {}

int RecordNumberAllocator::allocate(bool countRecord) {
    if (!db_.inTransaction())
        throw EngineError(err::NoTransaction,
                          QStringLiteral("Record numbers are handed out inside a transaction."));
    Statement& advance = countRecord ? advanceAndCount_ : advance_;
    advance.bind({});
    advance.run();
    read_.bind({});
    const int next = read_.step() ? int(read_.int64(0)) : 1;
    read_.reset();
    return next - 1;
}

} // namespace qb
