#include "data/RecordOperations.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/HeaderCounters.h"
#include "data/RecordNumberAllocator.h"
#include "data/RecordStoredAs.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/WriteTransaction.h"

#include <algorithm>
#include <limits>
#include <optional>

// Settling the shown record before it is left, saving the card, numbering new
// records, starting a new record and deleting the shown one.

namespace qb {

namespace {

constexpr ToolId SaveButton = ToolId::Save;
constexpr ToolId DeleteButton = ToolId::Delete;

} // namespace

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
    const int allocated = RecordNumberAllocator(db).allocate(number <= 0);
    transaction.commit();
    refreshHeaderCounters();
    return allocated;
}

// Adds the card as a new row with a new number, all in one transaction: the
// Header counters and the row are written together or not at all. A number
// already in use (another program's row) moves on to the next one, a bounded
// number of times.
int RecordOperations::insertNewRecord() {
    Database& db = *state_.db;
    QStringList marks;
    for (int i = 0; i < CardFieldCount; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO Records (Record_Number, ") + cardColumns() +
                        QStringLiteral(", Locked_Flag) VALUES (?, ") +
                        marks.join(QStringLiteral(", ")) + QStringLiteral(", '')");
    const QVariantList values = cardValues();
    WriteTransaction transaction(db);
    int number = AllocateRecordNumber(0);
    for (int attempt = 1;; ++attempt) {
        try {
            db.Execute(sql, QVariantList{number} + values);
            break;
        } catch (const EngineError& e) {
            if (e.number() != err::DuplicateKey || attempt >= 100)
                throw;
            number = AllocateRecordNumber(1);
        }
    }
    try {
        transaction.commit();
    } catch (const EngineError&) {
        // A commit can fail after the record reached the file, when only its
        // last step failed (emptying the journal). The card would then be
        // saved a second time as another record, so the file is asked.
        if (!recordStoredAs(db, number, values))
            throw;
    }
    std::array<QString, CardFieldCount> written;
    for (int i = 0; i < CardFieldCount; ++i)
        written[i] = values[i].toString();
    rememberDisplayed(number, written);
    return number;
}

// Saves the card over stored record `number` in one write transaction that
// also checks the row: it is written only where Locked_Flag is this user's
// name (or empty: a claim another user cleared; the compare below then
// stands in for the claim). A field another user changed since the card
// showed the record is never overwritten: when this user left it alone it
// keeps the other user's value (and the card shows it); when this user
// changed it too, nothing is written and the refresh question is asked.
RecordOperations::SaveOutcome RecordOperations::saveStoredRecord(int number) {
    Database& db = *state_.db;
    WriteTransaction transaction(db);
    auto row =
        db.OpenRecordset(QStringLiteral("SELECT * FROM Records WHERE Record_Number = ?"), {number});
    if (!row->hasCurrent())
        return SaveOutcome::Gone; // the caller offers to keep the card as new
    const QVariant flag = row->field(QStringLiteral("Locked_Flag"));
    const QString holder = flag.isNull() ? QString() : trimBlanks(flag.toString());
    if (isOtherHolder(holder)) {
        row.reset();
        transaction.rollback();
        showLockedBy(holder);
        card_.hidePressedPicture(SaveButton);
        return SaveOutcome::Kept;
    }

    const bool knowShown = displayedNumber_ == number;
    QStringList assignments;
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
        else {
            assignments << column + QStringLiteral(" = ?");
            values << StripApostrophes(card_.text(i));
        }
    }
    row.reset();
    if (conflict) {
        transaction.rollback();
        if (askToRefresh()) {
            ShowCurrentRecord();
            card_.hidePressedPicture(SaveButton);
            return SaveOutcome::Declined;
        }
        card_.hidePressedPicture(SaveButton);
        return SaveOutcome::Kept;
    }
    assignments << QStringLiteral("Locked_Flag = ''");
    values << number << state_.UserLockName;
    const int changed =
        db.Execute(QStringLiteral("UPDATE Records SET ") + assignments.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE Record_Number = ? AND (Locked_Flag IS NULL OR "
                                      "TRIM(Locked_Flag) = '' OR TRIM(Locked_Flag) = ?)"),
                   values);
    if (changed != 1)
        throw EngineError(err::ChangedByOther,
                          QStringLiteral("The record changed while it was being saved"));
    transaction.commit();

    state_.RecordClaimed = false;
    claimedNumber_ = 0;
    for (int i = 0; i < CardFieldCount; ++i)
        if (!keptFromOther.contains(i))
            nowStored[i] = StripApostrophes(card_.text(i));
    rememberDisplayed(number, nowStored);
    for (int i : keptFromOther)
        card_.setText(i, nowStored[i]);
    return SaveOutcome::Saved;
}

bool RecordOperations::SaveRecord() {
    const SaveOutcome outcome = saveCard();
    unsavedCardKept_ = outcome == SaveOutcome::Kept;
    return outcome != SaveOutcome::Kept;
}

RecordOperations::SaveOutcome RecordOperations::saveCard() {
    std::optional<Hourglass> hourglass(std::in_place);
    if (!FormHasData() || !state_.db || !state_.mainRs)
        return SaveOutcome::Declined;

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
                    card_.hidePressedPicture(SaveButton);
                    return SaveOutcome::Kept;
                }
                hourglass.reset();
                const SaveOutcome outcome = saveStoredRecord(number);
                if (outcome != SaveOutcome::Gone)
                    return outcome;
                gone = true;
            }
        }
        if (gone) {
            // Another user deleted the record: the edit never falls on
            // another row; the user may keep the card as a new record.
            hourglass.reset();
            state_.RecordClaimed = false;
            claimedNumber_ = 0;
            const Answer keep = state_.prompter->ask(
                RecordDeletedByOther + QStringLiteral("\nDo you wish to save it as a new record?"),
                Buttons::YesNo, Icon::Question);
            if (keep != Answer::Yes) {
                card_.hidePressedPicture(SaveButton);
                return SaveOutcome::Declined;
            }
            hourglass.emplace();
            card_.setLabel22(QString());
        }

        number = insertNewRecord();
        card_.setLabel22(QString::number(number));
        state_.RecordClaimed = false;
        claimedNumber_ = 0;
        try {
            // The record is saved; reading the set again may meet another
            // program's commit, which only delays what the next read shows.
            Recordset& rs = *state_.mainRs;
            rs.Requery();
            rs.FindFirst(QStringLiteral("Record_Number = ?"), {number});
            refreshHeaderCounters();
        } catch (const EngineError&) {
        }
        return SaveOutcome::Saved;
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
        card_.hidePressedPicture(SaveButton);
        reportError(e, QStringLiteral("Save_Record"), false);
        return SaveOutcome::Kept;
    }
}

