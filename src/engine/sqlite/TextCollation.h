#pragma once

#include <QStringList>

struct sqlite3;

namespace qb::textrules {

// Name of the case-folding collation that every connection registers. The
// engine names it in its queries only (CaseRules.h); files made by earlier
// builds still declare it on their text columns.
inline constexpr const char* CollationName = "QB_NOCASE";

// Reads one character from UTF-8 text and advances p. A byte that does not
// start a valid sequence reads as U+DC00 + byte, so every input compares in a
// fixed order.
char32_t nextChar(const unsigned char*& p, const unsigned char* end);

char32_t foldNonAscii(char32_t c);

// The character with letter case removed (Unicode simple case folding).
inline char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return foldNonAscii(c);
}

// Compares two UTF-8 texts ignoring letter case, character by character after
// case folding: <0, 0 or >0. For ASCII text this is the order of SQLite's
// NOCASE. Total and stable, so indexes built with it stay valid.
int compareIgnoringCase(const char* a, int na, const char* b, int nb);

// Every text that compares equal to `text` ignoring case (compareIgnoringCase)
// up to the letter case of ASCII letters, which SQLite's NOCASE ignores: so
// "X COLLATE NOCASE IN (variants)" is "X equals text ignoring case", and an
// index of NOCASE serves it. "Müller" gives Müller and MÜller ("MÜLLER" is
// among them for NOCASE); a text with no letter outside ASCII and no K or S
// (which the Kelvin sign and the long s fold to) gives itself. Empty when
// there would be more than `limit`.
QStringList caseVariants(const QString& text, int limit);

// Registers the collation on a connection.
void registerCollation(sqlite3* db);

} // namespace qb::textrules
