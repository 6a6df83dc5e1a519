/*
 * Gives access to a contact's values by column name and derives its full name, relying on
 * cardFields() having the same order as the Field enum.
 */
#include "data/Contact.h"

#include "data/Card.h"

namespace qb {

QString Contact::column(Field field) {
    // at() throws std::out_of_range for a number cast to Field that lies outside the table.
    return QLatin1String(cardFields().at(field).column);
}

QStringList Contact::columns(const QList<Field>& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const Field f : fields)
        out << column(f);
    return out;
}

const QList<Contact::Field>& Contact::allFields() {
    static const QList<Field> fields = [] {
        QList<Field> all;
        // The cast is valid because the enum runs from 0 to 26 without gaps.
        for (int i = 0; i < FieldCount; ++i)
            all << Field(i);
        return all;
    }();
    return fields;
}

QString Contact::value(const QString& column) const {
    const int index = cardIndexOfColumn(column);
    // An unknown name gives -1, which must not reach the array.
    return index >= 0 ? values_[index] : QString();
}

void Contact::set(const QString& column, const QString& value) {
    const int index = cardIndexOfColumn(column);
    if (index >= 0)
        values_[index] = value;
}

QString Contact::fullName() const {
    QStringList parts;
    for (const Field f : {Title, FirstName, Surname}) {
        const QString part = values_[f].trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    // Title " Dr ", a blank first name and surname "Lee" give "Dr Lee", with no double blank. The
    // company name may itself be empty, and then so is the result.
    return parts.isEmpty() ? values_[CompanyName].trimmed() : parts.join(QLatin1Char(' '));
}

bool Contact::isBlank() const {
    for (const QString& v : values_)
        if (!v.trimmed().isEmpty())
            return false;
    return true;
}

void Contact::clearValues() {
    for (QString& v : values_)
        v.clear();
}

} // namespace qb
