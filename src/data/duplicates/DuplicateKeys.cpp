/*
 * Reduces the fields of a contact to keys that can be compared with plain equality. Names and
 * companies pass through folding and splitting into words, while surnames and address lines keep
 * just their folded letters and digits. DuplicateKeys::of applies these functions to one contact,
 * and DuplicateKeys::fields names the fields it needs. An empty key stands for "nothing to
 * compare", so the code that uses the keys has to test for it before taking two equal keys as a
 * match.
 */
#include "data/duplicates/DuplicateKeys.h"

#include "data/Card.h"
#include "engine/SearchText.h"

#include <algorithm>
#include <array>

namespace qb {

namespace duplicatekeys {

namespace {

bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Words at the front of a name that are no part of it.
bool isTitle(const QString& word) {
    // The list is in lower case, so the word must already be folded; the same holds for
    // isLegalForm.
    static const std::array<QLatin1StringView, 14> titles{
        QLatin1StringView("mr"),   QLatin1StringView("mrs"),   QLatin1StringView("ms"),
        QLatin1StringView("miss"), QLatin1StringView("mx"),    QLatin1StringView("dr"),
        QLatin1StringView("prof"), QLatin1StringView("sir"),   QLatin1StringView("dame"),
        QLatin1StringView("rev"),  QLatin1StringView("fr"),    QLatin1StringView("lady"),
        QLatin1StringView("lord"), QLatin1StringView("master")};
    return std::find(titles.begin(), titles.end(), word) != titles.end();
}

// Words at the end of a company name that only say its legal form.
bool isLegalForm(const QString& word) {
    static const std::array<QLatin1StringView, 14> forms{
        QLatin1StringView("ltd"),  QLatin1StringView("limited"),
        QLatin1StringView("pty"),  QLatin1StringView("proprietary"),
        QLatin1StringView("inc"),  QLatin1StringView("incorporated"),
        QLatin1StringView("co"),   QLatin1StringView("company"),
        QLatin1StringView("corp"), QLatin1StringView("corporation"),
        QLatin1StringView("llc"),  QLatin1StringView("plc"),
        QLatin1StringView("gmbh"), QLatin1StringView("pl")};
    return std::find(forms.begin(), forms.end(), word) != forms.end();
}

// The folded text's words: split at blanks, dots and commas (and at "&",
// which stands as the word "and"), each word's other punctuation dropped.
QStringList words(const QString& text) {
    // "Smith-Jones & Co." gives "smithjones", "and", "co": the hyphen vanishes without ending the
    // word.
    QStringList out;
    QString word;
    // An empty word is not stored, so several separators in a row, as in ". ", leave no gap in the
    // list.
    auto endWord = [&] {
        if (!word.isEmpty())
            out << word;
        word.clear();
    };
    for (const QChar c : folded(text)) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (c == u'&') {
            endWord();
            out << QStringLiteral("and");
        } else if (c.isSpace() || c == u'.' || c == u',') {
            endWord();
        }
    }
    // The last word has no separator after it and would be lost without this call.
    endWord();
    return out;
}

// The text's letters and digits only, folded.
QString lettersAndDigits(const QString& text) {
    // Unlike words(), this drops "&" altogether.
    QString out;
    for (const QChar c : folded(text))
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

} // namespace

// For plain ASCII, lower case is all the folding needed, so the fuller search folding is kept for
// text with other characters.
QString folded(const QString& text) {
    return isAscii(text) ? text.toLower() : searchtext::folded(text);
}

QStringList nameWords(const QString& text) {
    QStringList out = words(text);
    // Removes several titles in a row: "Prof. Dr. Anna" leaves "anna". A text of titles alone
    // leaves an empty list.
    while (!out.isEmpty() && isTitle(out.first()))
        out.removeFirst();
    return out;
}

QString surnameKey(const QString& surname) {
    return lettersAndDigits(surname);
}

// The legal forms and "and" are removed in one loop because they can follow each other: "Jones &
// Co Ltd" loses "ltd", "co" and then "and", leaving "jones". Joining the rest without blanks makes
// "Blue Sky" and "Bluesky" equal.
QString companyKey(const QString& company) {
    QStringList w = words(company);
    if (!w.isEmpty() && w.first() == QLatin1String("the"))
        w.removeFirst();
    // "Acme Pty Ltd", "Acme & Co": the form and an "and" left before it go.
    while (!w.isEmpty() && (isLegalForm(w.last()) || w.last() == QLatin1String("and")))
        w.removeLast();
    return w.join(QString());
}

QString phoneKey(const QString& phone) {
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit())
            digits += c;
    // "+61 2 5550 1234" and "(02) 5550 1234" both give "55501234". A number of 6 or 7 digits is
    // kept whole.
    return digits.size() < 6 ? QString() : digits.right(8);
}

// Accents are not folded here, so addresses that differ in them stay different.
QString emailKey(const QString& email) {
    const QString key = email.trimmed().toLower();
    return key.contains(u'@') ? key : QString();
}

// Only white space goes; a hyphen in a postcode still counts.
QString postcodeKey(const QString& postcode) {
    QString out;
    for (const QChar c : postcode)
        if (!c.isSpace())
            out += c;
    return out.toUpper();
}

QString addressKey(const QString& line) {
    return lettersAndDigits(line);
}

} // namespace duplicatekeys

DuplicateKeys DuplicateKeys::of(int record, const Contact& contact, const QString& emailColumn) {
    using namespace duplicatekeys;
    DuplicateKeys k;
    k.record = record;
    k.surname = surnameKey(contact[Contact::Surname]);
    k.forenames = nameWords(contact[Contact::FirstName]);
    // Tests the words and not the field, so a first name holding only a title also falls back to
    // the initials. One letter a word lets wordsAgree match "j" with "john".
    if (k.forenames.isEmpty()) {
        // "J M" or "JM" in the initials: one word a letter.
        for (const QString& word : nameWords(contact[Contact::Initials]))
            for (const QChar c : word)
                k.forenames << QString(c);
    }
    k.company = companyKey(contact[Contact::CompanyName]);
    for (const Contact::Field f :
         {Contact::Telephone, Contact::Fax, Contact::MobileTelephone, Contact::CompanyTelephone}) {
        const QString phone = phoneKey(contact[f]);
        // The same number in two fields is stored once, and blank keys are left out, so that two
        // records without a number never seem to share one.
        if (!phone.isEmpty() && !k.phones.contains(phone))
            k.phones << phone;
    }
    k.email = emailKey(contact.value(emailColumn));
    k.postcode = postcodeKey(contact[Contact::Postcode]);
    k.address = addressKey(contact[Contact::AddressLine1]);
    return k;
}

// Must name every field that `of` reads: if a caller loads just these, a field left out here would
// look blank to the search.
QList<Contact::Field> DuplicateKeys::fields(const QString& emailColumn) {
    QList<Contact::Field> out{
        Contact::FirstName,        Contact::Surname,    Contact::Initials, Contact::AddressLine1,
        Contact::Postcode,         Contact::Telephone,  Contact::Fax,      Contact::MobileTelephone,
        Contact::CompanyTelephone, Contact::CompanyName};
    // A negative index means that the column is no field of the card, and then nothing is added.
    const int email = cardIndexOfColumn(emailColumn);
    if (email >= 0)
        out << Contact::Field(email);
    return out;
}

} // namespace qb
