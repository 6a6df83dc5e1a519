/*
 * Turns the settings "Name Format" and "Address Format" into flags and builds a contact's name and
 * address values from them. The two parse functions read the settings by character position, and
 * FormatName and AddressValues then pick and join the contact's fields accordingly. Parts that are
 * empty are dropped before joining, so no double blanks arise between parts. layoutNumber is the
 * one place that interprets the layout character; both the town values and the column count depend
 * on it.
 */
#include "print/NameAddressFormat.h"

namespace qb {

namespace {

// The size check makes a setting that is too short count as "off" for the missing positions.
bool flag(const QString& setting, int position) {
    return setting.size() > position && setting.at(position) == QLatin1Char('1');
}

// Takes pointers so that no text is copied; the strings pointed to must live until the call
// returns.
QString joinNotEmpty(std::initializer_list<const QString*> parts) {
    QString out;
    for (const QString* p : parts) {
        if (p->isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += *p;
    }
    return out;
}

} // namespace

NameFormat NameFormat::parse(const QString& setting) {
    NameFormat f;
    f.surname = flag(setting, 0);
    f.initials = flag(setting, 1);
    f.forename = flag(setting, 2);
    f.title = flag(setting, 3);
    return f;
}

AddressFormat AddressFormat::parse(const QString& setting) {
    AddressFormat f;
    // An empty setting gives a null character, which layoutNumber turns into 0. As an example,
    // "211" means layout 2 with country and company, and no tooltips.
    f.layout = setting.isEmpty() ? QChar() : setting.at(0);
    f.country = flag(setting, 1);
    f.company = flag(setting, 2);
    f.tooltips = flag(setting, 3);
    return f;
}

int AddressFormat::layoutNumber() const {
    if (layout == QLatin1Char('1'))
        return 1;
    if (layout == QLatin1Char('2'))
        return 2;
    if (layout == QLatin1Char('3'))
        return 3;
    return 0;
}

int AddressFormat::addressColumns() const {
    switch (layoutNumber()) {
    case 1:
        return 4;
    case 2:
        return 5;
    default:
        return 6;
    }
}

// A field newly used by FormatName, AddressValues or the mail merge must be added here too, since
// the mail merge reads just these columns. The list is built once and shared by reference.
const QList<Contact::Field>& NameAndAddressFields() {
    static const QList<Contact::Field> fields{
        Contact::Title,       Contact::FirstName,    Contact::Initials,     Contact::Surname,
        Contact::CompanyName, Contact::AddressLine1, Contact::AddressLine2, Contact::AddressLine3,
        Contact::Suburb,      Contact::State,        Contact::Postcode,     Contact::Country};
    return fields;
}

bool IsHomeCountry(const QString& home, const QString& country) {
    // Only the country is upper-cased; home must match exactly. With home "UK", "United Kingdom"
    // is at home but a country entered as "UK" is not.
    const QString upper = country.toUpper();
    if (home == QLatin1String("USA"))
        return upper == QLatin1String("USA");
    if (home == QLatin1String("UK"))
        return upper == QLatin1String("UNITED KINGDOM");
    if (home == QLatin1String("AUST"))
        return upper == QLatin1String("AUSTRALIA");
    return false;
}

QString FormatName(const NameFormat& format, const Contact& c) {
    // A part that is switched off points to this empty string, which joinNotEmpty skips.
    const QString none;
    return joinNotEmpty({format.title ? &c[Contact::Title] : &none,
                         format.forename ? &c[Contact::FirstName] : &none,
                         format.initials ? &c[Contact::Initials] : &none,
                         format.surname ? &c[Contact::Surname] : &none});
}

// Values close up towards the front, so a town value can land in an earlier column than its layout
// suggests. Layout 1 with "1 High St", no other street lines, suburb "Leeds", no state and
// postcode "LS1" gives "1 High St", "Leeds LS1" and two empty values.
QStringList AddressValues(const AddressFormat& format, const Contact& c) {
    QStringList values;
    for (const Contact::Field line :
         {Contact::AddressLine1, Contact::AddressLine2, Contact::AddressLine3}) {
        if (!c[line].isEmpty())
            values << c[line];
    }
    auto addNotEmpty = [&values](const QString& v) {
        if (!v.isEmpty())
            values << v;
    };
    switch (format.layoutNumber()) {
    case 1:
        addNotEmpty(joinNotEmpty({&c[Contact::Suburb], &c[Contact::State], &c[Contact::Postcode]}));
        break;
    case 2:
        addNotEmpty(c[Contact::Suburb]);
        addNotEmpty(joinNotEmpty({&c[Contact::State], &c[Contact::Postcode]}));
        break;
    case 3:
        addNotEmpty(c[Contact::Suburb]);
        addNotEmpty(c[Contact::State]);
        addNotEmpty(c[Contact::Postcode]);
        break;
    default:
        break;
    }
    // Three street lines plus at most one, two or three town values never exceed addressColumns(),
    // so padding is enough and nothing has to be cut.
    while (values.size() < format.addressColumns())
        values << QString();
    return values;
}

} // namespace qb
