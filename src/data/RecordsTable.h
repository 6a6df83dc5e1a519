#pragma once

#include "data/Contact.h"
#include "data/RecordNumberAllocator.h"
#include "engine/Statement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace qb {

class Database;

// The one door through which records are written: a new row under a new
// number, a claim and its end, the update that only a free row (or the
// saver's own claim) takes, and the delete. Reading records for the screen
// goes through the recordsets; every change of a row comes here, so the
// claim rule and the numbering are written once.
//
// The caller holds the write transaction (WriteTransaction or the batches
// of a bulk run); every method throws EngineError.
class RecordsTable {
public:
    // How often a new row moves on to the next number when its number turns
    // out to be held by another row (a Header another tool left behind).
    static constexpr int NumberRetries = 100;

    // The SQL condition that no user claims the row.
    static QString unclaimed();
    // The SQL condition that no user, or the user bound to its one
    // parameter, claims the row.
    static QString unclaimedOrHeldBy();

    explicit RecordsTable(Database& db);
    RecordsTable(const RecordsTable&) = delete;
    RecordsTable& operator=(const RecordsTable&) = delete;

    // Takes the next record number from the Header in the file (and, when
    // `countRecord`, counts one record more), repairing damaged counters.
    int allocateNumber(bool countRecord);

    // Adds `values` (the card's 27 columns in cardFields() order) as a new
    // unclaimed row under the next number and returns it. The Header's
    // counters are written by commitNew().
    int insertNew(const QVariantList& values);
    // Writes the Header's counters for the rows added since the last commit
    // and commits through `commit`. A commit can fail after the rows reached
    // the file, when only its last step failed (emptying the journal): the
    // file is then asked whether the last row added is there, and only when
    // it is not the failure is thrown, so no row is added twice.
    void commitNew(const std::function<void()>& commit);
    // Forgets the numbers of rows whose transaction was rolled back.
    void dropNew();

    // The row's claim holder (trimmed, "" when free), or none when there is
    // no such row.
    std::optional<QString> holder(int number);
    // Claims the row for `user` where it is free or already the user's, in
    // one compare-and-set: of two programs claiming one free row exactly one
    // wins. Returns whether the claim is the user's.
    bool claim(int number, const QString& user);
    // Ends `user`'s claim on the row; another user's claim is never touched.
    void release(int number, const QString& user);
    // Sets `columns` to `values` and ends the claim, where the row is free
    // or claimed by `user`. Returns whether the row was written.
    bool updateAndRelease(int number, const QStringList& columns, const QVariantList& values,
                          const QString& user);
    // A prepared update of `columns` (then the rowid and the record number
    // bound) that writes only a row no user claims, for a run over many rows.
    Statement unclaimedRowUpdate(const QString& assignments);
    // Ends whatever claim the row holds (clearing the locks left behind).
    // Returns whether there was a row to clear.
    bool clearClaim(int number);
    // Deletes the row and counts it out of the Header. The row goes to the
    // trash first (RecordHistory.h), as deleted by `user` at `when`; a file
    // without the trash table gets it. Returns the record's key in the trash.
    qint64 remove(int number, const QString& user,
                  const QDateTime& when = QDateTime::currentDateTimeUtc());
    // Notes in the change log that `user` saved record `number` from a card
    // (nothing in a file without the log).
    void noteChange(int number, const QString& user,
                    const QDateTime& when = QDateTime::currentDateTimeUtc());
    // The record as it stands in the file (outer blanks removed), none when
    // there is no such row.
    std::optional<Contact> contact(int number);
    // Merges records into one: `kept` takes `values` and its claim ends,
    // and each of `others` goes to the trash (remove) as deleted by `user`
    // at `when`. Every one of the rows must be claimed by `user` (claim);
    // when one is not, nothing is written and false returned. The change
    // log names `user` for the kept record.
    bool mergeInto(int kept, const Contact& values, const QList<int>& others, const QString& user,
                   const QDateTime& when = QDateTime::currentDateTimeUtc());
    // Puts the record `id` of the trash back into Records, unclaimed, under
    // its old number when no row holds that number, else under a new one,
    // and counts it into the Header. Returns the number it got, 0 when the
    // trash no longer holds it.
    int restoreTrashed(qint64 id);

private:
    RecordNumberAllocator& numbers();

    Database& db_;
    std::optional<RecordNumberAllocator> numbers_;
    std::optional<Statement> insert_;
    std::optional<Statement> read_;
    // The row added last since the last commit, to tell whether a commit
    // that failed reached the file all the same.
    int lastNumber_ = 0;
    QVariantList lastValues_;
};

} // namespace qb
