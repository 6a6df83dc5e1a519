/*
 * Decides whether two records may be the same person or company and gives the reasons. Names act
 * as a gate: records whose names contradict each other get no reasons, even with a common
 * telephone number. Past the gate, telephone and e-mail count by themselves, while address and
 * postcode count only with an equal company or a fully agreeing name. Blank keys neither support
 * nor contradict a match.
 */
#include "data/duplicates/DuplicateRules.h"

#include "data/duplicates/DuplicateKeys.h"

namespace qb {

namespace {

// Whether one word is the other, or an initial of it.
bool wordsAgree(const QString& a, const QString& b) {
    // Works the same in both directions: "j" agrees with "john", but "jo" does not, since only a
    // single letter counts as an initial.
    if (a == b)
        return true;
    if (a.size() == 1)
        return b.startsWith(a);
    return b.size() == 1 && a.startsWith(b);
}

bool shareAPhone(const DuplicateKeys& a, const DuplicateKeys& b) {
    for (const QString& phone : a.phones)
        if (b.phones.contains(phone))
            return true;
    return false;
}

// Both given and equal / both given and not equal.
bool agree(const QString& a, const QString& b) {
    // Testing one side for blank is enough, as equality carries it over to the other.
    return !a.isEmpty() && a == b;
}
bool differ(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && a != b;
}

} // namespace

// Surnames must be equal, so a blank one matches only another blank one. A surname without a first
// name is Compatible with any first name.
NameAgreement compareNames(const DuplicateKeys& a, const DuplicateKeys& b) {
    if (!a.isPerson() || !b.isPerson() || a.surname != b.surname)
        return NameAgreement::Different;
    if (a.forenames.isEmpty() || b.forenames.isEmpty())
        return a.surname.isEmpty() ? NameAgreement::Different : NameAgreement::Compatible;
    // Only the words both names have are compared: "John Paul" and "John" are Same, "J" and "John"
    // Compatible, "John Paul" and "John Mark" Different.
    const qsizetype both = std::min(a.forenames.size(), b.forenames.size());
    for (qsizetype i = 0; i < both; ++i)
        if (!wordsAgree(a.forenames[i], b.forenames[i]))
            return NameAgreement::Different;
    return a.forenames.first() == b.forenames.first() ? NameAgreement::Same
                                                      : NameAgreement::Compatible;
}

QString duplicateReasonText(DuplicateReason reason) {
    switch (reason) {
    case DuplicateReason::SameTelephone:
        return QStringLiteral("same telephone");
    case DuplicateReason::SameEmail:
        return QStringLiteral("same e-mail");
    case DuplicateReason::SameNameAndAddress:
        return QStringLiteral("same name and address");
    case DuplicateReason::SameNameAndPostcode:
        return QStringLiteral("same name and postcode");
    case DuplicateReason::SameCompanyAndAddress:
        return QStringLiteral("same company and address");
    case DuplicateReason::SameCompanyAndPostcode:
        return QStringLiteral("same company and postcode");
    }
    return QString();
}

QList<DuplicateReason> duplicateReasons(const DuplicateKeys& a, const DuplicateKeys& b) {
    bool sameName = false;
    if (a.isPerson() && b.isPerson()) {
        const NameAgreement names = compareNames(a, b);
        if (names == NameAgreement::Different)
            return {};
        // Names that are merely Compatible pass the gate, but leave telephone and e-mail as the
        // only possible reasons.
        sameName = names == NameAgreement::Same;
    } else if (!a.isCompany() || !b.isCompany() || a.company != b.company) {
        // A person paired with a company ends here too, as does a record that is neither.
        return {};
    }
    // Both records are of the same kind by now, so one of them answers for both.
    const bool company = a.isCompany();

    QList<DuplicateReason> reasons;
    if (shareAPhone(a, b))
        reasons << DuplicateReason::SameTelephone;
    if (agree(a.email, b.email))
        reasons << DuplicateReason::SameEmail;
    if (company || sameName) {
        // Gives at most one of the two reasons. Equal addresses with one postcode blank give the
        // address reason; equal addresses with postcodes "2000" and "3000" give none.
        if (agree(a.address, b.address) && !differ(a.postcode, b.postcode))
            reasons << (company ? DuplicateReason::SameCompanyAndAddress
                                : DuplicateReason::SameNameAndAddress);
        else if (agree(a.postcode, b.postcode) && !differ(a.address, b.address))
            reasons << (company ? DuplicateReason::SameCompanyAndPostcode
                                : DuplicateReason::SameNameAndPostcode);
    }
    return reasons;
}

} // namespace qb
