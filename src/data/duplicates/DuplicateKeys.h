#pragma once

#include "data/Contact.h"

#include <QString>
#include <QStringList>

namespace qb {

// The forms in which the duplicate search compares the fields of two
// records: what people type differently about one and the same person or
// company reads alike in them.
namespace duplicatekeys {

// Lower case, letters with accents in their plain form ("Müller" -> "muller"),
// as the search folds them (searchtext::folded).
QString folded(const QString& text);
// The words of a name: folded, split at blanks, dots and commas, other
// punctuation dropped ("O'Neil" -> "oneil", "J.R." -> "j", "r"), titles
// (Mr, Mrs, Dr ...) at the front left out.
QStringList nameWords(const QString& text);
// A surname with letter case, accents, blanks and punctuation ignored
// ("Mac Donald", "MACDONALD" -> "macdonald").
QString surnameKey(const QString& surname);
// A company name with letter case, accents, blanks and punctuation ignored,
// "&" read as "and", a leading "The" and the legal-form words at its end
// (Ltd, Limited, Pty, Inc, Co, Company ...) left out: "The Acme Co. Pty
// Ltd" and "ACME" give the same key. "" when nothing else is left.
QString companyKey(const QString& company);
// A telephone number's last 8 digits, so spacing, punctuation, a leading 0
// or a country code do not count; "" for fewer than 6 digits.
QString phoneKey(const QString& phone);
// An e-mail address trimmed and in lower case; "" without an "@".
QString emailKey(const QString& email);
// A postcode without blanks, in upper case.
QString postcodeKey(const QString& postcode);
// An address line with letter case, accents, blanks and punctuation ignored.
QString addressKey(const QString& line);

} // namespace duplicatekeys

// One record as the duplicate search compares it; an empty member is a
// field that was blank.
struct DuplicateKeys {
    int record = 0;        // the record number
    QString surname;       // surnameKey
    QStringList forenames; // the first name's words; the initials' letters when it is blank
    QString company;       // companyKey
    QStringList phones;    // phoneKey of the four telephone fields, each once
    QString email;         // emailKey of the e-mail field
    QString postcode;      // postcodeKey
    QString address;       // addressKey of the first address line

    // A person's record: a surname or a first name. A company's: neither,
    // but a company name.
    bool isPerson() const { return !surname.isEmpty() || !forenames.isEmpty(); }
    bool isCompany() const { return !isPerson() && !company.isEmpty(); }

    // The keys of `contact`, stored under `record`; `emailColumn` is the
    // e-mail field's column (EmailFieldColumn), "" when there is none.
    static DuplicateKeys of(int record, const Contact& contact, const QString& emailColumn);
    // The fields `of` reads, with the e-mail field when there is one.
    static QList<Contact::Field> fields(const QString& emailColumn);
};

} // namespace qb
