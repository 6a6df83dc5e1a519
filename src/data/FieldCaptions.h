#pragma once

#include <QString>
#include <QStringList>

namespace qb {

struct HeaderRow;

// The one translation between the captions users see and the columns of
// Records: country captions, the caption lists of the import, export, report
// and preferences windows, caption -> column, and column widths. Every window
// that lists fields or turns a caption into a column uses these.

// --- Country captions ----------------------------------------------------------

// Who shows the three country-dependent captions of Suburb, State, Postcode.
//  MainWindow: the card's labels; any country but "UK" and "USA" reads "City".
//  Dialogs: import, export and report windows; any other country reads "Suburb".
//  FixedImport: the fixed-length import's list, which says "Suburb" under
//               "USA" too (but "Zipcode").
enum class CaptionUse { MainWindow, Dialogs, FixedImport };

struct CountryCaptions {
    QString suburb, state, postcode;
};
// "UK": "Town", "County", "Postcode"; "USA": "City" ("Suburb" for
// FixedImport), "State", "Zipcode"; any other: see CaptionUse.
CountryCaptions countryCaptions(const QString& country, CaptionUse use = CaptionUse::MainWindow);

// --- Names -------------------------------------------------------------------------

// Trims the outer blanks and turns every blank inside into "_"
// ("Address Line 1" -> "Address_Line_1").
QString SpacesToUnderscores(const QString& text);

// "Extra_Field_1" ... "Extra_Field_10" for n = 1 ... 10.
QString ExtraFieldColumnName(int n);
// Whether an extra-field caption counts as in use: neither empty nor "#NOT USED#".
bool ExtraFieldInUse(const QString& caption);
// The captions of the extra fields in use, in field order 1 to 10.
QStringList ExtraFieldCaptionsInUse(const HeaderRow& header);
// The column of the first extra field (1 to 10) whose caption equals `caption`
// exactly, "" when none does. "#NOT USED#" and "" never match.
QString ExtraFieldColumnForCaption(const QString& caption, const HeaderRow& header);

// A caption or a file's heading reduced to its letters and digits, case
// folded, for matching that ignores letter case, blanks and punctuation
// ("E-mail Address" and "email address" both give "emailaddress").
QString CaptionKey(const QString& caption);

// The e-mail field: the first extra field in use whose caption reads
// "E-mail", "Email", "E-mail Address" or "Email Address" (matched by
// CaptionKey); "" when the database has none.
QString EmailFieldColumn(const HeaderRow& header);
// What e-mail addresses of other programs' files are handed on under: the
// e-mail field when there is one (see ColumnForCaption).
inline const QString EmailCaption = QStringLiteral("E-mail");

// The two list entries that drop a source field.
inline const QString DiscardFieldCaption = QStringLiteral("{Discard Field}"); // delimited
inline const QString DiscardCaption = QStringLiteral("{Discard}");            // fixed length

// The caption that splits a full name in the imports and composes one in the export.
inline const QString FullnameCaption = QStringLiteral("Fullname");

// --- Caption lists -----------------------------------------------------------------

enum class CaptionList {
    DelimitedImport, // targets of the delimited import, Comments included, "{Discard Field}" last
    FixedImport,     // targets of the fixed-length import, "{Discard}" last
    Export,          // fields of the export: no Comments, no discard entry
    Report,          // available report columns: "Full Name", "Full Address" first
    ReportSort,      // sort choices of the report designer
    DisplayFields,   // output fields of the record list in the preferences
};

// The captions of a list in window order, by the country setting, with the
// captions of the extra fields in use (header.XF) in field order.
QStringList FieldCaptionList(CaptionList list, const QString& country, const HeaderRow& header);

// --- Caption -> column ----------------------------------------------------------------

// Which way a caption is translated.
//  Delimited: "City"/"Zipcode" mean Suburb/Postcode only while the country is
//             "USA", "Town"/"County" mean Suburb/State only while it is "UK";
//             captions are matched with their blanks. The export uses these too.
//  Fixed:     the four country captions are translated whatever the country,
//             then the caption is made a column name with SpacesToUnderscores.
//             The report generator uses these too.
enum class CaptionRules { Delimited, Fixed };

// What a caption fills.
struct FieldTarget {
    enum class Kind {
        None,     // a discard entry, an empty caption, or one that matches nothing
        Column,   // one Records column, `column`
        FullName, // "Fullname": the name is split (imports) or composed (export)
    };
    Kind kind = Kind::None;
    QString column;

    bool isColumn() const { return kind == Kind::Column; }
    bool isFullName() const { return kind == Kind::FullName; }
};

// The target of `caption`: country captions translated by `rules`, then an
// extra field's caption (the first of 1 to 10 that equals it) gives its
// Extra_Field_n, then EmailCaption gives the e-mail field, then the caption
// is matched against the Records data columns.
FieldTarget ColumnForCaption(const QString& caption, CaptionRules rules, const QString& country,
                             const HeaderRow& header);

// The caption of the delimited import's list that fills `column` by the
// country setting ("Fullname" for FullnameCaption), "" when none does.
QString CaptionForColumn(const QString& column, const QString& country, const HeaderRow& header);

// --- Widths --------------------------------------------------------------------------

// The defined width of a Records column: the schema's text lengths (Initials
// 5), an extra field's defined length (header.XFL), 0 for Comments (no limit)
// and for a name that is no text column.
int ColumnWidth(const QString& column, const HeaderRow& header);

// The width an imported value is cut to: ColumnWidth, except Initials 3 and
// Comments 5000.
int ImportedColumnWidth(const QString& column, const HeaderRow& header);

} // namespace qb
