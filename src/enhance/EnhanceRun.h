#pragma once

#include <QString>
#include <functional>

namespace qb {

class RecordOperations;

// The texts of a record that the clean-up pass ("&Enhance Data") rewrites,
// named after the columns of Records. Telephone numbers, comments and the
// extra fields are never touched.
struct EnhanceFields {
    QString Title;
    QString First_Name;
    QString Surname;
    QString Initials;
    QString Address_Line_1;
    QString Address_Line_2;
    QString Address_Line_3;
    QString Suburb;
    QString State;
    QString Postcode;
    QString Country;
    QString Company_Name;

    bool operator==(const EnhanceFields&) const = default;
};

// One record as the pass leaves it. Every value is trimmed first; then
//   Title, First_Name, Surname, Address_Line_2, Address_Line_3: word
//     capitals, cut to 10, 20, 30, 30, 30 characters;
//   Address_Line_1: word capitals with a leading "Po " made "PO " and a
//     leading "Gpo " made "GPO ", cut to 30;
//   Initials, Suburb, Postcode, State, Country: upper case, cut to 5, 20, 17,
//     17, 20 (state and postcode to 17, short of their field length of 20);
//   Company_Name: company capitals, cut to 50.
// The address rules then run on line 1, postcode, suburb, state and country
// (trimmed again) with the home country `homeCountry` (the setting "Country"),
// and their results are cut once more: line 1 to 30, suburb to 20, state to
// 17, country to 20; the postcode stays as the rules return it. Values come
// out without outer blanks. Lengths count characters, never half of one.
EnhanceFields EnhanceRecord(const EnhanceFields& fields, const QString& homeCountry);

// What the pass asks of the main window. Unset members do nothing.
struct EnhanceWindow {
    // One step of the status strip Picture1 (DrawProgressStrip): the caption
    // "Enhancing Data (" with `done` records passed of `total`. Called when
    // the whole-number percentage changes, and once more at the end with
    // done == total.
    std::function<void(const QString& caption, qint64 done, qint64 total)> drawProgress;
    // Empties the status strip when the pass ends, however it ends.
    std::function<void()> clearProgress;
    // Disables (false) the main window while the pass runs and enables it
    // (true) again on every way out.
    std::function<void(bool enabled)> setWindowEnabled;
    // Called with a row's Record_Number after the row was read and found
    // free, just before it is written, inside the write transaction. Tests
    // use it to put a claim between the two.
    std::function<void(int recordNumber)> beforeRowWrite;
};

// The caption of the pass's progress steps.
inline const QString EnhanceProgressCaption = QStringLiteral("Enhancing Data (");

// "&Enhance Data": cleans every record of the open database (ops.state().db)
// in the order of the main recordset, with EnhanceRecord and the home country
// of ops.state().settings.Country. The caller has settled the shown record.
//
// - A Header record count of 0 (read afresh from the file) shows "There Are
//   No Names & Addresses To Enhance" and changes nothing.
// - Otherwise the wait pointer shows (Hourglass), ReplyFlag becomes "" and
//   the window is disabled. The main recordset is read again, so rows other
//   users added are cleaned too, and walked row by row; window events are
//   offered after every row (EventPacer).
// - A row whose Locked_Flag is not empty (a user holds it, or an old claim
//   was left behind) keeps every value. The write of a row also requires an
//   empty Locked_Flag, and a row that would change is read again inside the
//   write transaction and written there, so a claim that another user makes
//   during the pass is never written over. Rows the pass would not change
//   are not written and take no write lock.
// - The pass commits once more than 50 rows have been passed since the last
//   commit (at most 51 rows to a transaction), and once at the end, so other
//   users see the cleaned rows in batches. After each commit the file's write
//   lock stays free for a moment (2 ms), so other users' claims and saves,
//   which wait for it, get through during a long pass.
// - Afterwards the record shown before is shown again (with its cleaned
//   values), or a new record is started when the card held none; the window
//   is enabled, the strip cleared and the pointer restored.
// - A failure of the engine (a row or the file held by another user too
//   long, a full disk, a lost connection) rolls the open transaction back
//   (batches committed before it stay cleaned), ends the pass the same way
//   and reports the error through ReportError with the routine name
//   "Enhance_Data", never ending the program.
//
// A call made while a pass is running (from a window event) does nothing.
void EnhanceAllRecords(RecordOperations& ops, const EnhanceWindow& window);

} // namespace qb
