#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb {

// A comma separated file with a heading row, as address books of other
// programs write it (RFC 4180): fields separated by the delimiter, a field
// in double quotes may hold the delimiter, line breaks and doubled quotes
// (""), records end at CR LF, LF or CR outside quotes.
struct CsvTable {
    QChar delimiter = QLatin1Char(',');
    QStringList headings;    // the first record, each trimmed
    QList<QStringList> rows; // the records after it; blank lines left out
};

// The delimiter of a file: ";" when its first line holds more semicolons
// than commas outside quotes, "," otherwise.
QChar DetectCsvDelimiter(const QString& text);

// Reads the text (already decoded; see DecodeImportText) with the detected
// delimiter. A quote inside an unquoted field is taken as it stands; a
// quoted field left open runs to the end of the text.
CsvTable ReadCsv(const QString& text);

} // namespace qb
