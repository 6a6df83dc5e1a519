/*
 * Keeps the record count in the Header row in step with the rows of Records. Reading and both
 * update statements share one test of the stored count, and count the rows inside the same SQL
 * when it fails. The update statements are only text: the caller runs them after its change to
 * Records, because the fallback count has to see that change.
 */
#include "data/HeaderCounters.h"

#include "engine/Database.h"
#include "engine/WriteTransaction.h"

namespace qb {

namespace {

// True for a stored count that can be used: a number above 0.
const QString Usable =
    QStringLiteral("typeof(Record_Count) IN ('integer', 'real') AND Record_Count > 0");

const QString CountedSql = QStringLiteral("SELECT CASE WHEN ") + Usable +
                           QStringLiteral(" THEN CAST(Record_Count AS INTEGER) "
                                          "ELSE (SELECT COUNT(*) FROM Records) END FROM Header");

} // namespace

int readRecordCount(Database& db) {
    return db.scalar(CountedSql).toInt();
}

bool repairRecordCount(Database& db) {
    const auto storedAndRows = [&db] {
        const QVariant stored = db.scalar(QStringLiteral("SELECT Record_Count FROM Header"));
        const qint64 rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toLongLong();
        return std::pair(stored, rows);
    };
    // NULL converts to 0, so without the type test it would pass as right for an empty table.
    const auto right = [](const QVariant& stored, qint64 rows) {
        return (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int) &&
               stored.toLongLong() == rows;
    };
    auto [stored, rows] = storedAndRows();
    if (right(stored, rows))
        return false;
    try {
        // Counted again under the write lock: another program may have added
        // or deleted a record since.
        WriteTransaction transaction(db);
        std::tie(stored, rows) = storedAndRows();
        if (right(stored, rows))
            return false;
        db.Execute(QStringLiteral("UPDATE Header SET Record_Count = ?"), {rows});
        transaction.commit();
        return true;
    } catch (const EngineError& e) {
        if (e.number() == err::RecordLocked || e.number() == err::FileInUse)
            return false;
        throw;
    }
}

QString recordDeletedSql() {
    // The fallback subtracts nothing, as the deleted row is already gone: 5 becomes 4, and NULL
    // with 4 rows left also becomes 4.
    return QStringLiteral("UPDATE Header SET Record_Count = CASE WHEN ") + Usable +
           QStringLiteral(" THEN CAST(Record_Count AS INTEGER) - 1 "
                          "ELSE (SELECT COUNT(*) FROM Records) END");
}

QString recordRestoredSql() {
    // With 8 bound, a next number of 5 or NULL becomes 8 and 12 stays; without COALESCE, MAX would
    // give NULL.
    return QStringLiteral("UPDATE Header SET Record_Count = CASE WHEN ") + Usable +
           QStringLiteral(" THEN CAST(Record_Count AS INTEGER) + 1 "
                          "ELSE (SELECT COUNT(*) FROM Records) END, "
                          "Next_Record_Number = MAX(COALESCE(Next_Record_Number, 1), ?)");
}

} // namespace qb
