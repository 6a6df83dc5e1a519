#include "data/RecordNumberAllocator.h"

#include "data/engine/Database.h"

#include <limits>

namespace qb {

namespace {

// Counters that another tool or a damaged file left NULL, negative or behind
// the highest number in use are repaired from the table in the same
// statement, so the number handed out is always free and the count never
// goes below zero.
QString advanceSql(bool countRecord) {
    return QStringLiteral("UPDATE Header SET Next_Record_Number = "
                          "MAX(COALESCE(Next_Record_Number, 1), 1, "
                          "(SELECT COALESCE(MAX(Record_Number), 0) + 1 FROM Records)) + 1, "
                          "Record_Count = CASE WHEN Record_Count IS NULL OR Record_Count < 0 "
                          "THEN (SELECT COUNT(*) FROM Records) ELSE Record_Count END") +
           (countRecord ? QStringLiteral(" + 1") : QString());
}

} // namespace

RecordNumberAllocator::RecordNumberAllocator(Database& db)
    : db_(db), advanceAndCount_(db, advanceSql(true)), advance_(db, advanceSql(false)),
      read_(db, QStringLiteral("SELECT Next_Record_Number FROM Header")) {}

int RecordNumberAllocator::allocate(bool countRecord) {
    if (!db_.inTransaction())
        throw EngineError(err::NoTransaction,
                          QStringLiteral("Record numbers are handed out inside a transaction."));
    Statement& advance = countRecord ? advanceAndCount_ : advance_;
    advance.bind({});
    if (advance.run() != 1)
        throw EngineError(err::General,
                          QStringLiteral("The Header row of the database is missing or doubled; "
                                         "no record number can be given out"));
    read_.bind({});
    const qint64 next = read_.step() ? read_.int64(0) : 1;
    read_.reset();
    if (next - 1 > std::numeric_limits<qint32>::max())
        throw EngineError(err::General,
                          QStringLiteral("The record numbers of this database are used up"));
    return int(next - 1);
}

} // namespace qb
