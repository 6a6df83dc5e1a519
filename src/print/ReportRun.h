#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace qb {

class PrintSurface;
class RecordOperations;
class Recordset;
struct HeaderRow;

// What the report engine prints.
struct ReportRequest {
    QString heading;
    // A Records column ("Company_Name", "Extra_Field_3"); "Full_Name" sorts by
    // Surname and "Full_Address" by Address_Line_1.
    QString sortField;
    // Captions in order; extra fields as "Extra Field 1" ... "Extra Field 10".
    QStringList columns;
    bool doubleSpacing = false;
    // Called after each record with the records done so far and the record
    // count, for the Report form's progress display; it may let window
    // events run.
    std::function<void(qint64 done, qint64 total)> progress;
};

// The up to four lines of one record: for each column its cell texts, cut
// and padded to the column's printed width and followed by two spaces. A
// line whose cells are all blank is empty.
std::array<QString, 4> reportRecordLines(const Recordset& record, const QStringList& columns,
                                         const HeaderRow& header);

// The column heading: each caption (an extra field's column shown as its
// caption) cut and padded to its printed width, then two spaces.
QString reportColumnHeading(const QStringList& columns, const HeaderRow& header);

// Prints every record of the main recordset in the requested order, one block
// of lines per record under the page header, then puts the main recordset
// back in the order of "Sort Sequence" and shows the record the card showed
// before. Printer and database failures are reported, never end the program.
void RunReport(RecordOperations& ops, PrintSurface& surface, const ReportRequest& request);

// The record listing of the list view: the three display fields, sorted by
// the first, heading "Record Listing".
ReportRequest recordListingRequest(RecordOperations& ops);

// Messages of the report engine.
inline const QString NoRecordsSelectedToPrint =
    QStringLiteral("No records have been selected to print");
inline const QString NoFieldsSelectedForReport =
    QStringLiteral("No fields have been selected for the report");

} // namespace qb
