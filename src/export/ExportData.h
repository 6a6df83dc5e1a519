#pragma once

#include "data/OutputRun.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qb {

class RecordOperations;
struct HeaderRow;

// Delimited: one line per record, values separated by commas (commas inside
// values removed, nothing quoted), ended by carriage return and line feed.
// Fixed length: each value cut or padded with blanks to its field's width,
// records following one another with no line ends.
// VCard: every field of each record as a vCard 4.0 (WriteVCard), UTF-8.
// Csv: every field of each record under a heading row of the field captions
// by the country setting (extra fields in use under their own), RFC 4180
// quoting, UTF-8 with a byte-order mark, CR LF.
// The last two write whole records and take no layout.
enum class ExportFormat { Delimited, FixedLength, VCard, Csv };

struct ExportRequest {
    QString path;       // as typed
    QStringList layout; // the layout entries ("Field 01 - Surname" ...) in order (not
                        // for VCard and Csv)
    ExportFormat format = ExportFormat::Delimited;
    // The progress bar: the row being written of the database's count.
    std::function<void(qint64 row, qint64 total)> progress;
    // Lets pending window events run between rows.
    std::function<void()> processEvents;
};

// The value "Fullname" writes: the title, first name and surname that are
// not blank, joined by single blanks; the company name when all three are.
QString ExportFullname(const QString& title, const QString& firstName, const QString& surname,
                       const QString& company);

// The width of an export field in a fixed-length file: its column's defined
// width (an extra field's defined length), 40 for "Fullname".
int ExportFieldWidth(const QString& caption, const QString& country, const HeaderRow& header);

// "&OK" of the export dialog, an output run (RunOutput) that refuses an empty
// layout (NoFields) and writes every record of the main recordset (read
// afresh, in its order; a record whose fields in the layout are all blank is
// skipped).
OutputOutcome ExportData(RecordOperations& ops, const ExportRequest& request);

namespace exporttext {
inline const QString NoFields = QStringLiteral("No Fields Have Been Specified For Output");
} // namespace exporttext

} // namespace qb
