/*
 * Lists the captions an export can offer and translates a chosen caption back into the column it
 * writes. Both directions depend on the same country setting and header row, so a caption should
 * be resolved with the values it was listed under. The lookup tries the composed name first, then
 * undoes the country's wording, then searches the extra fields and last the fixed column table.
 */
#include "export/ExportFields.h"

#include "app/AppState.h"

#include <utility>

namespace qb {

namespace {

// The data columns of Records an export can write, with their widths.
const std::pair<const char*, int> DataColumns[] = {
    {"Title", 10},
    {"First_Name", 20},
    {"Surname", 30},
    {"Initials", 5},
    {"Address_Line_1", 30},
    {"Address_Line_2", 30},
    {"Address_Line_3", 30},
    {"Suburb", 20},
    {"State", 20},
    {"Postcode", 20},
    {"Country", 20},
    {"Telephone", 20},
    {"Fax", 20},
    {"Mobile_Telephone", 20},
    {"Company_Name", 50},
    {"Company_Telephone", 20},
};

constexpr int FullnameWidth = 40;

// A caption of nothing but blanks counts as unused, just like the NotUsed marker.
bool inUse(const QString& caption) {
    return !caption.trimmed().isEmpty() && caption != NotUsed;
}

QString spacesToUnderscores(const QString& text) {
    QString s = text.trimmed();
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    return s;
}

} // namespace

QStringList ExportFieldCaptions(const QString& country, const HeaderRow& header) {
    QStringList captions{QStringLiteral("Title"),          QStringLiteral("First Name"),
                         QStringLiteral("Surname"),        QStringLiteral("Initials"),
                         QStringLiteral("Fullname"),       QStringLiteral("Address Line 1"),
                         QStringLiteral("Address Line 2"), QStringLiteral("Address Line 3")};
    // Only the wording differs by country; ExportFieldFor maps these captions back to Suburb,
    // State and Postcode. The comparison is exact, so "usa" gets the general captions.
    if (country == QLatin1String("USA"))
        captions << QStringLiteral("City") << QStringLiteral("State") << QStringLiteral("Zipcode");
    else if (country == QLatin1String("UK"))
        captions << QStringLiteral("Town") << QStringLiteral("County")
                 << QStringLiteral("Postcode");
    else
        captions << QStringLiteral("Suburb") << QStringLiteral("State")
                 << QStringLiteral("Postcode");
    captions << QStringLiteral("Country") << QStringLiteral("Telephone") << QStringLiteral("Fax")
             << QStringLiteral("Mobile Telephone") << QStringLiteral("Company Name")
             << QStringLiteral("Company Telephone");
    for (const QString& caption : header.XF) {
        if (inUse(caption))
            captions << caption;
    }
    return captions;
}

ExportField ExportFieldFor(const QString& caption, const QString& country,
                           const HeaderRow& header) {
    ExportField f;
    if (caption == QLatin1String("Fullname")) {
        f.kind = ExportField::Kind::Fullname;
        f.width = FullnameWidth;
        return f;
    }
    // Country wording is turned into the general name before the searches: under "USA", "Zipcode"
    // becomes "Postcode" and finds that column with width 20.
    QString name = caption;
    if (country == QLatin1String("USA")) {
        if (name == QLatin1String("City"))
            name = QStringLiteral("Suburb");
        else if (name == QLatin1String("Zipcode"))
            name = QStringLiteral("Postcode");
    } else if (country == QLatin1String("UK")) {
        if (name == QLatin1String("Town"))
            name = QStringLiteral("Suburb");
        else if (name == QLatin1String("County"))
            name = QStringLiteral("State");
    }
    // Extra fields are searched before the fixed columns, so one captioned "Fax" takes precedence
    // over the Fax column. The match is exact, and XF[2] yields Extra_Field_3 with the length in
    // XFL[2].
    for (int n = 0; n < 10; ++n) {
        if (inUse(header.XF[n]) && header.XF[n] == name) {
            f.kind = ExportField::Kind::Column;
            f.column = QStringLiteral("Extra_Field_%1").arg(n + 1);
            f.width = header.XFL[n];
            return f;
        }
    }
    // "First Name" becomes "First_Name" here. Case is ignored in the comparison, but the column
    // returned has the table's spelling.
    const QString column = spacesToUnderscores(name);
    for (const auto& [known, width] : DataColumns) {
        if (column.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            f.kind = ExportField::Kind::Column;
            f.column = QLatin1String(known);
            f.width = width;
            return f;
        }
    }
    // Nothing matched: the result keeps Kind::None, an empty column and width 0.
    return f;
}

} // namespace qb
