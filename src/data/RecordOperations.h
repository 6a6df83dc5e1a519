#pragma once

#include "core/FindAnswer.h"
#include "core/ShownRecord.h"

#include "data/Card.h"
#include "data/RecordOutcome.h"
#include "engine/TrimBlanks.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace qb {

class AppState;
class Card;
class DialogHost;
class EngineError;

// The record commands on the card: showing, claiming, saving, adding,
// deleting and moving. Every one runs without a screen: the card may be the
// main window's boxes or a MemoryCard. Messages go through state.prompter.
//
// Construction registers the operations as state.shownRecord (used by
// ReportError for "changed by another user"); destruction removes them.
class RecordOperations : public ShownRecord {
public:
    RecordOperations(AppState& state, Card& card, DialogHost* dialogs = nullptr);
    ~RecordOperations() override;
    RecordOperations(const RecordOperations&) = delete;
    RecordOperations& operator=(const RecordOperations&) = delete;

    // Showing the record.
    void ShowCurrentRecord() override;
    bool cardDiffersFromStoredRecord(const QString& skipName) override;
    bool FormHasData() const;

    // Key press in record box `box` (cardFields() index) with the key code
    // (13 Enter, 9 Tab, 27 Escape, a character code otherwise) after the box's
    // own keys were handled: claims the record when needed. Returns true when
    // the key must be swallowed.
    bool claimForKeyPress(int keyCode);

    // Claims and change detection. A claim belongs to the one record it was
    // taken on: showing another record never carries it over. Returns true
    // when the key is refused: the record is held by another user or gone,
    // the claim failed, or the card was (or was not) refreshed from a stored
    // record that had changed.
    bool ClaimRecordLock(int keyCode, const QString& skipName);
    // Ends this user's claim. Returns false when it could not be written (the
    // database busy past the wait, a disk or permission error); the claim
    // then stays held and RecordClaimed set.
    bool ReleaseRecordLock();
    bool FormDiffersFromRecord(const QString& skipName) const;

    // Saving, adding, deleting.
    // Offers to save a changed claimed record or a typed new one and ends the
    // claim. Returns false when the record must not be left: the save failed
    // or was not made and the card keeps the text as typed (unsavedCardKept()),
    // or the claim could not be ended (the user has been told). Callers that
    // leave the record stop then.
    bool SettleCurrentRecord();
    // Returns false when the card was not written and still holds the text as
    // typed: an error (reported; the program goes on and the claim stays this
    // user's), a record another user holds, or a conflict with another user's
    // change that the user chose not to refresh.
    bool SaveRecord();
    // The same, saying how it ended.
    RecordOutcome save();
    // Whether the last save or settle left typed text unsaved on the card.
    bool unsavedCardKept() const { return unsavedCardKept_; }
    // Takes the next record number from the Header row in the file (and, for
    // a number of 0, counts one record more) in one write transaction, or in
    // the caller's open transaction. Throws EngineError.
    int AllocateRecordNumber(int number);
    void StartNewRecord();
    RecordOutcome DeleteRecord();
    // Undoes this user's last save or delete, made in this program: the
    // record goes back to what it was (a saved new record to the trash, a
    // deleted one back from the trash) only when nobody changed it since;
    // otherwise the user is told who did. Done when undone; Refused when it
    // could not be (said why), or there was nothing to undo.
    RecordOutcome undoLastChange();
    // Whether there is a change undoLastChange would undo.
    bool canUndo() const { return undo_.kind != UndoStep::Kind::None; }
    // After records came back or went (an undo, the trash): the set is read
    // again and the card shows record `number`; for 0, the record it showed,
    // or the first record when it showed `gone`, or a new card.
    void showAfterChange(int number, int gone = 0);
    // Requeries the main recordset (refreshing the Header counters) and finds
    // the shown record again. Returns false when the card shows a stored
    // record that is no longer in the file; the recordset then stands on the
    // row that took its place (or the last row). Throws EngineError.
    bool RequeryAndRefind();

