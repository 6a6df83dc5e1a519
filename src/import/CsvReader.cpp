/*
 * Reads delimited text record by record, with quoted fields that may run over several lines. A
 * Record carries the parser's state from one line to the next: feed moves it on, and finish closes
 * what is left at the end of input. readHeadings must run before next, because it chooses the
 * delimiter and leaves the shared line reader just after the headings. ReadCsv and PreviewCsvFile
 * both follow that order, the first for text in memory, the second for a file.
 */
#include "import/CsvReader.h"

#include "import/ImportTextReader.h"

#include <QBuffer>
#include <algorithm>

namespace qb {

// The record being read: its fields so far and where the parser stands.
struct CsvRecordReader::Record {
    QStringList* fields = nullptr;
    // A negative number keeps all fields.
    qsizetype maxFields = -1;
    QString field;
    // The limit covers the record as a whole, so one long field can use up the room of those after
    // it.
    qsizetype kept = 0;      // characters kept in the record
    qsizetype count = 0;     // fields ended, kept or not
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field began with a quote
    bool hasText = false;    // the field has a character, kept or not
    bool fieldBegun = false; // the record has text or a delimiter

    bool keeps() const { return maxFields < 0 || count < maxFields; }
    // hasText is set even when the character is dropped, so a field over the limit still counts as
    // begun and a later quote in it does not open a quoted part.
    void add(QChar c) {
        hasText = true;
        if (keeps() && kept < MaxCsvRecordChars) {
            field += c;
            ++kept;
        }
    }
    // Fields past the maximum are counted but not stored, which lets the parser reach the record's
    // true end. fieldBegun is left alone, so "a," still gets its empty second field.
    void endField() {
        if (keeps())
            *fields << field;
        ++count;
        field.clear();
        wasQuoted = false;
        hasText = false;
    }
    // True when the record had anything (a blank line has not).
    bool end() {
        const bool any = fieldBegun || hasText || wasQuoted;
        if (any)
            endField();
        field.clear();
        wasQuoted = false;
        hasText = false;
        fieldBegun = false;
        return any;
    }
};

// Only the first line outside quotes is counted, and a tie or a single column gives the comma. In
// `Name;"Last, First";Phone` the quoted comma is passed over, so two semicolons win against none.
QChar DetectCsvDelimiter(const QString& text) {
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

// Takes the characters of one line (with its line end); true when a record
// ended at that line end.
bool CsvRecordReader::feed(QStringView text, Record& r) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Delimiters and line ends are plain text in here. The flag stays set when the line runs
        // out, so the next call goes on inside the same field.
        if (r.quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: `"a""b"` gives a"b. The second is skipped so
                // that it does not close the field.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    r.add(c);
                    ++i;
                } else {
                    r.quoted = false;
                }
            } else {
                r.add(c);
            }
            continue;
        }
        // A quote opens a field only before any text; in `5" pipe` it is kept as a character.
        if (c == QLatin1Char('"') && !r.hasText && !r.wasQuoted) {
            r.quoted = true;
            r.wasQuoted = true;
            r.fieldBegun = true;
        } else if (c == delimiter_) {
            r.endField();
            r.fieldBegun = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // The line end is the last of the text.
            if (r.end())
                return true;
            r.fields->clear();
            r.count = 0;
            r.kept = 0;
            return false;
        } else {
            r.add(c);
            r.fieldBegun = true;
        }
    }
    // No record has ended yet: either a quote is open or the text had no line end. The caller
    // feeds the next line or calls finish.
    return false;
}

// Delivers a last record without a line end, including one whose quote was never closed.
bool CsvRecordReader::finish(Record& r) {
    return r.end();
}

