/*
 * Carries out every write to a row of Records as SQL on the caller's open transaction. New rows go
 * through insertNew, which takes numbers from a shared allocator and remembers the last row, then
 * commitNew, which writes the counters and commits; after a rollback dropNew clears that state
 * instead. Existing rows are guarded by Locked_Flag: claim, updateAndRelease and the prepared bulk
 * update put the claim condition in their WHERE clause, so the check and the write are one
 * statement. Deleting moves a row to Records_Trash, and restoring moves it back.
 */
#include "data/RecordsTable.h"

#include "data/Card.h"
#include "data/ContactReader.h"
#include "data/HeaderCounters.h"
#include "data/RecordHistory.h"
#include "data/RecordStoredAs.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TrimBlanks.h"

namespace qb {

namespace {

// The number and each card column get a placeholder, while Locked_Flag is the literal '', so a new
// row starts unclaimed and callers bind CardFieldCount + 1 values, number first.
QString insertSql() {
    QStringList marks;
    for (int i = 0; i < CardFieldCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Records (Record_Number, ") + cardColumns() +
           QStringLiteral(", Locked_Flag) VALUES (?, ") + marks.join(QStringLiteral(", ")) +
           QStringLiteral(", '')");
}

} // namespace

// NULL, an empty string and spaces alone all count as free, so a flag stored in any of these forms
// doesn't block a claim.
QString RecordsTable::unclaimed() {
    return QStringLiteral("(Locked_Flag IS NULL OR TRIM(Locked_Flag) = '')");
}

// The user is the last placeholder here, and callers append this condition at the end of their
// SQL, so they must bind the user last.
QString RecordsTable::unclaimedOrHeldBy() {
    return QStringLiteral("(Locked_Flag IS NULL OR TRIM(Locked_Flag) = '' OR "
                          "TRIM(Locked_Flag) = ?)");
}

RecordsTable::RecordsTable(Database& db) : db_(db) {}

// Created on first use and then kept, because the numbers handed out by insertNew stay pending in
// this one object until commitNew or dropNew.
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
    // The number sits at index 0, so a retry replaces that entry alone and binds the same card
    // values again.
    row << numbers().allocateInBatch(true) << values;
    for (int attempt = 1;; ++attempt) {
        try {
            insert_->bind(row);
            insert_->run();
            break;
        } catch (const EngineError& e) {
            // With NumberRetries at 100, attempts 1 to 100 may each move on to another number; a
            // duplicate on attempt 101 is thrown, as is any other error at once.
            if (e.number() != err::DuplicateKey || attempt > NumberRetries)
                throw;
            // Passes false because the first call already counted this record; a retry needs only
            // another number.
            row[0] = numbers().allocateInBatch(false);
        }
    }
    lastNumber_ = row[0].toInt();
    lastValues_ = values;
    return lastNumber_;
}

void RecordsTable::commitNew(const std::function<void()>& commit) {
    // Must come before the commit, so that the counters land in the same transaction as the rows.
    numbers().writeBatch();
    try {
        commit();
    } catch (const EngineError&) {
        // One row is enough to ask about, since a transaction reaches the file whole or not at
        // all. A last number of 0 means no row was added, so there is nothing to look up and the
        // error goes on.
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
    // COALESCE turns a NULL flag into '', so a null result can only mean that no row matched.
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
    // Always added, so the statement stays valid when `columns` is empty and the save merely ends
    // the claim. For columns A and B the bindings run A, B, number, user.
    assignments << QStringLiteral("Locked_Flag = ''");
    return db_.Execute(QStringLiteral("UPDATE Records SET ") +
                           assignments.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE Record_Number = ? AND ") + unclaimedOrHeldBy(),
                       QVariantList(values) << number << user) == 1;
}

// Rowid and record number must both match, so a rowid that has passed to a different record
// updates nothing.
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

qint64 RecordsTable::remove(int number, const QString& user, const QDateTime& when) {
    trash::ensure(db_);
    const QString columns = QStringLiteral("Record_Number, ") + cardColumns();
    db_.Execute(QStringLiteral("INSERT INTO Records_Trash (") + columns +
                    QStringLiteral(", Deleted_By, Deleted_At) SELECT ") + columns +
                    QStringLiteral(", ?, ? FROM Records WHERE Record_Number = ?"),
                {user, trash::timestamp(when), number});
    // Read straight after the copy, before another insert on this connection can replace the
    // value.
    const qint64 trashed = db_.lastInsertRowId();
    db_.Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = ?"), {number});
    db_.Execute(recordDeletedSql());
    return trashed;
}

void RecordsTable::noteChange(int number, const QString& user, const QDateTime& when) {
    // A file of an earlier build gets the log when a program opens it alone;
    // a save never changes the tables.
    if (!changes::exists(db_))
        return;
    // Keeps one row per record: a second save of record 7 overwrites the name and time of the
    // first.
    db_.Execute(QStringLiteral("INSERT INTO Records_Changes (Record_Number, Changed_By, "
                               "Changed_At) VALUES (?, ?, ?) ON CONFLICT (Record_Number) DO "
                               "UPDATE SET Changed_By = excluded.Changed_By, Changed_At = "
                               "excluded.Changed_At"),
                {number, user, trash::timestamp(when)});
}

std::optional<Contact> RecordsTable::contact(int number) {
    if (!read_)
        read_.emplace(db_, QStringLiteral("SELECT ") +
                               Contact::columns(Contact::allFields()).join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM Records WHERE Record_Number = ?"));
    read_->bind({number});
    std::optional<Contact> found;
    if (read_->step()) {
        QVariantList values;
        for (int i = 0; i < Contact::FieldCount; ++i)
            values << read_->value(i);
        found = ContactReader::fromValues(Contact::allFields(), values);
    }
    // A statement left on its row would hold the file's read lock.
    read_->reset();
    return found;
}

bool RecordsTable::mergeInto(int kept, const Contact& values, const QList<int>& others,
                             const QString& user, const QDateTime& when) {
    // All claims are checked before the first write, and a missing row fails too, as its holder is
    // none. `others` must not contain `kept`, which would otherwise be removed after taking the
    // merged values.
    for (const int number : QList<int>{kept} + others)
        if (holder(number) != user)
            return false;
    QStringList columns;
    QVariantList written;
    for (const Contact::Field f : Contact::allFields()) {
        columns << Contact::column(f);
        written << values[f];
    }
    if (!updateAndRelease(kept, columns, written, user))
        return false;
    noteChange(kept, user, when);
    for (const int number : others)
        remove(number, user, when);
    return true;
}

int RecordsTable::restoreTrashed(qint64 id) {
    const std::optional<trash::TrashedRecord> trashed = trash::record(db_, id);
    if (!trashed)
        return 0;
    int number = trashed->number;
    // A number of zero or less can't be reused, so it is treated like one that another row holds.
    const bool taken =
        number <= 0 ||
        db_.scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Record_Number = ?"), {number})
                .toLongLong() > 0;
    if (taken)
        number = allocateNumber(true);
    QStringList marks;
    QVariantList values{number};
    for (const Contact::Field f : Contact::allFields()) {
        marks << QStringLiteral("?");
        const QString& value = trashed->contact[f];
        // Empty fields go back as NULL rather than as empty text.
        values << (value.isEmpty() ? QVariant() : QVariant(value));
    }
    // Column names come from cardColumns() but values follow Contact::allFields(), so the two must
    // agree in order and count.
    db_.Execute(QStringLiteral("INSERT INTO Records (Record_Number, ") + cardColumns() +
                    QStringLiteral(", Locked_Flag) VALUES (?, ") +
                    marks.join(QStringLiteral(", ")) + QStringLiteral(", '')"),
                values);
    // Skipped for a new number, because allocateNumber(true) has already counted the record. The
    // sum is made in 64 bits, so the largest int, 2147483647, gives 2147483648 instead of
    // overflowing.
    if (!taken)
        db_.Execute(recordRestoredSql(), {qint64(number) + 1});
    db_.Execute(QStringLiteral("DELETE FROM Records_Trash WHERE Trash_Id = ?"), {id});
    return number;
}

} // namespace qb
