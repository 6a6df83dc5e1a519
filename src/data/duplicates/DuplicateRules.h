#pragma once

#include <QList>
#include <QString>

namespace qb {

struct DuplicateKeys;

// When two records are probably the same person or company. A name alone is
// never enough: two people of the same name are paired only when a
// telephone, the e-mail, or the address or postcode agrees as well.

// How two people's names agree.
//  Same: the same surname and first name; a middle name or initial that only
//        one side has, or one written as an initial, does not count
//        ("John A Smith" and "John Smith").
//  Compatible: the same surname, and a first name that is an initial of the
//        other's ("J. Smith" and "John Smith") or is missing on one side.
//  Different: anything else (a different surname, "John" and "Jane",
//        "John A" and "John B").
enum class NameAgreement { Different, Compatible, Same };
NameAgreement compareNames(const DuplicateKeys& a, const DuplicateKeys& b);

// Why two records are taken for the same.
enum class DuplicateReason {
    SameTelephone,         // a telephone number in common, and compatible names
    SameEmail,             // the same e-mail address, and compatible names
    SameNameAndAddress,    // the same name and first address line, no other postcode
    SameNameAndPostcode,   // the same name and postcode, no other address line
    SameCompanyAndAddress, // companies: the same name and first address line
    SameCompanyAndPostcode // companies: the same name and postcode, no other address line
};
// What the merge window shows for a reason ("same telephone").
QString duplicateReasonText(DuplicateReason reason);

// The reasons that make `a` and `b` the same person or company, none when
// they are not. People are compared with people and companies (records
// without a person's name) with companies:
//  - a telephone number or the e-mail in common pairs two people whose names
//    are at least compatible, and two companies of the same name. A
//    telephone shared by different people or differently named companies
//    (one reception desk, one household) does not pair them;
//  - the same name (Same, for people) pairs with the same first address
//    line where the postcodes do not differ, or with the same postcode where
//    the first address lines do not differ (one of them is blank).
QList<DuplicateReason> duplicateReasons(const DuplicateKeys& a, const DuplicateKeys& b);

} // namespace qb