    // Moving.
    RecordOutcome MoveToFirstRecord();
    RecordOutcome MoveToLastRecord();
    RecordOutcome MoveToNextRecord();
    RecordOutcome MoveToPreviousRecord();
    // The Find dialog; without a choice the record shown before comes back
    // (a new card when there was none).
    FindAnswer FindRecordCommand();

    // Opens the database again and shows record `number` (a new card when 0).
    // False (the card emptied) when the database could not be opened.
    bool ReopenAndFind(const QString& number);

    // Reads Record_Count and Next_Record_Number from the file into
    // state.header and calls state.headerChanged when they changed.
    void refreshHeaderCounters();
    // Before a run that writes out every record (export, mail merge): the
    // main recordset is read afresh, so records other users added are
    // included and the count matches what is written, and its rows are read
    // ahead in blocks: only `fields` when given (a walk that reads only them
    // is spared reading the rest of every row). Returns the record count.
    qint64 RequeryForOutput(const QStringList& fields = {});

    AppState& state() { return state_; }
    Card& card() { return card_; }

    // Called by a claim after its checks, just before the claim is written.
    // Multi-user tests use it to line up two programs claiming one record.
    std::function<void()> beforeClaimWrite;

private:
    // This user's last change, for undoLastChange.
    struct UndoStep {
        enum class Kind { None, Saved, Added, Deleted };
        Kind kind = Kind::None;
        int number = 0;
        std::array<QString, CardFieldCount> before; // Saved: as stored before
        std::array<QString, CardFieldCount> after;  // Saved, Added: as written
        qint64 trashId = 0;                         // Deleted: its key in the trash
    };
    RecordOutcome undoWrite(const UndoStep& step);
    RecordOutcome undoDelete(const UndoStep& step);

    enum class RowState { Free, LockedByOther, Gone };
    int shownNumber() const;
    QString storedText(const QString& column) const;
    bool isOtherHolder(const QString& holder) const;
    RowState claimRow(int number, QString* holder);
    RowState rowState(int number, QString* holder);
    // None when the record is gone.
    std::optional<RecordOutcome> saveStoredRecord(int number);
    RecordOutcome saveCard();
    // The claim is taken on record `number`, or it ended (in the file or
    // with the database it was held on).
    void holdClaim(int number);
    void endClaim();
    int insertNewRecord();
    void rememberDisplayed(int number, const std::array<QString, CardFieldCount>& texts);
    bool releaseClaim(QString* reason);
    bool rowIsLive();
    bool skipGoneRows(bool forward);
    bool showFirstLiveRow(bool fromStart);
    QVariantList cardValues() const;
    void showLockedBy(const QString& holder);
    void recordGone();
    // The shown record, found when the set was read again, was deleted by
    // another user before its row was read: the set is read again and the
    // record reported gone (recordGone).
    void recordGoneMeanwhile();
    // The claim holder of the shown row (storedText of Locked_Flag), or none
    // when another user deleted the row after the set was read again.
    std::optional<QString> shownHolder() const;
    void clearCard();
    void reportError(const EngineError& e, const QString& routine, bool endProgram);
    bool askToRefresh();
    RecordOutcome moveOne(bool forward);
    bool hasRows();

    AppState& state_;
    Card& card_;
    DialogHost* dialogs_;
    // The stored texts of the record as it was last shown (or written) on the
    // card, and its number: what this user saw, so that a save can tell the
    // fields another user changed meanwhile from the ones typed here.
    std::array<QString, CardFieldCount> displayed_;
    int displayedNumber_ = 0;
    // The record this program's claim is on (0: none).
    int claimedNumber_ = 0;
    bool unsavedCardKept_ = false;
    UndoStep undo_;
};

// The notice for a record that another user deleted while it was shown.
inline const QString RecordDeletedByOther =
    QStringLiteral("This record has been deleted by another user.");

// Removes every apostrophe, then the outer blanks.
QString StripApostrophes(const QString& text);

} // namespace qb
