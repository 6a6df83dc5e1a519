#include "data/RecordsTable.h"

#include "data/Card.h"
#include "data/HeaderCounters.h"
#include "data/RecordStoredAs.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TrimBlanks.h"

namespace qb {

namespace {

QString insertSql() {
    QStringList marks;
    for (int i = 0; i < CardFieldCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Records (Record_Number, ") + cardColumns() +
           QStringLiteral(", Locked_Flag) VALUES (?, ") + marks.join(QStringLiteral(", ")) +
           QStringLiteral(", '')");
}

} // namespace

QString RecordsTable::unclaimed() {
    return QStringLiteral("(Locked_Flag IS NULL OR TRIM(Locked_Flag) = '')");
}

QString RecordsTable::unclaimedOrHeldBy() {
    return QStringLiteral("(Locked_Flag IS NULL OR TRIM(Locked_Flag) = '' OR "
                          "TRIM(Locked_Flag) = ?)");
}

RecordsTable::RecordsTable(Database& db) : db_(db) {}

RecordNumberAllocator& RecordsTable::numbers() {
    if (!numbers_)
        numbers_.emplace(db_);
    return *numbers_;
}

int RecordsTable::allocateNumber(bool countRecord) {
    return numbers().allocate(countRecord);
}

int RecordsTable::insertNew(const QVariantList& values) {
    if (!insert_)
        insert_.emplace(db_, insertSql());
    QVariantList row;
    row.reserve(values.size() + 1);
    row << numbers().allocateInBatch(true) << values;
    for (int attempt = 1;; ++attempt) {
        try {
            insert_->bind(row);
            insert_->run();
            break;
        } catch (const EngineError& e) {
            if (e.number() != err::DuplicateKey || attempt > NumberRetries)
                throw;
            row[0] = numbers().allocateInBatch(false);
        }
    }
    lastNumber_ = row[0].toInt();
    lastValues_ = values;
    return lastNumber_;
}

void RecordsTable::commitNew(const std::function<void()>& commit) {
    numbers().writeBatch();
    try {
        commit();
    } catch (const EngineError&) {
        if (lastNumber_ == 0 || !recordStoredAs(db_, lastNumber_, lastValues_))
            throw;
    }
    lastNumber_ = 0;
    lastValues_.clear();
}

void RecordsTable::dropNew() {
    numbers().dropBatch();
    lastNumber_ = 0;
    lastValues_.clear();
}

std::optional<QString> RecordsTable::holder(int number) {
    const QVariant flag = db_.scalar(
        QStringLiteral("SELECT COALESCE(Locked_Flag, '') FROM Records WHERE Record_Number = ?"),
        {number});
    if (flag.isNull())
        return std::nullopt;
    return trimBlanks(flag.toString());
}

bool RecordsTable::claim(int number, const QString& user) {
    return db_.Execute(QStringLiteral("UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ? "
                                      "AND ") +
                           unclaimedOrHeldBy(),
                       {user, number, user}) > 0;
}

void RecordsTable::release(int number, const QString& user) {
    db_.Execute(QStringLiteral("UPDATE Records SET Locked_Flag = '' WHERE Record_Number = ? AND "
                               "TRIM(Locked_Flag) = ?"),
                {number, user});
}

bool RecordsTable::updateAndRelease(int number, const QStringList& columns,
                                    const QVariantList& values, const QString& user) {
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    assignments << QStringLiteral("Locked_Flag = ''");
    return db_.Execute(QStringLiteral("UPDATE Records SET ") +
                           assignments.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE Record_Number = ? AND ") + unclaimedOrHeldBy(),
                       QVariantList(values) << number << user) == 1;
}

Statement RecordsTable::unclaimedRowUpdate(const QString& assignments) {
    return Statement(db_, QStringLiteral("UPDATE Records SET ") + assignments +
                              QStringLiteral(" WHERE rowid = ? AND Record_Number = ? AND ") +
                              unclaimed());
}

bool RecordsTable::clearClaim(int number) {
    return db_.Execute(
               QStringLiteral("UPDATE Records SET Locked_Flag = '' WHERE Record_Number = ?"),
               {number}) > 0;
}

void RecordsTable::remove(int number) {
    db_.Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = ?"), {number});
    db_.Execute(recordDeletedSql());
}

} // namespace qb
