#pragma once

#include "data/Contact.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qb {

// The setting "Name Format": four characters, "1" to use a name part,
// in the order surname, initials, forename, title. The parts always appear
// in the order title, forename, initials, surname.
struct NameFormat {
    bool surname = true;
    bool initials = true;
    bool forename = true;
    bool title = true;

    // A character other than "1" (or a missing one) leaves its part out.
    static NameFormat parse(const QString& setting);
};

// The setting "Address Format": the address layout ("1", "2" or "3"; any
// other character places no town values), whether the country and the
// company name are included, and the main window's tooltip switch.
struct AddressFormat {
    QChar layout = QLatin1Char('1');
    bool country = true;
    bool company = true;
    bool tooltips = false;

    static AddressFormat parse(const QString& setting);
    // 1, 2 or 3; 0 for any other layout character.
    int layoutNumber() const;
    // The address values of a mail-merge line: 4 (layout 1), 5 (layout 2) or
    // 6 (any other layout).
    int addressColumns() const;
};

// The fields of a contact that names and addresses are made of (title,
// first name, initials, surname, company, the address lines, suburb, state,
// postcode, country): a ContactReader of these gives what FormatName,
// AddressValues and the texts made of them need, each value trimmed of blanks.
const QList<Contact::Field>& NameAndAddressFields();

// Whether an address in `country` is in the user's own country `home` (the
// setting "Country"): "USA" for home "USA", "UNITED KINGDOM" for home "UK",
// "AUSTRALIA" for home "AUST", compared after upper-casing the country. Any
// other home value (the preferences' "Australia" too) has no own country.
bool IsHomeCountry(const QString& home, const QString& country);

// The name by "Name Format": the included parts that are not empty, in the
// order title, forename, initials, surname, joined by single blanks; empty
// when there are none ("Mr John L Smith"; "1001" gives "Mr Smith").
QString FormatName(const NameFormat& format, const Contact& c);

// The address values of a mail-merge line: the street lines that are not
// empty, then the town values of the layout (layout 1: suburb, state and
// postcode joined by blanks; layout 2: suburb, then state and postcode; layout
// 3: each alone; empty ones left out), padded with empty values at the end to
// format.addressColumns().
QStringList AddressValues(const AddressFormat& format, const Contact& c);

} // namespace qb
