#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb {

class ImportTextReader;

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

// Reads the whole text (a test's or a small file's) with the detected
// delimiter. A quote inside an unquoted field is taken as it stands; a
// quoted field left open runs to the end of the text.
CsvTable ReadCsv(const QString& text);

// A heading row of more columns or bytes than these is no address book's:
// the file is refused before its rows are read.
constexpr int MaxCsvColumns = 1000;
constexpr qsizetype MaxCsvHeadingBytes = 64 * 1024;
// The characters kept of one record; the rest of a longer record is read
// and dropped (no field is stored longer than 5000 characters).
constexpr qsizetype MaxCsvRecordChars = 1 << 20;

// Reads a comma separated file record by record through an ImportTextReader,
// as ReadCsv does, holding one record at a time.
class CsvRecordReader {
public:
    explicit CsvRecordReader(ImportTextReader& lines) : lines_(lines) {}

    // Reads the heading row (each heading trimmed) and decides the
    // delimiter. An empty file gives no headings. False when the row has
    // more than `maxColumns` columns or `maxBytes` bytes; nothing more is
    // read then.
    bool readHeadings(QStringList& headings, int maxColumns = MaxCsvColumns,
                      qsizetype maxBytes = MaxCsvHeadingBytes);
    // The next record (blank lines skipped), its first `maxFields` fields
    // (all when negative); false at the end of the file.
    bool next(QStringList& fields, qsizetype maxFields = -1);

    QChar delimiter() const { return delimiter_; }

private:
    struct Record;
    bool feed(QStringView text, Record& record);
    bool finish(Record& record);

    ImportTextReader& lines_;
    QChar delimiter_ = QLatin1Char(',');
};

// The headings of a file and its first rows (each cut to the headings'
// number), for a window that proposes a layout. With `findColumnsWithData`
// the whole file is read through, one record at a time, for the columns that
// hold a value other than blanks in any row.
struct CsvPreview {
    bool readable = false; // the file could be opened
    bool refused = false;  // its heading row passes the limits above
    QStringList headings;
    QList<QStringList> rows;
    QList<bool> columnHasData; // one per heading, with findColumnsWithData
};
CsvPreview PreviewCsvFile(const QString& path, int rows, bool findColumnsWithData = false);

// The message that refuses a heading row past the limits above.
QString CsvHeadingsRefusedMessage(const QString& path);

} // namespace qb