// Negative limits mean none. False means the row was refused, with the headings left empty; input
// without any text gives true and no headings.
bool CsvRecordReader::readHeadings(QStringList& headings, int maxColumns, qsizetype maxBytes) {
    headings.clear();
    // The heading record's lines: a quote left open goes on to the next line.
    QString text;
    QString line;
    qsizetype bytes = 0;
    bool quoted = false;
    do {
        const qsizetype left = maxBytes < 0 ? -1 : qMax<qsizetype>(0, maxBytes - bytes);
        const ImportTextReader::Read read = lines_.readLine(line, true, left);
        if (read == ImportTextReader::Read::TooLong)
            return false;
        if (read == ImportTextReader::Read::End)
            break;
        bytes += line.toUtf8().size();
        text += line;
        // A doubled quote flips the flag twice, so it changes nothing. An odd count means that the
        // heading goes on in the next line.
        for (const QChar c : std::as_const(line))
            if (c == QLatin1Char('"'))
                quoted = !quoted;
        if (!quoted && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                return c == QLatin1Char('\r') || c == QLatin1Char('\n');
            }))
            text.clear(); // blank lines before the headings
    } while (quoted || text.isEmpty());
    delimiter_ = DetectCsvDelimiter(text);
    Record r;
    r.fields = &headings;
    // One field more than allowed is kept, so that an overlong row shows: with a limit of 3, a
    // fourth heading is stored and the row refused, while further ones are not collected.
    r.maxFields = maxColumns < 0 ? -1 : qsizetype(maxColumns) + 1;
    if (!feed(text, r))
        finish(r);
    if (maxColumns >= 0 && headings.size() > maxColumns) {
        headings.clear();
        return false;
    }
    for (QString& h : headings)
        h = h.trimmed();
    return true;
}

bool CsvRecordReader::next(QStringList& fields, qsizetype maxFields) {
    fields.clear();
    Record r;
    r.fields = &fields;
    r.maxFields = maxFields;
    QString line;
    for (;;) {
        if (lines_.readLine(line, true) != ImportTextReader::Read::Line)
            return finish(r);
        // False covers both a blank line and an open quote. The same Record serves for either,
        // since feed has reset it after a blank line.
        if (feed(line, r))
            return true;
    }
}

CsvTable ReadCsv(const QString& text) {
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportTextReader lines(buffer);
    CsvRecordReader reader(lines);
    CsvTable table;
    reader.readHeadings(table.headings, -1, -1);
    table.delimiter = reader.delimiter();
    QStringList row;
    while (reader.next(row))
        table.rows << row;
    return table;
}

CsvPreview PreviewCsvFile(const QString& path, int rows, bool findColumnsWithData) {
    CsvPreview preview;
    ImportTextReader lines(path);
    preview.readable = lines.isOpen();
    if (!preview.readable)
        return preview;
    CsvRecordReader reader(lines);
    if (!reader.readHeadings(preview.headings)) {
        preview.refused = true;
        return preview;
    }
    preview.columnHasData.fill(false, preview.headings.size());
    QStringList row;
    // The row limit is tested before reading, so no record is read in vain. When looking for data,
    // the loop runs to the end of the file, though only the first rows are kept.
    while ((findColumnsWithData || preview.rows.size() < rows) &&
           reader.next(row, preview.headings.size())) {
        // Rows are cut to the number of headings, which keeps i within columnHasData; a shorter
        // row just leaves its missing columns unmarked.
        for (qsizetype i = 0; findColumnsWithData && i < row.size(); ++i)
            if (!preview.columnHasData[i] && !row[i].trimmed().isEmpty())
                preview.columnHasData[i] = true;
        if (preview.rows.size() < rows)
            preview.rows << row;
    }
    return preview;
}

QString CsvHeadingsRefusedMessage(const QString& path) {
    // The path is joined on rather than passed through arg, so a "%1" in a file name is not
    // replaced.
    return QStringLiteral("The First Row Of ") + path +
           QStringLiteral(" Is Too Long For A Row Of Headings\nIt May Hold At Most %1 Columns "
                          "And %2 Bytes")
               .arg(MaxCsvColumns)
               .arg(MaxCsvHeadingBytes);
}

} // namespace qb
