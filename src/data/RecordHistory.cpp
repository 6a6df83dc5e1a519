/*
 * Creates, reads and clears the two side tables that hold deleted records and the last change of
 * each record. Reads first look whether the table exists and give an empty result without it, so a
 * file that lacks the tables can still be queried. Writes run in a WriteTransaction, and the
 * creation steps can join one that the caller has open. Rows of the trash are read by position,
 * which ties the query's column order to the code that unpacks them.
 */
#include "data/RecordHistory.h"

#include "data/RecordsTable.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/TrimBlanks.h"
#include "engine/WriteTransaction.h"

namespace qb {

namespace {

bool hasTable(Database& db, const QString& table) {
    return db.tableNames().contains(table, Qt::CaseInsensitive);
}

// Creates `table` with `sql` when the file lacks it, in a write transaction
// (the caller's, when one is open).
void ensureTable(Database& db, const QString& table, const QString& sql) {
    // Looking before opening the transaction spares the write lock in the usual case, where the
    // table is there.
    if (hasTable(db, table))
        return;
    WriteTransaction transaction(db);
    // Another program may have made it while this one waited for the lock.
    if (!hasTable(db, table))
        db.Execute(sql);
    transaction.commit();
}

} // namespace

} // namespace qb

namespace qb::trash {

namespace {

const QString DeletedBy = QStringLiteral("Deleted_By");
const QString DeletedAt = QStringLiteral("Deleted_At");

// trashedRecord reads these columns by position, so the two must change together. With 27 contact
// fields, the fields take positions 2 to 28, Deleted_By 29 and Deleted_At 30.
QString selectSql() {
    return QStringLiteral("SELECT Trash_Id, Record_Number, ") +
           Contact::columns(Contact::allFields()).join(QStringLiteral(", ")) +
           QStringLiteral(", Deleted_By, Deleted_At FROM Records_Trash");
}

TrashedRecord trashedRecord(const QVariantList& row) {
    TrashedRecord r;
    r.id = row.at(0).toLongLong();
    r.number = row.at(1).toInt();
    const QList<Contact::Field>& fields = Contact::allFields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QVariant& v = row.at(i + 2);
        r.contact[fields[i]] = v.isNull() ? QString() : trimBlanks(v.toString());
    }
    r.deletedBy = trimBlanks(row.at(fields.size() + 2).toString());
    r.deletedAt = QDateTime::fromString(row.at(fields.size() + 3).toString(), Qt::ISODate);
    // The stored text carries no zone and is parsed as local time. This relabels the same clock
    // reading as UTC without shifting it: 12:00:00 stays 12:00:00.
    r.deletedAt.setTimeSpec(Qt::UTC);
    return r;
}

// `tail` goes into the SQL as it stands and must begin with a space; values belong in `params`.
QList<TrashedRecord> readRecords(Database& db, const QString& tail, const QVariantList& params) {
    QList<TrashedRecord> out;
    auto rs = db.OpenRecordset(selectSql() + tail, params);
    const int columns = int(rs->fieldNames().size());
    while (!rs->isEOF()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << rs->field(i);
        out << trashedRecord(row);
        rs->MoveNext();
    }
    return out;
}

} // namespace

QString createTableSql() {
    QString sql = QStringLiteral("CREATE TABLE Records_Trash (Trash_Id INTEGER PRIMARY KEY, "
                                 "Record_Number INTEGER");
    // The columns follow Contact::allFields, as selectSql does. A field added there reaches new
    // tables only, since ensure leaves an existing table as it is.
    for (const Contact::Field f : Contact::allFields())
        sql += QStringLiteral(", ") + Contact::column(f) +
               (f == Contact::Comments ? QStringLiteral(" LONGTEXT") : QStringLiteral(" TEXT"));
    // 19 is the length of what timestamp writes: 10 for the date, 1 for the "T", 8 for the time.
    sql += QStringLiteral(", Deleted_By TEXT (10), Deleted_At TEXT (19))");
    return sql;
}

