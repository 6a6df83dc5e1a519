/*
 * Turns records into the text lines of the list panes and searches those lines again. A ListColumn
 * resolves a column name to positions in a field list once, and cellText then reads rows by
 * position alone, so each row must keep the order of that field list. Header and record lines fit
 * their cells the same way and so line up. The searches work on the finished text: the record
 * number at a line's end and its first character.
 */
#include "data/RecordListFormat.h"

#include "core/AppState.h"
#include "data/Contact.h"
#include "data/FieldCaptions.h"
#include "data/ListLineText.h"
#include "data/RecordListLines.h"
#include "data/RecordOperations.h"
#include "engine/Recordset.h"
#include "engine/TrimBlanks.h"

namespace qb {

namespace {

const QString FullName = QStringLiteral("Full_Name");

} // namespace

QString ListHeaderText(const QString& column, const HeaderRow& header) {
    QString text = column;
    for (int n = 1; n <= 10; ++n) {
        if (column == ExtraFieldColumnName(n)) {
            text = header.XF[n - 1];
            break;
        }
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('_'))
            continue;
        // Only the very last character is spared: "Home_Phone_" becomes "Home Phone_".
        if (i == text.size() - 1)
            break;
        text[i] = QLatin1Char(' ');
    }
    return text;
}

ListColumn::ListColumn(const QString& column, const HeaderRow& header, const QStringList& fields) {
    auto indexOf = [&](const QString& name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    if (column == FullName) {
        kind_ = Kind::FullName;
        index_ = {indexOf(Contact::column(Contact::Surname)),
                  indexOf(Contact::column(Contact::Title)),
                  indexOf(Contact::column(Contact::FirstName))};
        return;
    }
    // A caption match goes first, so an extra field captioned like a real column hides that
    // column, even when the extra field itself is absent from `fields`.
    const QString extra = ExtraFieldColumnForCaption(column, header);
    const QString field = extra.isEmpty() ? column : extra;
    index_[0] = indexOf(field);
    // When the lookup fails the kind stays None, which makes cellText and fields() both return
    // nothing.
    if (index_[0] >= 0) {
        kind_ = Kind::Field;
        field_ = field;
    }
}

QString ListColumn::cellText(std::span<const QVariant> row) const {
    auto text = [&](int index) {
        if (index < 0 || size_t(index) >= row.size() || row[index].isNull())
            return QString();
        return trimBlanks(row[index].toString());
    };
    switch (kind_) {
    case Kind::FullName: {
        // Missing parts leave their separators: Surname "Smith" alone gives "Smith,", and with
        // First_Name "Ann" but no Title two blanks stay after the comma.
        const QString name = trimBlanks(text(index_[0]) + QStringLiteral(", ") + text(index_[1]) +
                                        QLatin1Char(' ') + text(index_[2]));
        return name == QLatin1String(",") ? QString() : name;
    }
    case Kind::Field:
        return text(index_[0]);
    case Kind::None:
        break;
    }
    return QString();
}

QStringList ListColumn::fields() const {
    switch (kind_) {
    case Kind::FullName:
        return Contact::columns({Contact::Surname, Contact::Title, Contact::FirstName});
    case Kind::Field:
        return {field_};
    case Kind::None:
        break;
    }
    return {};
}

// Resolves the column and copies the whole row on every call, so code that walks many records
// should keep a ListColumn instead.
QString ListCellText(const Recordset& rs, const QString& column, const HeaderRow& header) {
    const QStringList fields = rs.fieldNames();
    std::vector<QVariant> row;
    row.reserve(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        row.push_back(rs.field(i));
    return ListColumn(column, header, fields).cellText(row);
}

QString ListHeaderLine(const std::array<QString, 3>& displayFields, const HeaderRow& header,
                       const ListTextWidth& width) {
    QString line;
    for (const QString& field : displayFields) {
        line += FitColumnText(ListHeaderText(SpacesToUnderscores(field), header), width);
        line += QLatin1Char('\t');
    }
    return line;
}

QString ListRecordLine(std::span<const QVariant> row, int recordNumber,
                       const std::array<ListColumn, 3>& columns, const ListTextWidth& width) {
    QString line;
    for (const ListColumn& column : columns) {
        line += FitColumnText(column.cellText(row), width);
        line += QLatin1Char('\t');
    }
    line += QLatin1Char('\t');
    // `recordNumber` must be a valid position in `row`, as it is not range-checked here; a null
    // value is written as 0.
    line += QString::number(row[recordNumber].toLongLong());
    return line;
}

int AlphabetTabIndex(const QString& text) {
    // The added blank gives empty text a first character; it lies below 'A', so the index is
    // negative and becomes 26.
    const QChar first = (text + QLatin1Char(' ')).at(0).toUpper();
    const int index = first.unicode() - 'A';
    return index >= 0 && index < 26 ? index : 26;
}

int FindRecordLine(const RecordListLines& lines, int number) {
    const int count = lines.lineCount();
    for (int row = 0; row < count; ++row) {
        const std::optional<int> n = ListLineRecordNumber(lines.line(row));
        if (n && *n == number)
            return row;
    }
    return -1;
}

int FindLetterLine(const RecordListLines& lines, const QString& letter) {
    if (letter.size() != 1)
        return -1;
    // The letter is compared as given, so it must be upper case to match.
    const QChar wanted = letter.at(0);
    auto matches = [&](int row) {
        const QString line = lines.line(row);
        return !line.isEmpty() && line.at(0).toUpper() == wanted;
    };
    const int count = lines.lineCount();
    const int selected = lines.selectedRow();
    // With no selection, -1 + 1 starts at the first line.
    for (int row = selected + 1; row < count; ++row)
        if (matches(row))
            return row;
    if (selected > 0)
        for (int row = 0; row <= selected && row < count; ++row)
            if (matches(row))
                return row;
    return -1;
}

} // namespace qb
