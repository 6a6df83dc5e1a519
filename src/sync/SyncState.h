#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace qb {

class Database;

// What the file remembers of its CardDAV sync, so that whichever program
// syncs next carries on from there, in two tables the stock sqlite3 shell
// reads like any other:
//
// Records_Sync: for each record exchanged with the server, the path of its
// resource there (Href), the resource's ETag, a hash of the vCard last
// exchanged (Card_Hash), by which a change made here is told, and the UID
// the card carries there (its own, or the one another program gave it).
//
// Records_Sync_Book: names and values of the address book synced with: its
// URL, the collection's sync-token and the file's own id (the first part of
// every record's UID).
namespace syncstate {

inline const QString Table = QStringLiteral("Records_Sync");
inline const QString BookTable = QStringLiteral("Records_Sync_Book");

struct SyncedRecord {
    int number = 0;
    QString href;
    QByteArray etag;
    QByteArray hash;
    QString uid; // the UID the card carries on the server
};

// Creates both tables when the file lacks them (inside the caller's write
// transaction, or on its own).
void ensure(Database& db);

// Every record on record, by number.
QHash<int, SyncedRecord> load(Database& db);
void save(Database& db, const SyncedRecord& record);
void forget(Database& db, int number);

// A value of Records_Sync_Book, "" when missing.
QString bookValue(Database& db, const QString& name);
void setBookValue(Database& db, const QString& name, const QString& value);

inline const QString UrlName = QStringLiteral("URL");
inline const QString SyncTokenName = QStringLiteral("Sync Token");
inline const QString FileIdName = QStringLiteral("File Id");

// Makes the state that of the address book at `url`: when the file was
// synced with another one (or never), every record is forgotten and the
// token cleared, so the next run starts afresh. The file id is made once.
// Returns the file id.
QString beginBook(Database& db, const QString& url);

} // namespace syncstate

} // namespace qb
