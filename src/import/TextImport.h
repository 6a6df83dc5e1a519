#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qb {

class RecordOperations;

// The delimited and the fixed-length import of a text file into the open
// database, driven by their windows through these functions, so the whole
// run works without a screen.

// What a run tells its window.
struct ImportProgress {
    // A record was stored; count is the running count (count label).
    std::function<void(qint64 count)> recordStored;
    // Lets pending window events run (between lines and records).
    std::function<void()> processEvents;
};

struct DelimitedLayout {
    QStringList captions; // one per field of a line, in file order
    QString fieldDelimiter;
    QString textDelimiter;
};

struct FixedField {
    QString caption;
    int width = 0;
};

struct FixedLayout {
    int recordLength = 0;
    QList<FixedField> fields;
};

// How a text import ended.
enum class TextImportEnd {
    Finished,   // every record stored; "N Records Imported" was shown
    Unreadable, // the file could not be read; "Unable To Open ..." was shown
    Refused,    // the file was refused before a row was read (a heading row too long)
    DiskFull,   // "There Is Insufficient Disk Space ..." was shown
    Failed,     // another engine error; its message was shown and the program ends
};

struct TextImportResult {
    TextImportEnd end = TextImportEnd::Finished;
    qint64 imported = 0; // records in the file when the run ended
    // Parts of the file that gave no record (the vCard import), each naming
    // the file and the line: the first ten, and how many there were.
    QStringList problems;
    qint64 problemCount = 0;
    // Lines read as Windows-1252 because they were not UTF-8.
    qint64 nonUtf8Lines = 0;
    // Records stored without the control characters their values had.
    qint64 controlRecords = 0;
};

// Runs the import of the file at `path` and ends it as the text imports do.
// Every line (delimited) or block of recordLength characters (fixed length)
// that yields data becomes a new record through ImportedRecordStore; batches
// of 100 are committed. Then:
// - at the end of the file: RequeryAndRefind, and "<count> Records Imported"
//   (information icon), followed on lines of their own by the number of lines
//   read as Windows-1252 and of values that lost control characters, when
//   there were any;
// - disk full (engine error 3026 or the system's 61): the open batch is rolled
//   back and "There Is Insufficient Disk Space\nTo Perform This Operation" is
//   shown; the batches committed before stay;
// - any other engine error: the open batch is rolled back, "Database Error No.
//   <number>\nUnable To Continue Processing" is shown (critical icon) and the
//   program ends (state.endProgram);
// - a file that cannot be read: "Unable To Open <path>\nPlease Re-Enter
//   Filename".
// The file is read line by line (ImportTextReader), holding one line or one
// record at a time; each line is UTF-8 when it is valid UTF-8 (a byte order
// mark dropped) and Windows-1252 otherwise.
TextImportResult RunDelimitedImport(RecordOperations& ops, const QString& path,
                                    const DelimitedLayout& layout, const ImportProgress& progress);
TextImportResult RunFixedImport(RecordOperations& ops, const QString& path,
                                const FixedLayout& layout, const ImportProgress& progress);

// The import of a comma separated file with a heading row (ReadCsv): each
// row after the headings becomes a record, column i filling the field of
// captions[i] ("{Discard Field}", "" or a caption past the list drop the
// column), the same way and ending the same way as the delimited import.
// Values keep their apostrophes, quotes and line breaks; a multi-line value
// for Address Line 1 fills the three address lines when neither Address Line
// 2 nor 3 is mapped. A row whose mapped values are all empty is skipped.
// A file without rows ends with "No Rows Were Found In <path>" instead of
// the count; a heading row past the limits of CsvRecordReader is refused
// with CsvHeadingsRefusedMessage before anything is stored.
TextImportResult RunCsvImport(RecordOperations& ops, const QString& path,
                              const QStringList& captions, const ImportProgress& progress);

// The vCard import: every card of the file (ReadVCards) becomes a record
// through ImportedRecordStore, the same way, ending the same way. Values of
// the card keep their apostrophes; a value this program wrote under a field
// caption goes to the field of that caption, or, when the database has none,
// to the comments as "caption: value". Cards that cannot be read are left
// out and named, with file and line, in one message (exclamation icon)
// before "<count> Records Imported"; the other cards are imported. A file
// without cards ends with "No Cards Were Found In <path>".
TextImportResult RunVCardImport(RecordOperations& ops, const QString& path,
                                const ImportProgress& progress);

// The whole text of an import file (a small one: it is held whole), each
// line decoded as above; false when the file cannot be read.
bool ReadImportText(const QString& path, QString& text);
// Import bytes as text, each line decoded as above.
QString DecodeImportText(const QByteArray& bytes);

} // namespace qb
