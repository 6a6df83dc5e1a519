#pragma once

#include "data/PostcodePatterns.h" // MatchesPattern, IsUkPostcode

#include <QString>

namespace qb {

// Text rules of the address clean-up pass ("&Enhance Data"). Pure functions:
// no database, no settings file; the home country is handed in by the caller.
//
// Letter case of non-ASCII letters follows Unicode (é and É), one character
// for one character, so a text keeps its length (ß stays ß).

// Upper case, one character for one character.
QString UpperCase(const QString& text);

// Word capitals: the first character is upper-cased; every later character is
// upper-cased after one of the separators - space / ( { [ ' ) ] } and
// lower-cased otherwise; the first character never counts as a separator.
// "JOHN O'BRIEN-SMITH" gives "John O'Brien-Smith", "smith's" gives "Smith'S",
// "(REAR) 1 MAIN ST" gives "(rear) 1 Main St".
QString CapitaliseWords(const QString& text);

// Company capitals: word capitals, then a two-letter word before the first
// " & " is upper-cased ("Smith Ab & Co" gives "Smith AB & Co"), the text is
// trimmed, and a single letter after the first apostrophe that ends a word is
// lower-cased ("Brown'S Hardware" gives "Brown's Hardware", "O'Neil" stays).
QString CapitaliseCompanyName(const QString& text);

// The fields of a record that the address rules read and change, named after
// the columns of Records. They come in trimmed, with Suburb, State, Postcode
// and Country already upper case.
struct AddressFields {
    QString Address_Line_1;
    QString Postcode;
    QString Suburb;
    QString State;
    QString Country;

    bool operator==(const AddressFields&) const = default;
};

// Applies the address rules to one record and returns the changed fields.
// homeCountry is the setting "Country" as stored ("UK", "USA", "AUST", ...);
// it is compared exactly: "UK" adds the postcode rule, "AUST" the state and
// country by postcode and the state written at the end of the suburb.
AddressFields ApplyAddressRules(AddressFields fields, const QString& homeCountry);

} // namespace qb
