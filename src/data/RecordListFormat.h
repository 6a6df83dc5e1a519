#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <span>

namespace qb {

struct HeaderRow;
class Recordset;
class RecordListLines;

// The lines of the record list (List1) and its header (List2), the tab index
// of a sort value, and the searches over the lines that the list view makes.
//
// A record line is three fitted cells, each followed by a tab, one more tab
// and the record's Record_Number; the header line is the three fitted header
// texts, each followed by a tab. Cells are fitted with FitColumnText to the
// widths of the main window's font, measured in twips.

// The header text of a column name: an extra field's column ("Extra_Field_2")
// gives that field's caption from header.XF; then every "_" becomes a blank,
// except one standing last in the text.
QString ListHeaderText(const QString& column, const HeaderRow& header);

// How a list column takes its text from a record, worked out once per build.
class ListColumn {
public:
    // column: a display field setting through SpacesToUnderscores. An extra field whose caption
    // equals the name gives that field (the first of 1 to 10 that matches); a name that is no
    // column of `fields` gives empty cells.
    ListColumn(const QString& column, const HeaderRow& header, const QStringList& fields);

    // The cell text of a record (not yet fitted) whose values `row` holds in
    // the order of the constructor's `fields`. "Full_Name" is Surname + ", " +
    // Title + " " + First_Name, trimmed, and empty when that leaves ","; any
    // other is the field's value, trimmed (null reads as empty).
    QString cellText(std::span<const QVariant> row) const;
    // The fields cellText reads.
    QStringList fields() const;

private:
    enum class Kind { FullName, Field, None };
    Kind kind_ = Kind::None;
    QString field_;
    // Positions in `fields` of field_, or of Surname, Title and First_Name.
    std::array<int, 3> index_{-1, -1, -1};
};

// The cell text of column `column` for the record rs stands on (see
// ListColumn). Throws EngineError when the row cannot be read.
QString ListCellText(const Recordset& rs, const QString& column, const HeaderRow& header);

using ListTextWidth = std::function<int(const QString&)>;

// The header line for the three display field settings.
QString ListHeaderLine(const std::array<QString, 3>& displayFields, const HeaderRow& header,
                       const ListTextWidth& width);

// The line of a record whose values `row` holds in the order of the fields
// the columns were prepared with; `recordNumber` is the place of
// Record_Number among them.
QString ListRecordLine(std::span<const QVariant> row, int recordNumber,
                       const std::array<ListColumn, 3>& columns, const ListTextWidth& width);

// The alphabet tab (0 "A" ... 25 "Z", 26 "Other") of a text by its first
// character: letters A to Z in either case give their letter's tab, anything
// else (the empty text included) gives "Other".
int AlphabetTabIndex(const QString& text);

// The first line whose record number (ListLineRecordNumber) is `number`, -1
// when none.
int FindRecordLine(const RecordListLines& lines, int number);

// The line the list view's letter jump selects for `letter` ("A" ... "Z", or
// "Other", which never matches): the first line after the selected one (from
// the first line when none is selected) whose first character, upper-cased,
// is the letter; failing that, when a line other than the first is selected,
// the first such line from the top up to and including the selected one.
// -1 when no line qualifies (the selection then stays as it is).
int FindLetterLine(const RecordListLines& lines, const QString& letter);

} // namespace qb