void RecordOperations::StartNewRecord() {
    if (!SettleCurrentRecord())
        return; // the card keeps what could not be saved or released
    state_.RecordClaimed = false;
    claimedNumber_ = 0;
    displayedNumber_ = 0;
    card_.clear();
}

void RecordOperations::DeleteRecord() {
    const int number = shownNumber();
    if (number == 0) {
        state_.prompter->notify(QStringLiteral("This Record Has Not Been Saved"));
        card_.hidePressedPicture(DeleteButton);
        return;
    }
    if (!state_.db || !state_.mainRs)
        return;
    Recordset& rs = *state_.mainRs;
    try {
        if (!RequeryAndRefind()) {
            card_.hidePressedPicture(DeleteButton);
            recordGone();
            return;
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
                card_.hidePressedPicture(DeleteButton);
                return;
            }
            if (row == RowState::Gone) {
                transaction.rollback();
                card_.hidePressedPicture(DeleteButton);
                RequeryAndRefind();
                recordGone();
                return;
            }
            state_.db->Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = ?"),
                               {number});
            state_.db->Execute(recordDeletedSql());
            transaction.commit();
        }
        card_.recordDeleted();
        state_.RecordClaimed = false;
        claimedNumber_ = 0;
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
                    return;
                }
            }
        } catch (const EngineError&) {
            // The record is deleted all the same; the set is read again at
            // the next move.
        }
        StartNewRecord();
    } catch (const EngineError& e) {
        card_.hidePressedPicture(DeleteButton);
        reportError(e, QStringLiteral("Delete_Record"), false);
    }
}

} // namespace qb
