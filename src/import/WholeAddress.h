#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qb {

class Contact;

// An address written whole, its parts parted by commas or line breaks.
struct WholeAddressParts {
    QStringList street; // one entry per part, in order
    QString suburb;
    QString state;
    QString postcode;
    QString country;
};

// Reads an address written whole ("999 Super Way, Super, CA, 94043", "1600
// Amphitheatre Pkwy, Mountain View, CA 94043, USA", "1 George St, Sydney NSW
// 2000", "Flat 2, 10 Downing Street, London SW1A 2AA"), from its end:
// - a last part without digits after the postcode is the country;
// - the postcode ends the last part: a number of 3 to 6 digits (a "-" and 3 or
//   4 more may follow) or a United Kingdom postcode (IsUkPostcode) of two
//   words;
// - the state is an abbreviation of 2 or 3 capital letters ("CA", "NSW"),
//   standing as the part before the postcode or as its last word;
// - the part before them is the suburb, and the parts before it the street.
// At least one part of street stays. Nothing (nullopt) when there is no such
// postcode or only one part: then nothing of the address can be told apart.
std::optional<WholeAddressParts> SplitWholeAddress(const QString& text);

// How the values of a comma separated file's column for Address Line 1 fill
// a record, given the columns its layout fills:
// - when the layout fills neither Address Line 2 nor 3, nor the suburb, the
//   state or the postcode, an address that SplitWholeAddress reads fills them
//   (the street's parts the address lines, more than three joined by ", " in
//   the third), and the country unless the layout fills it;
// - otherwise, while Address Line 2 and 3 are not filled by the layout, a value
//   of several lines fills the address lines with its first three;
// - otherwise the value goes whole into Address Line 1.
class WholeAddressColumn {
public:
    explicit WholeAddressColumn(const QStringList& layoutColumns);

    void fill(Contact& record, const QString& value) const;

private:
    bool linesFree_ = false;   // Address Line 2 and 3 not in the layout
    bool townFree_ = false;    // suburb, state and postcode not in the layout
    bool countryFree_ = false; // country not in the layout
};

} // namespace qb