bool exists(Database& db) {
    return hasTable(db, Table);
}

void ensure(Database& db) {
    ensureTable(db, Table, createTableSql());
}

QString timestamp(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QList<TrashedRecord> records(Database& db) {
    if (!exists(db))
        return {};
    // Deleted_At counts whole seconds, so Trash_Id settles the order of records deleted within the
    // same second.
    return readRecords(db, QStringLiteral(" ORDER BY Deleted_At DESC, Trash_Id DESC"), {});
}

std::optional<TrashedRecord> record(Database& db, qint64 id) {
    if (!exists(db))
        return std::nullopt;
    const QList<TrashedRecord> found = readRecords(db, QStringLiteral(" WHERE Trash_Id = ?"), {id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QString deletedBy(Database& db, int number) {
    if (!exists(db))
        return QString();
    // Record_Number is not unique in the trash, so the row with the highest Trash_Id is put first.
    return trimBlanks(db.scalar(QStringLiteral("SELECT Deleted_By FROM Records_Trash WHERE "
                                               "Record_Number = ? ORDER BY Trash_Id DESC"),
                                {number})
                          .toString());
}

QString restoredAsText(int oldNumber, int newNumber) {
    return QStringLiteral("Record %1 came back as record %2: its old number is taken.")
        .arg(oldNumber)
        .arg(newNumber);
}

int restore(Database& db, qint64 id) {
    WriteTransaction transaction(db);
    // Should this throw, the commit is not reached. A result of 0 is committed like any other.
    const int number = RecordsTable(db).restoreTrashed(id);
    transaction.commit();
    return number;
}

int empty(Database& db) {
    if (!exists(db))
        return 0;
    WriteTransaction transaction(db);
    const int removed = db.Execute(QStringLiteral("DELETE FROM Records_Trash"));
    transaction.commit();
    return removed;
}

int purge(Database& db, int days, const QDateTime& now) {
    // With 0 days the limit would be `now` itself, and a negative number would move it into the
    // future, emptying the trash.
    if (days < 1 || !exists(db))
        return 0;
    WriteTransaction transaction(db);
    // The comparison is one of text, which works because timestamp writes a fixed width in UTC.
    // With 30 days and `now` at 31 March 12:00:00 the limit is 1 March 12:00:00; a record deleted
    // at exactly that second stays.
    const int removed = db.Execute(QStringLiteral("DELETE FROM Records_Trash WHERE Deleted_At < ?"),
                                   {timestamp(now.addDays(-days))});
    transaction.commit();
    return removed;
}

} // namespace qb::trash

namespace qb::changes {

QString createTableSql() {
    // The primary key on Record_Number allows one row per record, so this holds the latest change
    // and no list of earlier ones.
    return QStringLiteral("CREATE TABLE Records_Changes (Record_Number INTEGER PRIMARY KEY, "
                          "Changed_By TEXT (10), Changed_At TEXT (19))");
}

bool exists(Database& db) {
    return hasTable(db, Table);
}

void ensure(Database& db) {
    ensureTable(db, Table, createTableSql());
}

QString lastChangedBy(Database& db, int number) {
    if (!exists(db))
        return QString();
    return trimBlanks(
        db.scalar(QStringLiteral("SELECT Changed_By FROM Records_Changes WHERE Record_Number = ?"),
                  {number})
            .toString());
}

} // namespace qb::changes

namespace qb {

void ensureRecordHistory(Database& db) {
    if (trash::exists(db) && changes::exists(db))
        return;
    // The transactions inside both ensure calls join this one, so the file gets both tables or
    // neither. Each call tests for its own table again, which covers a file that has just one of
    // them.
    WriteTransaction transaction(db);
    trash::ensure(db);
    changes::ensure(db);
    transaction.commit();
}

} // namespace qb
