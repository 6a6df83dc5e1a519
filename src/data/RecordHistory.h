#pragma once

#include "data/Contact.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qb {

class Database;

// What the file remembers of records beyond the Records table, in two
// tables of its own that the stock sqlite3 shell reads like any other:
//
// The trash: deleted records are kept in Records_Trash, with who deleted
// them and when, until they are restored, the trash is emptied, or they are
// older than the days the preferences keep them.
//
// The change log: Records_Changes names, for each record saved from a card,
// who saved it last and when, so that an undo that cannot be made says who
// changed the record since.
//
// Moving a record in and out of the trash and noting a change go through
// RecordsTable (the one door of the Records table); this file holds the
// tables themselves and reading them.
namespace trash {

inline const QString Table = QStringLiteral("Records_Trash");

// "CREATE TABLE Records_Trash (...)": Trash_Id (the row's own key),
// Record_Number, the 27 data columns, Deleted_By and Deleted_At (UTC,
// "yyyy-MM-ddTHH:mm:ss", which sorts as time does).
QString createTableSql();
// Whether the file has the table.
bool exists(Database& db);
// Creates the table when the file has none (inside the caller's write
// transaction, or on its own).
void ensure(Database& db);

// How Deleted_At is written.
QString timestamp(const QDateTime& when);

struct TrashedRecord {
    qint64 id = 0;
    int number = 0;
    Contact contact;
    QString deletedBy;
    QDateTime deletedAt; // UTC
};
// The records in the trash, the latest deleted first. None when the file has
// no trash table.
QList<TrashedRecord> records(Database& db);
// One record of the trash, none when it is not there (any more).
std::optional<TrashedRecord> record(Database& db, qint64 id);

// Who deleted record `number` last ("" when the trash does not hold it).
QString deletedBy(Database& db, int number);

// What the user is told when a record came back from the trash under another
// number than its old one.
QString restoredAsText(int oldNumber, int newNumber);

// Puts record `id` of the trash back (RecordsTable::restoreTrashed) in one
// write transaction; returns the number it got, 0 when it is gone.
int restore(Database& db, qint64 id);

// Removes every record from the trash for good; returns how many.
int empty(Database& db);
// Removes the records deleted more than `days` days before `now`; returns
// how many. Nothing for days < 1.
int purge(Database& db, int days, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace trash

namespace changes {

inline const QString Table = QStringLiteral("Records_Changes");

// "CREATE TABLE Records_Changes (Record_Number INTEGER PRIMARY KEY,
// Changed_By TEXT (10), Changed_At TEXT (19))".
QString createTableSql();
bool exists(Database& db);
void ensure(Database& db);
// Who saved record `number` last ("" when nobody is on record).
QString lastChangedBy(Database& db, int number);

} // namespace changes

// Creates the trash and the change log in a file that lacks them, in one
// write transaction (the upgrade of a file made by an earlier build).
void ensureRecordHistory(Database& db);

} // namespace qb
