#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace qb {

class Database;
struct HeaderRow;

// The address book to sync with and how to sign in. The password is only
// ever held here, in memory.
struct CardDavAccount {
    QUrl url; // the address book collection
    QString user;
    QString password;
    int timeoutMs = 30000; // per request, without data
};

// What a sync run did.
struct SyncReport {
    int sent = 0;          // cards put on the server, new or changed
    int received = 0;      // records added or changed from the server
    int deletedHere = 0;   // records moved to the trash, gone from the server
    int deletedThere = 0;  // cards deleted on the server, deleted here
    int skipped = 0;       // records in use here, left for the next run
    QStringList conflicts; // one text per record changed on both sides
    QStringList dropped;   // what of other programs' cards was not kept
    QStringList problems;  // single cards the server refused or that could not be read
    QString error;         // why the run stopped early, "" when it ran through

    // The short report for the user: the counts, then the conflicts, what
    // was dropped and the problems, one line each.
    QString text() const;
};

struct SyncRun {
    Database& db;
    const HeaderRow& header; // the extra fields' captions
    QString country;         // for the captions of other programs' cards
    QString user;            // the claim name its changes are written under
    // Called as the run goes: what it does, and how far of how many.
    std::function<void(const QString& step, int done, int total)> progress;
};

// Syncs the records of `run.db` with the CardDAV address book both ways
// (RFC 6352, RFC 6578):
//  - Only one program syncs a file at a time (Database::tryHoldSyncLock);
//    another gets the report's error at once.
//  - What changed on the server since the last run comes from the
//    collection's sync-token (sync-collection REPORT), or, where the server
//    has no token or no longer knows it, from a listing of every card's
//    ETag; only cards whose ETag changed are fetched.
//  - Records changed here since the last exchange (the hash of their card
//    differs from Records_Sync's) are put with If-Match, new ones with
//    If-None-Match: *; records deleted here are deleted there with If-Match.
//  - Server changes are written through the claim rules of RecordsTable;
//    a record claimed by anyone is skipped and taken the next time.
//  - A record changed on both sides keeps this file's values, the server's
//    version going into its comments, and goes back to the server; one
//    deleted on one side and changed on the other is kept. Each is a
//    conflict of the report.
//  - A card gone from the server sends its record to the trash.
// A server that stops answering, refuses the password or answers nonsense
// ends the run with the report's error; what was done is kept, and the next
// run carries on. Never throws for the server; EngineError for the file.
SyncReport RunCardDavSync(const SyncRun& run, const CardDavAccount& account);

} // namespace qb
