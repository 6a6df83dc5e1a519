/*
 * Hands out record numbers from the counters in the Header row, in one of two ways. allocate()
 * advances the row on each call and reads the result back, while allocateInBatch() reads the
 * counters once, counts on in memory and leaves the row alone until writeBatch(). Both build on
 * the same repair SQL. The two must not be mixed within a batch: until writeBatch() runs, the row
 * still holds the counters from before it, so allocate() would give out a number the batch already
 * used.
 */
#include "data/RecordNumberAllocator.h"

#include "engine/Database.h"

#include <limits>

namespace qb {

namespace {

// Counters that another tool or a damaged file left NULL, negative or behind
// the highest number in use are repaired from the table in the same
// statement, so the number handed out is always free and the count never
// goes below zero.
const char* const RepairedNext = "MAX(COALESCE(Next_Record_Number, 1), 1, "
                                 "(SELECT COALESCE(MAX(Record_Number), 0) + 1 FROM Records))";
const char* const RepairedCount = "CASE WHEN Record_Count IS NULL OR Record_Count < 0 "
                                  "THEN (SELECT COUNT(*) FROM Records) ELSE Record_Count END";

// Record_Count has to stay the last assignment, because the " + 1" for a counted record is simply
// appended to the end of the statement.
QString advanceSql(bool countRecord) {
    return QStringLiteral("UPDATE Header SET Next_Record_Number = %1 + 1, Record_Count = %2")
               .arg(QLatin1String(RepairedNext), QLatin1String(RepairedCount)) +
           (countRecord ? QStringLiteral(" + 1") : QString());
}

EngineError headerMissing() {
    return EngineError(err::General,
                       QStringLiteral("The Header row of the database is missing or doubled; "
                                      "no record number can be given out"));
}

EngineError numbersUsedUp() {
    return EngineError(err::General,
                       QStringLiteral("The record numbers of this database are used up"));
}

} // namespace

RecordNumberAllocator::RecordNumberAllocator(Database& db)
    : db_(db), advanceAndCount_(db, advanceSql(true)), advance_(db, advanceSql(false)),
      read_(db, QStringLiteral("SELECT Next_Record_Number FROM Header")),
      readRepaired_(db, QStringLiteral("SELECT %1, %2 FROM Header")
                            .arg(QLatin1String(RepairedNext), QLatin1String(RepairedCount))),
      write_(db, QStringLiteral("UPDATE Header SET Next_Record_Number = ?, Record_Count = ?")) {}

int RecordNumberAllocator::allocate(bool countRecord) {
    if (!db_.inTransaction())
        throw EngineError(err::NoTransaction,
                          QStringLiteral("Record numbers are handed out inside a transaction."));
    Statement& advance = countRecord ? advanceAndCount_ : advance_;
    advance.bind({});
    if (advance.run() != 1)
        throw headerMissing();
    // The row now holds the number after the one given out. With a stored counter of 7 and a
    // highest record of 9, the update takes 10 and writes 11; 11 is read here and 10 returned.
    read_.bind({});
    const qint64 next = read_.step() ? read_.int64(0) : 1;
    read_.reset();
    if (next - 1 > std::numeric_limits<qint32>::max())
        throw numbersUsedUp();
    return int(next - 1);
}

int RecordNumberAllocator::allocateInBatch(bool countRecord) {
    if (!db_.inTransaction())
        throw EngineError(err::NoTransaction,
                          QStringLiteral("Record numbers are handed out inside a transaction."));
    // Zero can mark "no run begun" because the repaired counter is at least 1.
    if (batchNext_ == 0) {
        readRepaired_.bind({});
        const bool found = readRepaired_.step();
        const qint64 next = found ? readRepaired_.int64(0) : 0;
        const qint64 count = found ? readRepaired_.int64(1) : 0;
        // Both values are fetched before this second step, which only finds out whether another
        // Header row exists.
        const bool doubled = found && readRepaired_.step();
        readRepaired_.reset();
        if (!found || doubled)
            throw headerMissing();
        batchNext_ = next;
        batchCount_ = count;
    }
    // Checked before either counter moves, so a refused number is not counted as a record.
    if (batchNext_ > std::numeric_limits<qint32>::max())
        throw numbersUsedUp();
    if (countRecord)
        ++batchCount_;
    return int(batchNext_++);
}

void RecordNumberAllocator::writeBatch() {
    if (batchNext_ == 0)
        return;
    write_.bind({batchNext_, batchCount_});
    const int changed = write_.run();
    // Cleared before the check, so the run is over even when the Header turns out wrong.
    batchNext_ = 0;
    if (changed != 1)
        throw headerMissing();
}

} // namespace qb
