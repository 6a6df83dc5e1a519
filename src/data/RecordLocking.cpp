#include "data/RecordOperations.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/Contact.h"
#include "data/RecordsTable.h"
#include "data/ReportError.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/WriteTransaction.h"

#include <optional>

// Claiming the shown record (Locked_Flag), releasing it, and telling whether
// the card still equals the stored record.

namespace qb {

namespace {

// The key each field is skipped by in FormDiffersFromRecord: its column name,
// except First_Name, whose key is "Forename".
QString skipKey(const QString& column) {
    return column == Contact::column(Contact::FirstName) ? QStringLiteral("Forename") : column;
}

} // namespace

// Every field is compared before a key claims the record, First_Name too:
// a change another user saved to any field since the card was shown is found
// here, before this user's typing could overwrite it.
bool RecordOperations::claimForKeyPress(int keyCode) {
    return !state_.RecordClaimed && ClaimRecordLock(keyCode, QString());
}

bool RecordOperations::FormDiffersFromRecord(const QString& skipName) const {
    for (int i = 0; i < CardFieldCount; ++i) {
        const QString column = QLatin1String(cardFields()[i].column);
        if (!skipName.isEmpty() && skipName == skipKey(column))
            continue;
        if (card_.text(i) != storedText(column))
            return true;
    }
    return false;
}

RecordOperations::RowState RecordOperations::rowState(int number, QString* holder) {
    const std::optional<QString> held = RecordsTable(*state_.db).holder(number);
    if (!held)
        return RowState::Gone;
    *holder = *held;
    return isOtherHolder(*holder) ? RowState::LockedByOther : RowState::Free;
}

// The claim is one compare-and-set: Locked_Flag takes this user's name only
// where it is empty or already this user's, and the row read back inside the
// same write transaction tells who holds it when no row changed. Of two programs claiming one
// free row at the same moment exactly one wins.
RecordOperations::RowState RecordOperations::claimRow(int number, QString* holder) {
    Database& db = *state_.db;
    WriteTransaction transaction(db);
    if (RecordsTable(db).claim(number, state_.UserLockName)) {
        transaction.commit();
        return RowState::Free;
    }
    // No row changed: the row is gone, or another user holds it.
    const RowState result = rowState(number, holder);
    transaction.rollback();
    return result;
}

bool RecordOperations::ClaimRecordLock(int keyCode, const QString& skipName) {
    const int number = shownNumber();
    if (number == 0)
        return false; // a new record: nothing to claim, the key passes
    if (keyCode == 27)
        return false; // Escape never claims
    if (!state_.db || !state_.mainRs)
        return false;

    std::optional<Hourglass> hourglass(std::in_place);
    try {
        if (!RequeryAndRefind()) {
            hourglass.reset();
            recordGone();
            return true;
        }
        const QString holder = storedText(QStringLiteral("Locked_Flag"));
        if (state_.RecordClaimed)
            return false;

        if (isOtherHolder(holder)) {
            hourglass.reset();
            showLockedBy(holder);
            return true;
        }

        // A card refreshed from the stored record swallows the key that
        // claimed it: the user sees the new texts before typing on.
        const bool changed = FormDiffersFromRecord(skipName);
        if (changed) {
            hourglass.reset();
            if (!askToRefresh())
                return true;
        }

        if (beforeClaimWrite)
            beforeClaimWrite();
        QString nowHeldBy;
        switch (claimRow(number, &nowHeldBy)) {
        case RowState::Free:
            holdClaim(number);
            if (changed)
                ShowCurrentRecord();
            return changed;
        case RowState::LockedByOther:
            hourglass.reset();
            showLockedBy(nowHeldBy);
            return true;
        case RowState::Gone:
            hourglass.reset();
            RequeryAndRefind();
            recordGone();
            return true;
        }
    } catch (const EngineError& e) {
        hourglass.reset();
        if (e.number() == err::RecordDeleted) {
            // Another user deleted the row after the set was read again and
            // before its fields were: the record is gone, as above.
            recordGoneMeanwhile();
            return true;
        }
        reportError(e, QStringLiteral("Lock_Record"), false);
        endClaim();
    }
    return true;
}

bool RecordOperations::ReleaseRecordLock() {
    QString reason;
    return releaseClaim(&reason);
}

// Ends this user's claim on the record it was taken on. Only this user's own
// claim is ended: a lock another user holds is never cleared from here. On
// failure the transaction is rolled back, the claim stays held (in the file
// and in RecordClaimed) and `reason` says why.
bool RecordOperations::releaseClaim(QString* reason) {
    const int number = claimedNumber_ ? claimedNumber_ : shownNumber();
    if (number == 0 || !state_.db) {
        endClaim();
        return true;
    }
    try {
        WriteTransaction transaction(*state_.db);
        RecordsTable(*state_.db).release(number, state_.UserLockName);
        transaction.commit();
        endClaim();
        return true;
    } catch (const EngineError& e) {
        *reason =
            e.number() == err::RecordLocked
                ? QStringLiteral("Another user is writing to the database.")
                : errorMessageText(e.number(), e.description(), QStringLiteral("Release_Record"));
        holdClaim(number);
        return false;
    }
}

} // namespace qb
