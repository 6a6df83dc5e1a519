#include "data/RecordOperations.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/HeaderCounters.h"
#include "data/RecordsTable.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/WriteTransaction.h"

#include <algorithm>
#include <limits>
#include <optional>

// Settling the shown record before it is left, saving the card, numbering new
// records, starting a new record and deleting the shown one.

namespace qb {

QVariantList RecordOperations::cardValues() const {
    QVariantList values;
    for (int i = 0; i < CardFieldCount; ++i)
        values << StripApostrophes(card_.text(i));
    return values;
}

bool RecordOperations::RequeryAndRefind() {
    if (!state_.mainRs)
        return shownNumber() == 0;
    Recordset& rs = *state_.mainRs;
    const int number = shownNumber();
    const int oldPosition = rs.AbsolutePosition();
    rs.Requery();
    refreshHeaderCounters();
    if (number == 0)
        return true;
    rs.FindFirst(QStringLiteral("Record_Number = ?"), {number});
    if (!rs.NoMatch())
        return true;
    // The shown record is gone: stand on the row that took its place.
    if (rs.RecordCount() > 0)
        rs.setAbsolutePosition(std::clamp(oldPosition, 0, rs.RecordCount() - 1));
    return false;
}

bool RecordOperations::SettleCurrentRecord() {
    unsavedCardKept_ = false;
    if (card_.Label22().trimmed().isEmpty()) {
        if (FormHasData() &&
            state_.prompter->ask(QStringLiteral("Do You Wish To Save This New Record"),
                                 Buttons::YesNo, Icon::Question) == Answer::Yes)
            return SaveRecord();
        return true;
    }
    if (!state_.RecordClaimed)
        return true;
    bool differs = true;
    try {
        // A record that vanished while claimed counts as changed: the save
        // then offers to keep the card as a new record.
        differs = !RequeryAndRefind() || FormDiffersFromRecord(QString());
    } catch (const EngineError&) {
        differs = true;
    }
    if (differs && state_.prompter->ask(QStringLiteral("Do You Wish To Update Your Changes"),
                                        Buttons::YesNo, Icon::Question) == Answer::Yes) {
        // A save that failed keeps the card as typed and the claim: the user
        // stays on the record and may save again once the cause is mended.
        if (!SaveRecord())
            return false;
    }
    if (!state_.RecordClaimed)
        return true;
    QString reason;
    if (releaseClaim(&reason))
        return true;
    // Never a silent half-state: the user is told and stays on the record,
    // which is still claimed.
    state_.prompter->notify(QStringLiteral("Unable to release the current record.\n") + reason +
                            QStringLiteral("\nThe record stays claimed by you; please try "
                                           "again in a moment."));
    return false;
}

// Takes the next record number in the file (RecordNumberAllocator repairs
// damaged counters first, inside the same transaction).
int RecordOperations::AllocateRecordNumber(int number) {
    Database& db = *state_.db;
    WriteTransaction transaction(db);
    const int allocated = RecordsTable(db).allocateNumber(number <= 0);
    transaction.commit();
    refreshHeaderCounters();
    return allocated;
}

// Adds the card as a new row with a new number, all in one transaction: the
// Header counters and the row are written together or not at all.
int RecordOperations::insertNewRecord() {
    Database& db = *state_.db;
    const QVariantList values = cardValues();
    WriteTransaction transaction(db);
    RecordsTable table(db);
    const int number = table.insertNew(values);
    table.noteChange(number, state_.UserLockName);
    table.commitNew([&] { transaction.commit(); });
    std::array<QString, CardFieldCount> written;
    for (int i = 0; i < CardFieldCount; ++i)
        written[i] = values[i].toString();
    rememberDisplayed(number, written);
    undo_ = {UndoStep::Kind::Added, number, {}, written, 0};
    return number;
}

// Saves the card over stored record `number` in one write transaction that
// also checks the row: it is written only where Locked_Flag is this user's
// name (or empty: a claim another user cleared; the compare below then
// stands in for the claim). A field another user changed since the card
// showed the record is never overwritten: when this user left it alone it
// keeps the other user's value (and the card shows it); when this user
// changed it too, nothing is written and the refresh question is asked.
std::optional<RecordOutcome> RecordOperations::saveStoredRecord(int number) {
    Database& db = *state_.db;
    WriteTransaction transaction(db);
    auto row =
        db.OpenRecordset(QStringLiteral("SELECT * FROM Records WHERE Record_Number = ?"), {number});
    if (!row->hasCurrent())
        return std::nullopt; // the caller offers to keep the card as new
    const QVariant flag = row->field(QStringLiteral("Locked_Flag"));
    const QString holder = flag.isNull() ? QString() : trimBlanks(flag.toString());
    if (isOtherHolder(holder)) {
        row.reset();
        transaction.rollback();
        showLockedBy(holder);
        return RecordOutcome::Refused;
    }

    const bool knowShown = displayedNumber_ == number;
    QStringList columns;
    QVariantList values;
    std::array<QString, CardFieldCount> nowStored;
    QList<int> keptFromOther;
    bool conflict = false;
    for (int i = 0; i < CardFieldCount; ++i) {
        const QString column = QLatin1String(cardFields()[i].column);
        const QVariant v = row->field(column);
        nowStored[i] = v.isNull() ? QStringLiteral("") : trimBlanks(v.toString());
        const bool changedHere = knowShown ? card_.text(i) != displayed_[i]
                                           : StripApostrophes(card_.text(i)) != nowStored[i];
        const bool changedThere =
            knowShown ? nowStored[i] != displayed_[i] : !state_.RecordClaimed && changedHere;
        if (changedThere && changedHere &&
            StripApostrophes(card_.text(i)) != nowStored[i]) // both typed the same: no conflict
            conflict = true;
        else if (changedThere)
            keptFromOther << i;
        else if (const QString typed = StripApostrophes(card_.text(i));
                 v.isNull() || v.toString() != typed) {
            // Only what changes is written: a save that leaves the sort
            // fields alone then leaves the record list as it is.
            columns << column;
            values << typed;
        }
    }
    row.reset();
    if (conflict) {
        transaction.rollback();
        if (askToRefresh()) {
            ShowCurrentRecord();
            return RecordOutcome::Declined;
        }
        return RecordOutcome::Refused;
    }
    RecordsTable table(db);
    if (!table.updateAndRelease(number, columns, values, state_.UserLockName))
        throw EngineError(err::ChangedByOther,
                          QStringLiteral("The record changed while it was being saved"));
    table.noteChange(number, state_.UserLockName);
    transaction.commit();

    endClaim();
    const std::array<QString, CardFieldCount> before = nowStored;
    for (int i = 0; i < CardFieldCount; ++i)
        if (!keptFromOther.contains(i))
            nowStored[i] = StripApostrophes(card_.text(i));
    rememberDisplayed(number, nowStored);
    undo_ = {UndoStep::Kind::Saved, number, before, nowStored, 0};
    for (int i : keptFromOther)
        card_.setText(i, nowStored[i]);
    return RecordOutcome::Done;
}

bool RecordOperations::SaveRecord() {
    save();
    return !unsavedCardKept_;
}

RecordOutcome RecordOperations::save() {
    const RecordOutcome outcome = saveCard();
    unsavedCardKept_ = outcome == RecordOutcome::Refused || outcome == RecordOutcome::Failed;
    return outcome;
}

RecordOutcome RecordOperations::saveCard() {
    std::optional<Hourglass> hourglass(std::in_place);
    if (!FormHasData() || !state_.db || !state_.mainRs)
        return RecordOutcome::Done; // nothing to save

    try {
        int number = shownNumber();
        bool gone = false;
        if (number > 0) {
            // A row deleted after the set was read again is gone all the same.
            const std::optional<QString> holder =
                RequeryAndRefind() ? shownHolder() : std::optional<QString>();
            if (!holder) {
                gone = true;
            } else {
                if (isOtherHolder(*holder)) {
                    hourglass.reset();
                    showLockedBy(*holder);
                    return RecordOutcome::Refused;
                }
                hourglass.reset();
                if (const std::optional<RecordOutcome> outcome = saveStoredRecord(number))
                    return *outcome;
                gone = true;
            }
        }
        if (gone) {
            // Another user deleted the record: the edit never falls on
            // another row; the user may keep the card as a new record.
            hourglass.reset();
            endClaim();
            const Answer keep = state_.prompter->ask(
                RecordDeletedByOther + QStringLiteral("\nDo you wish to save it as a new record?"),
                Buttons::YesNo, Icon::Question);
            if (keep != Answer::Yes)
                return RecordOutcome::Declined;
            hourglass.emplace();
            card_.setLabel22(QString());
        }

        number = insertNewRecord();
        card_.setLabel22(QString::number(number));
        endClaim();
        try {
            // The record is saved; reading the set again may meet another
            // program's commit, which only delays what the next read shows.
            Recordset& rs = *state_.mainRs;
            rs.Requery();
            rs.FindFirst(QStringLiteral("Record_Number = ?"), {number});
            refreshHeaderCounters();
        } catch (const EngineError&) {
        }
        return RecordOutcome::Done;
    } catch (const EngineError& e) {
        // Every transaction of the save has been rolled back on the way here.
        // The program goes on with the card as typed and the claim (if any)
        // still this user's, so the save can be made again once the cause
        // (a full disk, a folder made read-only, a busy database) is mended.
        hourglass.reset();
        try {
            refreshHeaderCounters();
        } catch (const EngineError&) {
        }
        reportError(e, QStringLiteral("Save_Record"), false);
        return RecordOutcome::Failed;
    }
}

void RecordOperations::StartNewRecord() {
    if (!SettleCurrentRecord())
        return; // the card keeps what could not be saved or released
    endClaim();
    displayedNumber_ = 0;
    card_.clear();
}

RecordOutcome RecordOperations::DeleteRecord() {
    const int number = shownNumber();
    if (number == 0) {
        state_.prompter->notify(QStringLiteral("This Record Has Not Been Saved"));
        return RecordOutcome::Refused;
    }
    if (!state_.db || !state_.mainRs)
        return RecordOutcome::Done;
    Recordset& rs = *state_.mainRs;
    try {
        if (!RequeryAndRefind()) {
            recordGone();
            return RecordOutcome::Refused;
        }
        const int position = rs.AbsolutePosition();
        {
            // The holder is read and the row deleted under one write lock, so
            // a claim made by another user a moment ago is never deleted away.
            WriteTransaction transaction(*state_.db);
            QString holder;
            const RowState row = rowState(number, &holder);
            if (row == RowState::LockedByOther) {
                transaction.rollback();
                showLockedBy(holder);
                return RecordOutcome::Refused;
            }
            if (row == RowState::Gone) {
                transaction.rollback();
                RequeryAndRefind();
                recordGone();
                return RecordOutcome::Refused;
            }
            const qint64 trashed = RecordsTable(*state_.db).remove(number, state_.UserLockName);
            transaction.commit();
            undo_ = {UndoStep::Kind::Deleted, number, {}, {}, trashed};
        }
        card_.recordDeleted();
        endClaim();
        displayedNumber_ = 0;
        try {
            rs.Requery();
            refreshHeaderCounters();
            // The row before the deleted one, or the one that followed it when
            // the first row was deleted; rows other users deleted meanwhile
            // are stepped over.
            if (state_.header.Record_Count > 0 && rs.RecordCount() > 0) {
                rs.setAbsolutePosition(std::clamp(position - 1, 0, rs.RecordCount() - 1));
                if (skipGoneRows(false) || showFirstLiveRow(true)) {
                    ShowCurrentRecord();
                    return RecordOutcome::Done;
                }
            }
        } catch (const EngineError&) {
            // The record is deleted all the same; the set is read again at
            // the next move.
        }
        StartNewRecord();
        return RecordOutcome::Done;
    } catch (const EngineError& e) {
        reportError(e, QStringLiteral("Delete_Record"), false);
        return RecordOutcome::Failed;
    }
}

} // namespace qb
