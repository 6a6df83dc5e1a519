#pragma once

#include "data/Contact.h"
#include "engine/SearchIndex.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qb {

class Database;

// The "Anywhere" search: finds the records holding what a user typed in any
// of their 27 fields, through the index the file keeps (never a walk over
// the Records table). It matches any part of a word and ignores letter case
// and accents (Muller finds Müller); telephone numbers match on their digits
// whatever their spacing and punctuation ("0412 345" finds "(04) 1234-5678").

// The index of the Records table: every field of a Contact, the four
// telephone fields also by their digits.
const SearchIndexLayout& recordsSearchLayout();

// What a user typed, as the search reads it. The text is split into words at
// blanks; each word is folded (accents to their plain letters, lower case).
// A word of digits and telephone punctuation only ("(04)", "1234-5678")
// stands for its digits, and a text made of nothing else is one number
// ("0412 345" -> "0412345"). Every word must be found in the record. Words of
// three characters or more are looked up in the index; shorter ones only
// narrow what those found.
struct AnywhereQuery {
    SearchTerms terms;

    // Nothing but blanks was typed.
    bool isEmpty() const { return terms.words.isEmpty() && terms.shortWords.isEmpty(); }
    // Something was typed, but no word of three characters or more.
    bool isTooShort() const { return terms.words.isEmpty() && !terms.shortWords.isEmpty(); }
};
AnywhereQuery anywhereQuery(const QString& typed);

// The texts the windows show for a search that cannot run.
namespace anywheretext {
// The file has no index yet (another user had it open whenever it was
// opened since this build): "The search index of this database is built the
// next time the database is opened while no other user has it open."
QString indexMissing();
// "Type at least three letters or digits to search."
QString tooShort();
} // namespace anywheretext

// How a search ended: the records found, or why there are none to fetch.
struct AnywhereResult {
    enum class Status { Found, Empty, TooShort, IndexMissing };
    Status status = Status::Empty;
    // With Found: the record numbers, in rising order, fetched on demand
    // (SearchMatches). It must be dropped before the database is closed.
    std::unique_ptr<SearchMatches> matches;
    // The text for TooShort and IndexMissing, "" otherwise.
    QString message() const;
};
AnywhereResult searchAnywhere(Database& db, const AnywhereQuery& query);

// The first field of the contact, in the card's order, that holds a word of
// the query of three characters or more (or, when none does, a shorter
// one), compared as the search compares: the field to show for a record the
// search found. Nothing when no field holds any.
std::optional<Contact::Field> matchedField(const Contact& contact, const AnywhereQuery& query);

// Whether the file has the index of the Records table, and building it for
// a file that has not (one write transaction; progress(done, total) is
// called now and then).
bool hasAnywhereIndex(Database& db);
void buildAnywhereIndex(Database& db,
                        const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace qb
