#pragma once

#include <QString>

namespace qb {

// The forms of postcodes, shared by the address clean-up pass and the
// imports' reading of whole addresses.

// True when each position of the pattern passes: under "X" a character with
// code 65 to 122, under "9" a digit 0 to 9, under any other pattern character
// that same character. Only as many characters of the text as the pattern is
// long are looked at; a missing character counts as a space.
bool MatchesPattern(const QString& text, const QString& pattern);

// A United Kingdom postcode: an outward part (before the first space) of the
// form A9, A9A, A99, AA9, AA9A or AA99, and an inward part (after it) that is
// empty or of the form 9AA. A text without a space is never a postcode.
bool IsUkPostcode(const QString& postcode);

} // namespace qb
