#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qb {

// The lines of the record list and of the Find dialog's result list: texts
// fitted to columns, with the record number after the last tab.

// The width of a text in twips in the font of the list it goes into. The
// window layer measures with the font's metrics; tests pass a fixed rule.
using TextWidthFn = std::function<int(const QString&)>;

// Fits a text to a list column: a text wider than 2100 twips loses its last
// character until it is at most 2450 wide (a text between 2100 and 2450 stays
// as it is); a narrower one gains blanks for as long as the text plus one more
// blank stays narrower than 2100. Takes a logarithmic number of measurements
// (widths of prefixes and paddings are taken to grow with their length).
QString FitColumnText(const QString& text, const TextWidthFn& width);

// The record number of a record list line: the text of at most 9 characters
// after the line's last tab, read as a number (leading blanks skipped, the
// reading stops at the first character that is not a digit; no digits give
// 0). A line without a tab has no record number.
std::optional<int> ListLineRecordNumber(const QString& line);
// The same reading of the text after the last tab.
int ListLineNumberField(QStringView field);

} // namespace qb
