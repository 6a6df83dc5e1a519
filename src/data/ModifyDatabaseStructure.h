#pragma once

#include <QString>
#include <array>
#include <functional>

namespace qb {

class AppState;

// What the restructuring reads from and asks of the Create dialog in its
// modify mode. Rows are n = 1..10 (index n - 1).
struct StructureForm {
    std::array<QString, 10> captions; // Text1 .. Text10
    std::array<QString, 10> lengths;  // Text11 .. Text20, as typed
    std::array<bool, 10> clearData{}; // Check1 .. Check10
    // Puts the focus on length box n after a refused length.
    std::function<void(int n)> focusLength;
    // One step of the dialog's progress strip Picture1 (DrawProgressStrip),
    // caption "Modifying Database (": called when the whole-number percentage
    // changes, and once more at the end with done == total.
    std::function<void(const QString& caption, qint64 done, qint64 total)> drawProgress;
    // Lets pending window events run.
    std::function<void()> processEvents;
};

enum class ModifyOutcome {
    Invalid,  // a length was refused; the dialog stays open for correction
    Failed,   // the copy could not be made (reported); QUILLBOX.MDB unchanged
    Replaced, // QUILLBOX.MDB now has the new extra fields
    Kept,     // records could not be copied and the user kept the database
};

// Changes the extra fields of the database that state.db holds exclusively
// (ReserveDatabase ""). Checks the lengths ("Field n length must be greater
// than zero": boxes 1 to 7 count the number the text starts with, boxes 8 to
// 10 must be a whole number as typed), then builds QBCOPY.MDB in the database
// folder with the new definitions and copies every record into it, values
// bound: extra fields that are cleared or unused become empty, the others are
// cut to their new lengths (a null value counts as empty), locks are not
// carried over. The copy is committed in batches of 100 and checked whole
// (integrity, row count, Header) before it takes the place of QUILLBOX.MDB
// (replaceFile: one rename, or written into the file where the folder's sticky
// bit forbids renaming over another user's file).
// Records that could not be copied are counted and the user asked whether to
// go on without them. Every failure is reported and leaves QUILLBOX.MDB as it
// was; a copy left by an interrupted run is removed first (emptied and built
// in when it is another user's in a folder with the sticky bit). After
// Replaced and Kept state.db and state.mainRs are closed (the caller reopens
// shared); after Invalid and Failed the exclusive database stays open.
ModifyOutcome ModifyDatabaseStructure(AppState& state, StructureForm& form);

} // namespace qb
