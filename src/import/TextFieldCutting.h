#pragma once

#include <QString>
#include <QStringList>

namespace qb {

// Cutting the fields of one line of a delimited text file and of one record
// of a fixed-length file, and the layout entries the text import windows list.

// Cuts the next field from the front of `line` and shortens the line by the
// field and one character more (the field delimiter; a longer delimiter
// leaves its other characters at the start of the next field). The field is
// the text before the first field delimiter, or the whole rest of the line
// when there is none; an empty field delimiter gives an empty field.
//
// With a text delimiter of exactly one character, a field that begins and
// ends with it loses both, one that only begins with it loses the first
// character, one that only ends with it the last. A text delimiter inside a
// field stays, and a field delimiter inside quoted text still ends the field.
QString CutDelimitedField(QString& line, const QString& fieldDelimiter,
                          const QString& textDelimiter);

// Splits a text into lines: a line ends at a carriage return, a carriage
// return and line feed, or a line feed.
QStringList SplitTextLines(const QString& text);

// A delimited layout entry: "Field " + position as two digits + " - " +
// caption ("Field 03 - Surname").
QString DelimitedLayoutEntry(int position, const QString& caption);
// The caption of a delimited layout entry: everything after its first "-",
// trimmed.
QString DelimitedLayoutCaption(const QString& entry);
// The entry with its first eight characters replaced by "Field " and its new
// position as two digits.
QString RenumberedLayoutEntry(const QString& entry, int position);

// A fixed-length layout entry: position, caption and width joined by tabs.
QString FixedLayoutEntry(int position, const QString& caption, const QString& width);

// SplitTabFields: the text before the first tab, the text between the first
// and second tab, and the rest (further tabs kept in it). An entry without a
// tab gives only the first part.
struct TabFields {
    QString first, second, third;
};
TabFields SplitTabFields(const QString& entry);

// The numeric value of a typed number: the whole number its text starts with
// after leading blanks (an optional sign, then digits), 0 when there is none.
// "12abc" -> 12, "abc" -> 0, " 7" -> 7, "-3" -> -3.
int LeadingNumber(const QString& text);

} // namespace qb
