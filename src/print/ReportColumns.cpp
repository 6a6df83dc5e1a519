#include "print/ReportColumns.h"

#include "core/AppState.h"

#include <QRegularExpression>

namespace qb {

namespace {

struct Width {
    const char* caption;
    int printed;
    int display;
};

const Width widths[] = {
    {"Title", 12, 12},
    {"First Name", 22, 22},
    {"Surname", 32, 32},
    {"Initials", 7, 7},
    {"Address Line 1", 32, 32},
    {"Address Line 2", 32, 32},
    {"Address Line 3", 32, 32},
    {"Suburb", 22, 22},
    {"City", 22, 22},
    {"Town", 22, 22},
    {"Postcode", 22, 22},
    {"Zipcode", 22, 22},
    {"State", 17, 17},
    {"County", 17, 17},
    {"Country", 22, 22},
    {"Telephone", 22, 22},
    {"Fax", 22, 22},
    {"Mobile Telephone", 22, 22},
    {"Company Name", 47, 32},
    {"Company Telephone", 22, 22},
    {"Full Address", 32, 32},
    {"Full Name", 47, 32},
};

int extraFieldWidth(const QString& caption, const HeaderRow& header) {
    int n = extraFieldNumberOfColumn(caption);
    if (n == 0) {
        for (int i = 0; i < 10; ++i) {
            if (!header.XF[i].isEmpty() && header.XF[i] != NotUsed && header.XF[i] == caption) {
                n = i + 1;
                break;
            }
        }
    }
    return n == 0 ? -1 : header.XFL[n - 1] + 2;
}

} // namespace

QString extraFieldColumnCaption(int n) {
    return QStringLiteral("Extra Field %1").arg(n);
}

int extraFieldNumberOfColumn(const QString& column) {
    static const QRegularExpression pattern(QStringLiteral("^Extra[ _]Field[ _]([1-9]|10)$"));
    const QRegularExpressionMatch m = pattern.match(column);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int reportPrintedWidth(const QString& caption, const HeaderRow& header) {
    for (const Width& w : widths)
        if (caption == QLatin1String(w.caption))
            return w.printed;
    return std::max(0, extraFieldWidth(caption, header));
}

int reportDisplayWidth(const QString& caption, const HeaderRow& header) {
    for (const Width& w : widths)
        if (caption == QLatin1String(w.caption))
            return w.display;
    return std::max(0, extraFieldWidth(caption, header));
}

namespace {

QStringList extraCaptionsInUse(const HeaderRow& header) {
    QStringList out;
    for (const QString& caption : header.XF)
        if (!caption.isEmpty() && caption != NotUsed)
            out << caption;
    return out;
}

int extraFieldNumberOfCaption(const QString& caption, const HeaderRow& header) {
    for (int i = 0; i < 10; ++i)
        if (!header.XF[i].isEmpty() && header.XF[i] != NotUsed && header.XF[i] == caption)
            return i + 1;
    return 0;
}

} // namespace

QStringList reportAvailableFields(const QString& country, const HeaderRow& header) {
    QStringList fields{FullNameColumn,
                       FullAddressColumn,
                       QStringLiteral("Title"),
                       QStringLiteral("First Name"),
                       QStringLiteral("Surname"),
                       QStringLiteral("Initials"),
                       QStringLiteral("Address Line 1"),
                       QStringLiteral("Address Line 2"),
                       QStringLiteral("Address Line 3")};
    if (country == QLatin1String("UK"))
        fields << QStringLiteral("Town") << QStringLiteral("County") << QStringLiteral("Postcode");
    else if (country == QLatin1String("USA"))
        fields << QStringLiteral("City") << QStringLiteral("State") << QStringLiteral("Zipcode");
    else
        fields << QStringLiteral("Suburb") << QStringLiteral("State") << QStringLiteral("Postcode");
    fields << QStringLiteral("Country") << QStringLiteral("Telephone") << QStringLiteral("Fax")
           << QStringLiteral("Mobile Telephone") << QStringLiteral("Company Name")
           << QStringLiteral("Company Telephone");
    return fields + extraCaptionsInUse(header);
}

QStringList reportSortChoices(const HeaderRow& header) {
    QStringList choices{QStringLiteral("Surname"),        QStringLiteral("Company Name"),
                        QStringLiteral("Address Line 1"), QStringLiteral("Address Line 2"),
                        QStringLiteral("Address Line 3"), QStringLiteral("Suburb"),
                        QStringLiteral("State"),          QStringLiteral("Postcode"),
                        QStringLiteral("Country")};
    return choices + extraCaptionsInUse(header);
}

QString reportColumnForCaption(const QString& caption, const HeaderRow& header) {
    const int n = extraFieldNumberOfCaption(caption, header);
    return n ? extraFieldColumnCaption(n) : caption;
}

QString reportSortField(const QString& text, const HeaderRow& header) {
    if (const int n = extraFieldNumberOfCaption(text, header))
        return QStringLiteral("Extra_Field_%1").arg(n);
    QString field = text.trimmed();
    field.replace(QLatin1Char(' '), QLatin1Char('_'));
    return field;
}

} // namespace qb
