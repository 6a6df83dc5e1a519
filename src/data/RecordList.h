#pragma once

#include "core/PackedLines.h"
#include "data/RecordListFormat.h"
#include "engine/Recordset.h"

#include <QString>
#include <optional>
#include <vector>

namespace qb {

class AppState;
class RecordListLines;
class RecordListWindow;
class RecordOperations;

// The record list of the main window's list view and the alphabet tabs:
// building the list (RebuildList, and the start-up build of Timer2), entering
// and leaving the list view, and the letter jump of a tab click.
//
// It works on state.mainRs through the record operations, fills `lines`
// (List2 and List1) and asks the rest of the window through `window`. The
// list-build state and the list-building flag live in the AppState.
class RecordList {
public:
    RecordList(RecordOperations& ops, RecordListLines& lines, RecordListWindow& window,
               ListTextWidth width);

    // How many times a build starts again after a read error before it
    // gives up, keeping the lines it has.
    static constexpr int MaxRestarts = 3;
    static inline const QString ProgressCaption = QStringLiteral("Rebuilding List (");
    // Shown when a build gave up after MaxRestarts.
    static inline const QString BuildIncomplete =
        QStringLiteral("The Record List Could Not Be Completed.\n"
                       "Use Refresh The List To Build It Again.");

    // Builds both lists from scratch over a clone of the main recordset,
    // offering window events after every record (the window paces them).
    // Does nothing while a build
    // is already running.
    void RebuildList();

    // A tick of Timer2: when the start-up build is pending (list-build state
    // 1) and no build runs, runs it. Returns true when the timer has nothing
    // more to do and can stop.
    bool Timer2Tick();

    // The toolbar's list button, from the record view: beeps while a build
    // runs; otherwise shows the list view with the line of the shown record
    // selected.
    void EnterListView();
    // Back to the record view (the toolbar's record-details button, the Find
    // dialog's list pick): shows the record of line `row` when it has one.
    // `toolbar`: the wait pointer shows meanwhile.
    void LeaveListView(std::optional<int> row, bool toolbar = true);
    // A double click on line `row` of List1: as LeaveListView, but a line
    // without a record number does nothing.
    void listLineDoubleClicked(int row);

    // A click on the alphabet tab with `caption` ("A" ... "Z", "Other").
    void JumpToLetter(const QString& letter);

    // The toolbar's delete button in the list view: removes the selected line
    // and deletes its record. Nothing when no line with a record number is
    // selected.
    void deleteSelectedLine();
    // The toolbar's refresh button: rebuilds the list unless a build runs.
    void refreshButton();

    RecordListLines& lines() { return lines_; }

    // How many rows the build reads from the file at a time (Recordset::
    // readRowsInFileOrder). A row read that another program deletes before
    // the build has made its line still gives its line, as if it had been
    // deleted just after being read; with 1 every row is read when its line
    // is made, so such a delete restarts the build.
    static constexpr int DefaultReadAheadRows = Recordset::DefaultRowsPerRead;
    void setReadAheadRows(int rows) { readAheadRows_ = rows < 1 ? 1 : rows; }

private:
    // Hands the lines of a build to the list in the clone's order.
    // `numbers`: the record number of each made line, in the order made.
    void showMadeLines(PackedLines& made, const std::vector<int>& placeOf,
                       const std::vector<qint64>& numbers);
    bool findRecordNumber(int number);
    void jumpInRecordView(const QString& letter);

    RecordOperations& ops_;
    AppState& state_;
    RecordListLines& lines_;
    RecordListWindow& window_;
    ListTextWidth width_;
    int readAheadRows_ = DefaultReadAheadRows;
};

} // namespace qb
