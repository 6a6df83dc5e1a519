/*
 * Turns the column names and captions a report uses into printed widths, screen widths, engine
 * names and table columns. Each lookup is a pure function of its text and the header row. Widths
 * come from a fixed table first and from the extra-field definitions second, and a caption found
 * in neither has width 0. Names go through the caption translation of the import code, and the
 * caption itself is the fallback.
 */
#include "print/ReportColumns.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"

#include <QRegularExpression>

namespace qb {

namespace {

// The two widths differ for Company Name and Full Name alone: both print in 47 characters but
// count 32 on the form.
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

// The number (1 to 10) of the extra field a column or caption names: "Extra
// Field n", "Extra_Field_n" or the caption of an extra field in use; 0 for
// any other text.
int extraFieldNumber(const QString& text, const HeaderRow& header) {
    // The numbered names are tried before the captions in use, so text such as "Extra Field 3"
    // means field 3 whatever the captions say.
    if (const int n = extraFieldNumberOfColumn(text))
        return n;
    const QString column = ExtraFieldColumnForCaption(text, header);
    return column.isEmpty() ? 0 : extraFieldNumberOfColumn(column);
}

int extraFieldWidth(const QString& caption, const HeaderRow& header) {
    const int n = extraFieldNumber(caption, header);
    // Fields count from 1 and the array from 0: field 3 reads XFL[2], and a defined length of 15
    // gives a width of 17.
    return n == 0 ? 0 : header.XFL[n - 1] + 2;
}

} // namespace

QString extraFieldColumnCaption(int n) {
    return QStringLiteral("Extra Field %1").arg(n);
}

int extraFieldNumberOfColumn(const QString& column) {
    // Anchored at both ends, so "Extra_Field_10" gives 10 while "Extra Field 0" and "Extra Field
    // 11" give 0.
    static const QRegularExpression pattern(QStringLiteral("^Extra[ _]Field[ _]([1-9]|10)$"));
    const QRegularExpressionMatch m = pattern.match(column);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int reportPrintedWidth(const QString& caption, const HeaderRow& header) {
    for (const Width& w : widths)
        if (caption == QLatin1String(w.caption))
            return w.printed;
    return extraFieldWidth(caption, header);
}

int reportDisplayWidth(const QString& caption, const HeaderRow& header) {
    for (const Width& w : widths)
        if (caption == QLatin1String(w.caption))
            return w.display;
    return extraFieldWidth(caption, header);
}

QString reportColumnForCaption(const QString& caption, const HeaderRow& header) {
    const QString column = ExtraFieldColumnForCaption(caption, header);
    return column.isEmpty() ? caption : extraFieldColumnCaption(extraFieldNumberOfColumn(column));
}

QString reportSortField(const QString& text, const HeaderRow& header) {
    const QString column = ExtraFieldColumnForCaption(text, header);
    // The underscored form is kept here because the sort text is later matched against the table's
    // field names.
    return column.isEmpty() ? SpacesToUnderscores(text) : column;
}

QString reportFieldOfColumn(const QString& column, const HeaderRow& header) {
    // The fixed-length rules translate the country captions whatever the
    // country.
    const FieldTarget target = ColumnForCaption(column, CaptionRules::Fixed, QString(), header);
    return target.isColumn() ? target.column : SpacesToUnderscores(column);
}

} // namespace qb
