/*
 * Takes an address written in one value apart and spreads it over the address fields of a contact.
 * The split works from the back, where the form is most regular: country, postcode, state, suburb,
 * and what is left is the street. It gives up when no postcode is found, and the value is then
 * stored by its line breaks or as it stands. WholeAddressColumn decides once per layout which
 * fields may be filled, so that columns mapped on their own are not overwritten.
 */
#include "import/WholeAddress.h"

#include "data/Contact.h"
#include "data/PostcodePatterns.h"
#include "import/TextFieldCutting.h"

#include <QRegularExpression>

namespace qb {

namespace {

bool hasDigit(const QString& text) {
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

QStringList wordsOf(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Takes 3 to 6 digits, with an optional hyphen and 3 or 4 more: "2000" and "12345-6789" match,
// "12" does not.
bool isNumericPostcode(const QString& word) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{3,6}(-[0-9]{3,4})?$"));
    return form.match(word).hasMatch();
}

// Two or three capital letters, such as "NSW". Capitals are required so that a short town name in
// mixed case is not taken for a state.
bool isStateAbbreviation(const QString& word) {
    if (word.size() < 2 || word.size() > 3)
        return false;
    for (const QChar c : word)
        if (!c.isLetter() || !c.isUpper())
            return false;
    return true;
}

// A part ending in a postcode, taken apart.
struct PostcodeEnd {
    QString before; // the rest of the part, "" when the part is the postcode
    QString postcode;
};

// Tries the last word as a numeric postcode, then the last two as a UK one, which is therefore
// found just when written with its space. "Sometown NSW 2000" gives "Sometown NSW" and "2000".
std::optional<PostcodeEnd> postcodeAtEnd(const QString& part) {
    const QStringList words = wordsOf(part);
    if (words.isEmpty())
        return std::nullopt;
    if (isNumericPostcode(words.last()))
        return PostcodeEnd{words.mid(0, words.size() - 1).join(QLatin1Char(' ')), words.last()};
    if (words.size() >= 2) {
        const QString twoWords = words[words.size() - 2] + QLatin1Char(' ') + words.last();
        if (IsUkPostcode(twoWords))
            return PostcodeEnd{words.mid(0, words.size() - 2).join(QLatin1Char(' ')), twoWords};
    }
    return std::nullopt;
}

} // namespace

// Example: "5 Mill Lane, Sometown NSW 2000, Australia" gives three parts. Australia has no digit
// and follows a part ending in a postcode, so it is the country; 2000 is cut off, then NSW,
// Sometown becomes the suburb and "5 Mill Lane" the street.
std::optional<WholeAddressParts> SplitWholeAddress(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,\\r\\n]"));
    QStringList parts;
    for (const QString& part : text.split(separators)) {
        const QString words = wordsOf(part).join(QLatin1Char(' '));
        if (!words.isEmpty())
            parts << words;
    }
    if (parts.size() < 2)
        return std::nullopt;

    WholeAddressParts a;
    // Three parts are needed so that a street and a postcode part remain once the country is
    // taken.
    if (parts.size() >= 3 && !hasDigit(parts.last()) && postcodeAtEnd(parts[parts.size() - 2]))
        a.country = parts.takeLast();
    const std::optional<PostcodeEnd> end = postcodeAtEnd(parts.last());
    if (!end)
        return std::nullopt;
    a.postcode = end->postcode;
    parts.removeLast();
    if (!end->before.isEmpty())
        parts << end->before;
    if (parts.isEmpty())
        return std::nullopt;

    // The first part is kept for the street, so state and suburb are looked for just while another
    // part follows it. "5 Mill Lane, 2000" therefore gives a street and a postcode and nothing
    // else.
    if (parts.size() >= 2) {
        if (isStateAbbreviation(parts.last())) {
            a.state = parts.takeLast();
        } else {
            QStringList words = wordsOf(parts.last());
            if (words.size() >= 2 && isStateAbbreviation(words.last())) {
                a.state = words.takeLast();
                parts.last() = words.join(QLatin1Char(' '));
            }
        }
    }
    if (parts.size() >= 2)
        a.suburb = parts.takeLast();
    a.street = parts;
    return a;
}

WholeAddressColumn::WholeAddressColumn(const QStringList& layoutColumns) {
    // True when the layout maps none of the given fields. The town fields count as a group, so a
    // mapped Postcode alone is enough to stop the split.
    auto free = [&layoutColumns](std::initializer_list<Contact::Field> fields) {
        for (const Contact::Field f : fields)
            if (layoutColumns.contains(Contact::column(f)))
                return false;
        return true;
    };
    linesFree_ = free({Contact::AddressLine2, Contact::AddressLine3});
    townFree_ = free({Contact::Suburb, Contact::State, Contact::Postcode});
    countryFree_ = free({Contact::Country});
}

void WholeAddressColumn::fill(Contact& record, const QString& value) const {
    // Relies on the three address lines following each other in Contact::Field.
    auto line = [](qsizetype l) { return Contact::Field(Contact::AddressLine1 + l); };
    if (linesFree_ && townFree_) {
        if (const std::optional<WholeAddressParts> a = SplitWholeAddress(value)) {
            QStringList lines = a->street;
            // Joins surplus street parts into the third line: A, B, C, D, E become "A", "B" and
            // "C, D, E".
            while (lines.size() > 3)
                lines[2] += QStringLiteral(", ") + lines.takeAt(3);
            for (qsizetype l = 0; l < lines.size(); ++l)
                record[line(l)] = lines[l];
            record[Contact::Suburb] = a->suburb;
            record[Contact::State] = a->state;
            record[Contact::Postcode] = a->postcode;
            if (countryFree_ && !a->country.isEmpty())
                record[Contact::Country] = a->country;
            return;
        }
    }
    // Reached when the town fields are mapped or the split gave up; line breaks then decide the
    // address lines.
    if (linesFree_ && (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))) {
        const QStringList lines = SplitTextLines(value);
        for (qsizetype l = 0; l < lines.size() && l < 3; ++l)
            record[line(l)] = lines[l];
        return;
    }
    record[Contact::AddressLine1] = value;
}

} // namespace qb
