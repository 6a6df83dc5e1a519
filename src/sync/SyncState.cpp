/*
 * Keeps the sync's memory in the database through plain SQL, with one row for each record and one
 * for each named value of the address book. A run starts with beginBook, which makes the tables,
 * settles the file id and drops what belongs to another URL; the other functions then work on the
 * rows that remain. Apart from ensure and beginBook they neither create the tables nor open a
 * transaction, so both are up to the caller.
 */
#include "sync/SyncState.h"

#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/WriteTransaction.h"

#include <QUuid>

namespace qb::syncstate {

namespace {

bool hasTable(Database& db, const QString& table) {
    return db.tableNames().contains(table, Qt::CaseInsensitive);
}

} // namespace

void ensure(Database& db) {
    // Leaves early when both tables are there, so the usual call takes no write lock.
    if (hasTable(db, Table) && hasTable(db, BookTable))
        return;
    WriteTransaction transaction(db);
    // Another program may have made them while this one waited for the lock.
    if (!hasTable(db, Table))
        db.Execute(QStringLiteral("CREATE TABLE Records_Sync (Record_Number INTEGER PRIMARY KEY, "
                                  "Href TEXT, ETag TEXT, Card_Hash TEXT, Uid TEXT)"));
    if (!hasTable(db, BookTable))
        db.Execute(
            QStringLiteral("CREATE TABLE Records_Sync_Book (Name TEXT PRIMARY KEY, Value TEXT)"));
    transaction.commit();
}

QHash<int, SyncedRecord> load(Database& db) {
    QHash<int, SyncedRecord> out;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT Record_Number, Href, ETag, Card_Hash, Uid FROM Records_Sync"));
    while (!rs->isEOF()) {
        SyncedRecord r;
        r.number = rs->field(0).toInt();
        r.href = rs->field(1).toString();
        // The conversions mirror those in save: the ETag goes through UTF-8, the hash through
        // Latin-1, which is enough for hex digits. Change both sides together, or stored values
        // will no longer compare equal.
        r.etag = rs->field(2).toString().toUtf8();
        r.hash = rs->field(3).toString().toLatin1();
        r.uid = rs->field(4).toString();
        out.insert(r.number, r);
        rs->MoveNext();
    }
    return out;
}

void save(Database& db, const SyncedRecord& r) {
    // The standard form of an upsert, which a database server speaks too.
    db.Execute(QStringLiteral("INSERT INTO Records_Sync (Record_Number, Href, ETag, Card_Hash, "
                              "Uid) VALUES (?, ?, ?, ?, ?) ON CONFLICT (Record_Number) DO UPDATE "
                              "SET Href = excluded.Href, ETag = excluded.ETag, Card_Hash = "
                              "excluded.Card_Hash, Uid = excluded.Uid"),
               {r.number, r.href, QString::fromUtf8(r.etag), QString::fromLatin1(r.hash), r.uid});
}

// A number without a row is no error: nothing is deleted.
void forget(Database& db, int number) {
    db.Execute(QStringLiteral("DELETE FROM Records_Sync WHERE Record_Number = ?"), {number});
}

QString bookValue(Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT Value FROM Records_Sync_Book WHERE Name = ?"), {name})
        .toString();
}

void setBookValue(Database& db, const QString& name, const QString& value) {
    db.Execute(
        QStringLiteral("INSERT INTO Records_Sync_Book (Name, Value) VALUES (?, ?) ON CONFLICT "
                       "(Name) DO UPDATE SET Value = excluded.Value"),
        {name, value});
}

QString beginBook(Database& db, const QString& url) {
    ensure(db);
    // The id, the deletion, the cleared token and the new URL are committed together, so the file
    // never pairs a new URL with the old book's rows.
    WriteTransaction transaction(db);
    QString fileId = bookValue(db, FileIdName);
    if (fileId.isEmpty()) {
        // Made only when none is stored, and kept when the URL changes, so the UIDs built from it
        // stay the same in another address book.
        fileId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        setBookValue(db, FileIdName, fileId);
    }
    // The URLs are compared as plain text: one that differs just by a final slash counts as
    // another book and clears the state.
    if (bookValue(db, UrlName) != url) {
        db.Execute(QStringLiteral("DELETE FROM Records_Sync"));
        setBookValue(db, SyncTokenName, QString());
        setBookValue(db, UrlName, url);
    }
    transaction.commit();
    return fileId;
}

} // namespace qb::syncstate
