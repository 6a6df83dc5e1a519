#include "print/NameAddressFormat.h"

#include "engine/Recordset.h"

namespace qb {

namespace {

bool flag(const QString& setting, int position) {
    return setting.size() > position && setting.at(position) == QLatin1Char('1');
}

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

const QStringList& ContactText::columns() {
    // In the order of ContactReader::read.
    static const QStringList list{
        QStringLiteral("Title"),          QStringLiteral("First_Name"),
        QStringLiteral("Initials"),       QStringLiteral("Surname"),
        QStringLiteral("Company_Name"),   QStringLiteral("Address_Line_1"),
        QStringLiteral("Address_Line_2"), QStringLiteral("Address_Line_3"),
        QStringLiteral("Suburb"),         QStringLiteral("State"),
        QStringLiteral("Postcode"),       QStringLiteral("Country")};
    return list;
}

ContactText ContactText::fromRecordset(const Recordset& rs) {
    return ContactReader(rs).read();
}

ContactReader::ContactReader(const Recordset& rs) : rs_(rs) {
    const QStringList& columns = ContactText::columns();
    for (size_t i = 0; i < index_.size(); ++i)
        index_[i] = rs.fieldIndex(columns[qsizetype(i)]);
}

ContactText ContactReader::read() const {
    ContactText c;
    QString* fields[] = {&c.title,   &c.firstName, &c.initials, &c.surname,
                         &c.company, &c.address1,  &c.address2, &c.address3,
                         &c.suburb,  &c.state,     &c.postcode, &c.country};
    static_assert(std::size(fields) == std::tuple_size_v<decltype(index_)>);
    for (size_t i = 0; i < index_.size(); ++i)
        *fields[i] = rs_.text(index_[i]);
    return c;
}

bool IsHomeCountry(const QString& home, const QString& country) {
    const QString upper = country.toUpper();
    if (home == QLatin1String("USA"))
        return upper == QLatin1String("USA");
    if (home == QLatin1String("UK"))
        return upper == QLatin1String("UNITED KINGDOM");
    if (home == QLatin1String("AUST"))
        return upper == QLatin1String("AUSTRALIA");
    return false;
}

QString FormatName(const NameFormat& format, const ContactText& c) {
    const QString none;
    return joinNotEmpty({format.title ? &c.title : &none, format.forename ? &c.firstName : &none,
                         format.initials ? &c.initials : &none,
                         format.surname ? &c.surname : &none});
}

QStringList AddressValues(const AddressFormat& format, const ContactText& c) {
    QStringList values;
    for (const QString* line : {&c.address1, &c.address2, &c.address3}) {
        if (!line->isEmpty())
            values << *line;
    }
    auto addNotEmpty = [&values](const QString& v) {
        if (!v.isEmpty())
            values << v;
    };
    switch (format.layoutNumber()) {
    case 1:
        addNotEmpty(joinNotEmpty({&c.suburb, &c.state, &c.postcode}));
        break;
    case 2:
        addNotEmpty(c.suburb);
        addNotEmpty(joinNotEmpty({&c.state, &c.postcode}));
        break;
    case 3:
        addNotEmpty(c.suburb);
        addNotEmpty(c.state);
        addNotEmpty(c.postcode);
        break;
    default:
        break;
    }
    while (values.size() < format.addressColumns())
        values << QString();
    return values;
}

} // namespace qb
