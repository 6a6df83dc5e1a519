#include "data/RecordOperations.h"

#include "app/AppState.h"
#include "app/Hourglass.h"
#include "data/Card.h"
#include "data/RecordNumberAllocator.h"
#include "data/WriteTransaction.h"
#include "data/engine/EngineError.h"
#include "data/engine/Recordset.h"

#include <algorithm>
#include <optional>

// Settling the shown record before it is left, saving the card, numbering new
// records, starting a new record and deleting the shown one.

namespace qb {

namespace {

const QString SaveButton = QStringLiteral("Image6");
const QString DeleteButton = QStringLiteral("Image5");

// "Title = ?, First_Name = ?, ..." or "Title, First_Name, ..." for the 27
// record boxes in card order.
QString cardColumns(const QString& suffix) {
    QStringList parts;
    for (const CardField& f : cardFields())
        parts << QLatin1String(f.column) + suffix;
    return parts.join(QStringLiteral(", "));
}

} // namespace

QVariantList RecordOperations::cardValues() const {
    QVariantList values;
    for (int i = 0; i < CardFieldCount; ++i)
        values << StripApostrophes(card_.text(i));
    return values;
}

// Whether saving the card would change the stored row of the current position.
bool RecordOperations::cardChangesStoredRecord() const {
    for (int i = 0; i < CardFieldCount; ++i)
        if (StripApostrophes(card_.text(i)) != storedText(QLatin1String(cardFields()[i].column)))
            return true;
    return false;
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

void RecordOperations::SettleCurrentRecord() {
    if (card_.Label22().trimmed().isEmpty()) {
        if (FormHasData() &&
            state_.prompter->ask(QStringLiteral("Do You Wish To Save This New Record"),
                                 Buttons::YesNo, Icon::Question) == Answer::Yes)
            SaveRecord();
        return;
    }
    if (!state_.RecordClaimed)
        return;
    bool differs = true;
    try {
        // A record that vanished while claimed counts as changed: the save
        // then offers to keep the card as a new record.
        differs = !RequeryAndRefind() || FormDiffersFromRecord(QString());
    } catch (const EngineError&) {
        differs = true;
    }
    if (differs && state_.prompter->ask(QStringLiteral("Do You Wish To Update Your Changes"),
                                        Buttons::YesNo, Icon::Question) == Answer::Yes)
        SaveRecord();
    ReleaseRecordLock();
}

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
// already in use (another program's row) moves on to the next one.
int RecordOperations::insertNewRecord() {
    Database& db = *state_.db;
    QStringList marks;
    for (int i = 0; i < CardFieldCount; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO Records (Record_Number, ") +
                        cardColumns(QString()) + QStringLiteral(", Locked_Flag) VALUES (?, ") +
                        marks.join(QStringLiteral(", ")) + QStringLiteral(", '')");
    const QVariantList values = cardValues();
    WriteTransaction transaction(db);
    int number = AllocateRecordNumber(0);
    for (;;) {
        try {
            db.Execute(sql, QVariantList{number} + values);
            break;
        } catch (const EngineError& e) {
            if (e.number() != err::DuplicateKey)
                throw;
            number = AllocateRecordNumber(1);
        }
    }
    transaction.commit();
    return number;
}

void RecordOperations::writeStoredRecord(int number) {
    state_.db->Execute(QStringLiteral("UPDATE Records SET ") + cardColumns(QStringLiteral(" = ?")) +
                           QStringLiteral(", Locked_Flag = '' WHERE Record_Number = ?"),
                       cardValues() + QVariantList{number});
}

void RecordOperations::SaveRecord() {
    std::optional<Hourglass> hourglass(std::in_place);
    if (!FormHasData() || !state_.db || !state_.mainRs)
        return;

    const auto refused = [&](const QString& holder) {
        hourglass.reset();
        showLockedBy(holder);
        card_.hidePressedPicture(SaveButton);
    };

    try {
        int number = shownNumber();
        bool gone = false;
        if (number > 0) {
            if (!RequeryAndRefind()) {
                gone = true;
            } else {
                const QString holder = storedText(QStringLiteral("Locked_Flag"));
                if (isOtherHolder(holder))
                    return refused(holder);
                // A card this program never claimed holds nothing typed here;
                // when it no longer equals the stored row, another user saved
                // the record since it was shown, and writing the card back
                // would undo that user's changes.
                if (!state_.RecordClaimed && cardChangesStoredRecord()) {
                    hourglass.reset();
                    if (askToRefresh())
                        ShowCurrentRecord();
                    card_.hidePressedPicture(SaveButton);
                    return;
                }
                WriteTransaction transaction(*state_.db);
                QString nowHeldBy;
                const RowState row = rowState(number, &nowHeldBy);
                if (row == RowState::LockedByOther) {
                    transaction.rollback();
                    return refused(nowHeldBy);
                }
                if (row == RowState::Free) {
                    writeStoredRecord(number);
                    transaction.commit();
                    state_.RecordClaimed = false;
                    return;
                }
                gone = true;
            }
        }
        if (gone) {
            // Another user deleted the record: the edit never falls on
            // another row; the user may keep the card as a new record.
            hourglass.reset();
            state_.RecordClaimed = false;
            const Answer keep = state_.prompter->ask(
                RecordDeletedByOther + QStringLiteral("\nDo you wish to save it as a new record?"),
                Buttons::YesNo, Icon::Question);
            if (keep != Answer::Yes) {
                card_.hidePressedPicture(SaveButton);
                return;
            }
            hourglass.emplace();
            card_.setLabel22(QString());
        }

        number = insertNewRecord();
        card_.setLabel22(QString::number(number));
        state_.RecordClaimed = false;
        Recordset& rs = *state_.mainRs;
        rs.Requery();
        rs.FindFirst(QStringLiteral("Record_Number = ?"), {number});
        refreshHeaderCounters();
    } catch (const EngineError& e) {
        // Every transaction of the save has been rolled back on the way here.
        hourglass.reset();
        try {
            refreshHeaderCounters();
        } catch (const EngineError&) {
        }
        card_.hidePressedPicture(SaveButton);
        reportError(e, QStringLiteral("Save_Record"), true);
    }
}

void RecordOperations::StartNewRecord() {
    SettleCurrentRecord();
    state_.RecordClaimed = false;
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
            state_.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = CASE WHEN "
                                              "Record_Count > 0 THEN Record_Count - 1 ELSE 0 END"));
            transaction.commit();
        }
        card_.recordDeleted();
        state_.RecordClaimed = false;
        rs.Requery();
        refreshHeaderCounters();
        if (state_.header.Record_Count == 0 || rs.RecordCount() == 0) {
            StartNewRecord();
            return;
        }
        // The row before the deleted one, or the one that followed it when
        // the first row was deleted.
        rs.setAbsolutePosition(std::clamp(position - 1, 0, rs.RecordCount() - 1));
        ShowCurrentRecord();
    } catch (const EngineError& e) {
        card_.hidePressedPicture(DeleteButton);
        reportError(e, QStringLiteral("Delete_Record"), false);
    }
}

} // namespace qb
