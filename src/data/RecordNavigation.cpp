#include "data/RecordOperations.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/OpenAddressDatabase.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

#include <optional>

// Moving the card through the main recordset: first, last, next, previous,
// the Find command, and reopening the database on a given record.

namespace qb {

namespace {

const QString NoRecordsWithin = QStringLiteral("There Are No Records Within This Database");
const QString NoRecordsIn = QStringLiteral("There Are No Records In The Database");

} // namespace

// Whether there are records to move to: the Header count and the main
// recordset both say so. When either says none, both are read again first, so
// records other users added since this program last looked are found.
bool RecordOperations::hasRows() {
    if (!state_.mainRs)
        return false;
    if (state_.header.Record_Count > 0 && state_.mainRs->RecordCount() > 0)
        return true;
    RequeryAndRefind();
    return state_.header.Record_Count > 0 && state_.mainRs->RecordCount() > 0;
}

// Whether the current row of the main recordset is still in the file: the set
// holds the keys it read last, and another user may have deleted a row since.
bool RecordOperations::rowIsLive() {
    try {
        state_.mainRs->field(QStringLiteral("Record_Number"));
        return true;
    } catch (const EngineError& e) {
        if (e.number() == err::RecordDeleted)
            return false;
        throw;
    }
}

// Steps over rows that other users deleted, in the direction of the move.
// Returns false when it ran past the end (start) of the set.
bool RecordOperations::skipGoneRows(bool forward) {
    Recordset& rs = *state_.mainRs;
    for (int left = rs.RecordCount(); rs.hasCurrent() && left >= 0; --left) {
        if (rowIsLive())
            return true;
        if (forward)
            rs.MoveNext();
        else
            rs.MovePrevious();
    }
    return false;
}

// Stands on the first (or last) row still in the file. When every row the set
// knows is gone, the set is read again once. Returns false when the database
// has no records left.
bool RecordOperations::showFirstLiveRow(bool fromStart) {
    Recordset& rs = *state_.mainRs;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            rs.Requery();
            refreshHeaderCounters();
        }
        if (rs.RecordCount() == 0)
            continue;
        if (fromStart)
            rs.MoveFirst();
        else
            rs.MoveLast();
        if (skipGoneRows(fromStart))
            return true;
    }
    return false;
}

RecordOutcome RecordOperations::MoveToFirstRecord() {
    try {
        if (!SettleCurrentRecord())
            return RecordOutcome::Failed;
        if (hasRows() && showFirstLiveRow(true)) {
            Hourglass hourglass;
            ShowCurrentRecord();
            card_.focusFirstBox();
            return RecordOutcome::Done;
        }
        state_.prompter->notify(NoRecordsWithin);
        return RecordOutcome::Refused;
    } catch (const EngineError& e) {
        reportError(e, QStringLiteral("Find_First_Record"), true);
        return RecordOutcome::Failed;
    }
}

RecordOutcome RecordOperations::MoveToLastRecord() {
    try {
        if (!SettleCurrentRecord())
            return RecordOutcome::Failed;
        if (!hasRows() || !showFirstLiveRow(false)) {
            state_.prompter->notify(NoRecordsWithin);
            return RecordOutcome::Refused;
        }
        Hourglass hourglass;
        ShowCurrentRecord();
        card_.focusFirstBox();
        return RecordOutcome::Done;
    } catch (const EngineError& e) {
        reportError(e, QStringLiteral("Find_Last_Record"), false);
        return RecordOutcome::Failed;
    }
}

RecordOutcome RecordOperations::MoveToNextRecord() {
    return moveOne(true);
}

RecordOutcome RecordOperations::MoveToPreviousRecord() {
    return moveOne(false);
}

// Next and previous are mirrors: past the end (start) of the set the card
// stays on the last (first) row, and a new-record card stays empty. Rows that
// other users deleted since the set was read are stepped over, so the card
// never shows an empty record that looks like a new one.
RecordOutcome RecordOperations::moveOne(bool forward) {
    const QString message = forward ? QStringLiteral("There Are No More Records")
                                    : QStringLiteral("There Are No Previous Records");
    try {
        if (!SettleCurrentRecord())
            return RecordOutcome::Failed;
        const bool wasEmpty = !state_.mainRs || state_.mainRs->RecordCount() == 0;
        if (!hasRows()) {
            state_.prompter->notify(message);
            return RecordOutcome::Refused;
        }
        Recordset& rs = *state_.mainRs;
        const QString remembered = card_.Label22().trimmed();
        if (wasEmpty) // the set was just read: start from its near end
            rs.setAbsolutePosition(forward ? -1 : rs.RecordCount());
        const auto pastEnd = [&] { return forward ? rs.isEOF() : rs.isBOF(); };
        if (!pastEnd()) {
            if (forward)
                rs.MoveNext();
            else
                rs.MovePrevious();
        }
        if (!pastEnd())
            skipGoneRows(forward);
        RecordOutcome outcome = RecordOutcome::Done;
        if (pastEnd()) {
            state_.prompter->notify(message);
            outcome = RecordOutcome::Refused;
            if (remembered.isEmpty()) {
                StartNewRecord();
            } else if (showFirstLiveRow(!forward)) {
                ShowCurrentRecord();
            } else {
                // Every record is gone: the card becomes a new record.
                clearCard();
            }
        } else {
            ShowCurrentRecord();
        }
        card_.focusFirstBox();
        return outcome;
    } catch (const EngineError& e) {
        reportError(e,
                    forward ? QStringLiteral("Find_Next_Record")
                            : QStringLiteral("Find_Previous_Record"),
                    false);
        return RecordOutcome::Failed;
    }
}

FindAnswer RecordOperations::FindRecordCommand() {
    if (!SettleCurrentRecord())
        return FindAnswer::NotShown;
    bool none = true;
    try {
        none = !hasRows();
    } catch (const EngineError&) {
    }
    if (none) {
        state_.prompter->notify(NoRecordsIn);
        return FindAnswer::NotShown;
    }
    // A dialog that closes without saying anything (as the window's close
    // box does) made no choice.
    FindAnswer answer = FindAnswer::NoChoice;
    try {
        bool ok = false;
        const int remembered = card_.Label22().trimmed().toInt(&ok);
        if (dialogs_)
            answer = dialogs_->findRecord(state_);
        if (answer == FindAnswer::NoChoice) {
            if (ok && remembered > 0 && state_.mainRs) {
                state_.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {remembered});
                ShowCurrentRecord();
            } else {
                StartNewRecord();
            }
        }
    } catch (const EngineError&) {
        state_.prompter->notify(NoRecordsIn);
    }
    return answer;
}

bool RecordOperations::ReopenAndFind(const QString& number) {
    // The database is closed and opened anew: a claim on the old one ends.
    endClaim();
    if (!dialogs_)
        return false;
    if (!OpenAddressDatabase(state_, *dialogs_) || !state_.mainRs) {
        card_.clear();
        return false;
    }
    bool ok = false;
    const int wanted = number.trimmed().toInt(&ok);
    try {
        if (ok && wanted > 0) {
            state_.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {wanted});
            ShowCurrentRecord();
        } else {
            StartNewRecord();
        }
    } catch (const EngineError&) {
        clearCard();
    }
    return true;
}

} // namespace qb
