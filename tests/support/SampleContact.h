#pragma once

#include "data/Contact.h"

namespace qb::test {

// Mr John L Smith of Acme Ltd, 10 Highett Street, Marlow, Bucks, SL7 6JS,
// United Kingdom: the contact the name and address texts are tried on.
inline Contact smith() {
    Contact c;
    c[Contact::Title] = QStringLiteral("Mr");
    c[Contact::FirstName] = QStringLiteral("John");
    c[Contact::Initials] = QStringLiteral("L");
    c[Contact::Surname] = QStringLiteral("Smith");
    c[Contact::CompanyName] = QStringLiteral("Acme Ltd");
    c[Contact::AddressLine1] = QStringLiteral("10 Highett Street");
    c[Contact::Suburb] = QStringLiteral("Marlow");
    c[Contact::State] = QStringLiteral("Bucks");
    c[Contact::Postcode] = QStringLiteral("SL7 6JS");
    c[Contact::Country] = QStringLiteral("United Kingdom");
    return c;
}

} // namespace qb::test
