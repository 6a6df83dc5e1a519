#pragma once

#include <QString>
#include <span>

namespace qb::searchtext {

// The text rules of the search over every field of a record, shared by the
// index the file keeps (written as SQL the stock sqlite3 shell runs too) and
// by the words a user types, so both sides fold alike.

// A Latin letter with an accent and its plain form in lower case ("Ü" -> "u",
// "ß" -> "ss", "Æ" -> "ae"): every letter of the Latin-1 Supplement and of
// Latin Extended-A, both cases.
struct AccentFold {
    char16_t letter;
    const char* plain;
};
std::span<const AccentFold> accentFolds();

// What joins the fields of a record in the index: a control character, which
// no searched word holds (words are split at control characters), so no
// searched piece spans two fields.
inline constexpr char16_t FieldSeparator = 0x1f;

// The characters telephone numbers are written with besides their digits:
// blanks and ( ) - . + /
inline constexpr char16_t PhonePunctuation[] = u" ()-.+/";
bool isPhonePunctuation(QChar c);

// The text as the search compares it: composed (NFC), letters with accents
// in their plain form, lower case.
QString folded(const QString& text);

// A telephone field's text without its punctuation ("(04) 1234-5678" ->
// "0412345678"); other characters stay.
QString phoneDigits(const QString& text);

// Whether text holds a digit and nothing but digits, phone punctuation and
// blanks ("0412 345", "(04) 1234-5678").
bool isPhoneNumber(const QString& text);

} // namespace qb::searchtext
