/*
 * Takes back the last change of a record: an added one goes to the trash, a saved one gets its
 * former texts, a deleted one returns from the trash. undoLastChange() settles the card, takes the
 * step from undo_ and hands it to undoWrite() or undoDelete(). Each of these works in one
 * WriteTransaction, rolls back before it refuses, and after the commit lets showAfterChange()
 * requery the shared recordset and choose what the card shows.
 */
#include "data/RecordOperations.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "data/RecordHistory.h"
#include "data/RecordsTable.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/TrimBlanks.h"
#include "engine/WriteTransaction.h"

namespace qb {

namespace {

const QString NothingToUndo = QStringLiteral("There is nothing to undo.");

// A name for the user who changed a record, when the file does not say.
QString named(const QString& user) {
    return user.isEmpty() ? QStringLiteral("another user") : user;
}

} // namespace

RecordOutcome RecordOperations::undoLastChange() {
    if (undo_.kind == UndoStep::Kind::None || !state_.db || !state_.mainRs) {
        state_.prompter->notify(NothingToUndo);
        return RecordOutcome::Refused;
    }
    // A typed change is settled first; saved, it is the change to undo.
    if (!SettleCurrentRecord())
        return RecordOutcome::Refused;
    // Read only after the settling, which can replace undo_; a copy stays the same for the whole
    // undo, whatever becomes of the member.
    const UndoStep step = undo_;
    try {
        const RecordOutcome outcome =
            step.kind == UndoStep::Kind::Deleted ? undoDelete(step) : undoWrite(step);
        // A refused or failed undo keeps its step, so it can be tried again, say once another
        // user's claim has ended.
        if (outcome == RecordOutcome::Done)
            undo_ = {};
        return outcome;
    } catch (const EngineError& e) {
        reportError(e, QStringLiteral("Undo_Change"), false);
        return RecordOutcome::Failed;
    }
}

RecordOutcome RecordOperations::undoWrite(const UndoStep& step) {
    Database& db = *state_.db;
    const QString what = step.kind == UndoStep::Kind::Added ? QStringLiteral("adding it")
                                                            : QStringLiteral("your save");
    WriteTransaction transaction(db);
    auto row = db.OpenRecordset(QStringLiteral("SELECT * FROM Records WHERE Record_Number = ?"),
                                {step.number});
    QString refusal;
    if (!row->hasCurrent()) {
        // Name and phrase go into one arg() call, which fills %2 and %3 in a single pass, so a
        // user name holding "%3" is shown as it is.
        refusal = QStringLiteral("Record %1 was deleted by %2 since, so %3 cannot be undone.")
                      .arg(step.number)
                      .arg(named(trash::deletedBy(db, step.number)), what);
    } else {
        const QString holder = trimBlanks(row->field(QStringLiteral("Locked_Flag")).toString());
        bool changed = false;
        for (int i = 0; i < CardFieldCount; ++i) {
            // Only the file's side is trimmed here, with null read as empty: a stored "abc "
            // equals "abc" in step.after, but an untrimmed step.after would look changed each
            // time, so it must hold trimmed texts.
            const QVariant v = row->field(QLatin1String(cardFields()[i].column));
            if ((v.isNull() ? QString() : trimBlanks(v.toString())) != step.after[i])
                changed = true;
        }
        if (isOtherHolder(holder)) {
            refusal = QStringLiteral("Record %1 is being edited by %2, so %3 cannot be undone now.")
                          .arg(step.number)
                          .arg(holder, what);
        } else if (changed) {
            QString by = changes::lastChangedBy(db, step.number);
            if (by == state_.UserLockName)
                by.clear(); // changed by other means than a card (Enhance, another tool)
            refusal = QStringLiteral("Record %1 was changed by %2 since, so %3 cannot be undone.")
                          .arg(step.number)
                          .arg(named(by), what);
        }
    }
    row.reset();
    if (!refusal.isEmpty()) {
        transaction.rollback();
        state_.prompter->notify(refusal);
        return RecordOutcome::Refused;
    }

    RecordsTable table(db);
    if (step.kind == UndoStep::Kind::Added) {
        table.remove(step.number, state_.UserLockName);
    } else {
        QStringList columns;
        QVariantList values;
        for (int i = 0; i < CardFieldCount; ++i) {
            columns << QLatin1String(cardFields()[i].column);
            values << step.before[i];
        }
        // The claim condition is part of the update itself; when no row is written, the throw
        // leaves before the commit and undoLastChange() reports it.
        if (!table.updateAndRelease(step.number, columns, values, state_.UserLockName))
            throw EngineError(err::ChangedByOther,
                              QStringLiteral("The record changed while it was being undone"));
        // The undo is logged as a change of its own, so that a later refusal on another user's
        // side can name this user.
        table.noteChange(step.number, state_.UserLockName);
    }
    transaction.commit();
    if (step.kind == UndoStep::Kind::Added)
        showAfterChange(0, step.number);
    else
        showAfterChange(step.number);
    return RecordOutcome::Done;
}

RecordOutcome RecordOperations::undoDelete(const UndoStep& step) {
    Database& db = *state_.db;
    WriteTransaction transaction(db);
    const int number = RecordsTable(db).restoreTrashed(step.trashId);
    if (number == 0) {
        transaction.rollback();
        state_.prompter->notify(
            QStringLiteral("Record %1 is no longer in the trash, so its delete cannot be undone.")
                .arg(step.number));
        return RecordOutcome::Refused;
    }
    transaction.commit();
    if (number != step.number)
        state_.prompter->notify(trash::restoredAsText(step.number, number));
    showAfterChange(number);
    return RecordOutcome::Done;
}

// Undoing the adding of record 12 calls this with (0, 12): the 0 skips the first search, and a
// card showing 7 finds 7 again. A card showing 12 itself goes on to the row showFirstLiveRow()
// settles on or, with none, to a new record.
void RecordOperations::showAfterChange(int number, int gone) {
    Recordset& rs = *state_.mainRs;
    // Comes before the searches, which could otherwise run over rows read before the change.
    rs.Requery();
    refreshHeaderCounters();
    if (number > 0) {
        rs.FindFirst(QStringLiteral("Record_Number = ?"), {number});
        if (!rs.NoMatch()) {
            ShowCurrentRecord();
            return;
        }
    }
    // The undone record went: a card that showed it moves on.
    if (shownNumber() != gone && shownNumber() > 0) {
        rs.FindFirst(QStringLiteral("Record_Number = ?"), {shownNumber()});
        if (!rs.NoMatch()) {
            ShowCurrentRecord();
            return;
        }
    }
    if (rs.RecordCount() > 0 && showFirstLiveRow(true)) {
        ShowCurrentRecord();
        return;
    }
    StartNewRecord();
}

} // namespace qb
