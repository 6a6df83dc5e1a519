#pragma once

#include <QString>

namespace qb {

class AppState;
class Card;
class DialogHost;

// The record commands on the card: showing, claiming, saving, adding,
// deleting and moving. Every one runs without a screen: the card may be the
// main window's boxes or a MemoryCard. Messages go through state.prompter.
class RecordOperations {
public:
    RecordOperations(AppState& state, Card& card, DialogHost* dialogs = nullptr);

    // Showing the record.
    void ShowCurrentRecord();
    bool FormHasData() const;

    // Key press in record box `box` (cardFields() index) with the key code
    // (13 Enter, 9 Tab, 27 Escape, a character code otherwise) after the box's
    // own keys were handled: claims the record when needed. Returns true when
    // the key must be swallowed.
    bool claimForKeyPress(int keyCode);

    // Claims and change detection.
    void ClaimRecordLock(int keyCode, const QString& skipName);
    void ReleaseRecordLock();
    bool FormDiffersFromRecord(const QString& skipName) const;

    // Saving, adding, deleting.
    void SettleCurrentRecord();
    void SaveRecord();
    int AllocateRecordNumber(int number);
    void StartNewRecord();
    void DeleteRecord();
    void RequeryAndRefind();

    // Moving.
    void MoveToFirstRecord();
    void MoveToLastRecord();
    void MoveToNextRecord();
    void MoveToPreviousRecord();
    void FindRecordCommand();

    // Opens the database again and shows record `number` (a new card when 0).
    void ReopenAndFind(const QString& number);

    AppState& state() { return state_; }
    Card& card() { return card_; }

private:
    AppState& state_;
    Card& card_;
    DialogHost* dialogs_;
};

// Removes every apostrophe, then the outer blanks.
QString StripApostrophes(const QString& text);

} // namespace qb
