#pragma once

#include <QString>
#include <QStringList>

namespace qb {

struct HeaderRow;

// The columns of the report generator and the record listing.

// "Extra Field 1" ... "Extra Field 10": the column names the report engine
// takes for the extra fields (n = 1 ... 10), and back (0 for any other text).
QString extraFieldColumnCaption(int n);
int extraFieldNumberOfColumn(const QString& column);

// The width a column prints in, and the width the Report form's "Report
// Width" adds for it, in characters. An extra field's column ("Extra Field
// n" or its caption in use) is its defined length + 2; a caption the table
// does not know is 0.
int reportPrintedWidth(const QString& caption, const HeaderRow& header);
int reportDisplayWidth(const QString& caption, const HeaderRow& header);

// What the form hands the engine for an entry of its lists (the lists are
// FieldCaptionList's Report and ReportSort): an extra field's caption becomes
// "Extra Field n" (a column) or "Extra_Field_n" (the sort field); any other
// column stays, any other sort text passes through SpacesToUnderscores.
QString reportColumnForCaption(const QString& caption, const HeaderRow& header);
QString reportSortField(const QString& text, const HeaderRow& header);

// The Records column a column that is not composed prints: the caption
// translated as the fixed-length import does (City and Town print Suburb,
// Zipcode Postcode, County State, "Extra Field n" its Extra_Field_n), or the
// caption with its blanks made "_" when it names no column the program knows.
QString reportFieldOfColumn(const QString& column, const HeaderRow& header);

// The two composed columns.
inline const QString FullNameColumn = QStringLiteral("Full Name");
inline const QString FullAddressColumn = QStringLiteral("Full Address");

} // namespace qb
