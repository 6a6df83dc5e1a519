#pragma once

#include "data/ListLineText.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace qb {

class AppState;
class Recordset;

// "Containing" finds T anywhere in the surname or company name, "Matching"
// finds the surname or company name equal to T; letter case is ignored.
// "Anywhere" finds every word of T in any field through the search index
// (AnywhereSearch.h): any part of a word, letter case and accents ignored,
// telephone numbers by their digits.
enum class FindMode { Containing, Matching, Anywhere };
// What the result lines show after the name: the address, or the telephone
// numbers.
enum class ResultDisplay { Address, Telephone };

// The criteria on the main recordset for the search text T with their bound
// values. T is used exactly as typed; in "Containing" mode the characters
// that mean something in a LIKE pattern (* ? # [) are enclosed in brackets so
// that they stand for themselves.
struct FindCriteria {
    QString criteria;
    QVariantList params;
};
FindCriteria findCriteria(const QString& text, FindMode mode);
// T with every * ? # [ written as [*] [?] [#] [[].
QString EscapeLikePattern(const QString& text);

// Combined length, in characters, of the result lines past which the search
// stops gathering.
constexpr int MaxResultChars = 63000;
// Matches of an "Anywhere" search placed in the recordset's order at most;
// far more than MaxResultChars lets the window show.
constexpr int MaxAnywhereMatches = 20000;

struct FindRequest {
    QString text; // T, exactly as typed
    FindMode mode = FindMode::Containing;
    ResultDisplay display = ResultDisplay::Address;
    TextWidthFn width;                   // twips of a text in the result list's font
    std::function<void()> processEvents; // run after each match; may be unset
    std::function<bool()> cancelled;     // checked after each match; may be unset
};

struct FindOutcome {
    enum class Kind {
        NoMatch,         // nothing found (message shown)
        InvalidCriteria, // the engine refused the first search (message shown)
        Cancelled,       // cancelled() answered true during the search
        Found            // lines holds at least one result line
    };
    Kind kind = Kind::NoMatch;
    // One line per match, in the order of the main recordset: fitted name,
    // tab, address or telephone column, four tabs, " " and the record number.
    // An "Anywhere" line shows the field that matched instead of the
    // address or telephones: its caption, ": " and its text.
    QStringList lines;
    // The record number of the last match, as text.
    QString lastRecordNumber;
    // The lines passed MaxResultChars and the search stopped early (message shown).
    bool tooMany = false;
    // An engine error ended the gathering after the first match (message
    // shown); lines holds what was found before it.
    bool interrupted = false;
};

// The search of the Find dialog over state.mainRs, whose current record it
// moves. Shows the wait pointer while it runs and its messages through
// state.prompter: "No Records Found Matching Your Criteria", the invalid
// characters message, the too-many message and the interruption message.
FindOutcome FindMatchingRecords(AppState& state, const FindRequest& request);

// The record number of a result line: the text after its last tab, trimmed.
QString ResultLineRecordNumber(const QString& line);

// Moves rs to the record whose Record_Number is number (text). False, with
// the position unchanged, when there is none. Throws EngineError.
bool MoveToRecordNumber(Recordset& rs, const QString& number);

namespace findtext {
inline const QString NoRecords = QStringLiteral("No Records Found Matching Your Criteria");
inline const QString InvalidCharacters =
    QStringLiteral("Your Selection Criteria Contained\nInvalid Characters.");
inline const QString TooMany = QStringLiteral("There Were Too Many Items Selected To Fit In\n"
                                              "The Search Results Window.\n"
                                              "Please Refine Your Search Criteria To\n"
                                              " Include All Matches.");
inline const QString Interrupted = QStringLiteral("The Search Was Stopped By A Database Error:");
inline const QString InterruptedPartial =
    QStringLiteral("Only The Matches Found Before The Error Are Offered.");
} // namespace findtext

} // namespace qb
