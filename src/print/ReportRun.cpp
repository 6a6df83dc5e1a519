/*
 * Prints the main recordset as a paged report and afterwards returns the card to where it was. A
 * run may first reopen the recordset in the requested order, then settles the page format, and
 * then turns each row into up to four lines that go to the paged printer. The recordset is shared
 * with the rest of the program through the application state, so restoring its order and position
 * comes after the printing block and happens after a failure too. The line and heading builders
 * use the same column widths, which keeps headings above their cells.
 */
#include "print/ReportRun.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/Contact.h"
#include "data/FieldCaptions.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "print/PagedPrinting.h"
#include "print/RecordPrintout.h"
#include "print/ReportColumns.h"
#include "print/ReportFit.h"

#include <cmath>

namespace qb {

namespace {

// The value of a column of the current row, trimmed; "" for a null or for a
// name that is no column of the table.
QString valueOf(const Recordset& record, const QStringList& fieldNames, const QString& column) {
    // The match ignores case, but the read uses the table's own spelling of the name.
    for (const QString& name : fieldNames)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return record.text(name);
    return QString();
}

// The result has exactly the given width, which is what lines the columns up: with width 5,
// "Smithson" becomes "Smith" and "Al" gets three blanks. Width 0 gives an empty text.
QString fit(const QString& text, int width) {
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// Skipping empty parts avoids doubled blanks: "", "Ann", "Lee" gives "Ann Lee".
QString joinedNonEmpty(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QLatin1Char(' '));
}

// The Records column to sort by, "" when the text names none.
QString sortColumn(const QString& sortField, const QStringList& fieldNames) {
    // The composed columns do not exist in the table, so each is replaced by the real column that
    // leads its order before the names are searched.
    QString field = sortField.trimmed();
    if (field.compare(QLatin1String("Full_Name"), Qt::CaseInsensitive) == 0)
        field = Contact::column(Contact::Surname);
    else if (field.compare(QLatin1String("Full_Address"), Qt::CaseInsensitive) == 0)
        field = Contact::column(Contact::AddressLine1);
    for (const QString& name : fieldNames)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

// Puts a new main recordset in place; the old one stays when opening fails.
void reopenMainRecordset(AppState& state, const QString& field, const QStringList& fieldNames) {
    // Opened into a local first: if this throws, the assignment below is not reached and the state
    // keeps a usable recordset.
    auto rs = state.db->OpenRecordset(mainRecordsetSql(field, fieldNames));
    state.mainRs = std::move(rs);
}

} // namespace

std::array<QString, 4> reportRecordLines(const Recordset& record, const QStringList& columns,
                                         const HeaderRow& header) {
    const QStringList names = record.fieldNames();
    auto value = [&](Contact::Field field) {
        return valueOf(record, names, Contact::column(field));
    };
    // Each line starts with a star as a marker. A line that is still only the star once its blanks
    // are trimmed had no content and is returned empty; from the others the star is cut off again.
    std::array<QString, 4> lines{QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"),
                                 QStringLiteral("*")};
    for (const QString& column : columns) {
        // Cells a column does not fill stay empty but are still padded below, so that the next
        // column starts at the same place on all four lines.
        std::array<QString, 4> cells;
        if (column == FullNameColumn) {
            cells[0] = joinedNonEmpty(
                {value(Contact::Title), value(Contact::FirstName), value(Contact::Surname)});
            // A record without any personal name shows its company instead.
            if (cells[0].isEmpty())
                cells[0] = value(Contact::CompanyName);
        } else if (column == FullAddressColumn) {
            // The separators are added even when a part is missing, so an address without all
            // three is two blanks and not an empty text. That is why the test below trims first.
            const QString town = value(Contact::Suburb) + QLatin1Char(' ') +
                                 value(Contact::Postcode) + QLatin1Char(' ') +
                                 value(Contact::State);
            const bool townBlank = town.trimmed().isEmpty();
            cells[0] = value(Contact::AddressLine1);
            if (!value(Contact::AddressLine2).isEmpty()) {
                cells[1] = value(Contact::AddressLine2);
                cells[2] = town;
                if (!townBlank)
                    cells[3] = value(Contact::Country);
                else
                    cells[2] = value(Contact::Country);
            } else {
                cells[1] = town;
                if (!townBlank)
                    cells[2] = value(Contact::Country);
                else
                    cells[1] = value(Contact::Country);
            }
        } else {
            cells[0] = valueOf(record, names, reportFieldOfColumn(column, header));
        }
        const int width = reportPrintedWidth(column, header);
        for (size_t i = 0; i < 4; ++i)
            lines[i] += fit(cells[i], width) + QStringLiteral("  ");
    }
    for (QString& line : lines)
        line = line.trimmed() == QLatin1String("*") ? QString() : line.mid(1);
    return lines;
}

QString reportColumnHeading(const QStringList& columns, const HeaderRow& header) {
    QString heading;
    for (const QString& column : columns) {
        QString caption = column;
        // XF counts from 0, so "Extra Field 1" is headed by XF[0].
        if (const int n = extraFieldNumberOfColumn(column))
            caption = header.XF[n - 1];
        heading += fit(caption, reportPrintedWidth(column, header)) + QStringLiteral("  ");
    }
    return heading;
}

ReportRequest recordListingRequest(RecordOperations& ops) {
    const Settings& s = ops.state().settings;
    ReportRequest r;
    r.heading = QStringLiteral("Record Listing");
    r.columns = QStringList{s.DisplayField1, s.DisplayField2, s.DisplayField3};
    // The display field is a caption with blanks, while the sort lookup needs a field name:
    // "Company Name" becomes "Company_Name".
    r.sortField = SpacesToUnderscores(s.DisplayField1);
    return r;
}

void RunReport(RecordOperations& ops, PrintSurface& surface, const ReportRequest& request) {
    AppState& state = ops.state();
    if (request.columns.isEmpty()) {
        // Nothing to print: a page of headers only would waste paper.
        state.prompter->notify(NoFieldsSelectedForReport);
        return;
    }
    if (!state.db || !state.mainRs) {
        state.prompter->notify(NoRecordsSelectedToPrint);
        return;
    }
    Hourglass hourglass;
    // Taken before the recordset moves, to find the same record again at the end. A label that
    // holds no number gives 0.
    const int shownNumber = ops.card().Label22().toInt();
    const int recordCount = state.header.Record_Count;

    // These flags tell the steps after the try block how far the run got, whichever way it ended.
    bool reordered = false;
    bool printed = false;
    QStringList fieldNames;
    try {
        fieldNames = state.db->fieldNames(QStringLiteral("Records"));
        const QString sortField = sortColumn(request.sortField, fieldNames);
        if (sortField.isEmpty()) {
            state.prompter->notify(
                QStringLiteral("\"%1\" is not a field of the database. The report is printed in "
                               "the current order.")
                    .arg(request.sortField.trimmed()));
        } else if (sortField.compare(state.settings.SortSequence.trimmed(), Qt::CaseInsensitive) !=
                   0) {
            // Done only when the wanted order differs from the one in force. If it throws,
            // `reordered` stays false and nothing has to be put back.
            reopenMainRecordset(state, sortField, fieldNames);
            reordered = true;
        }

        // Must be bound after the possible reopening, which replaces the object that `mainRs`
        // holds. For the same reason the code after this block goes through `state.mainRs` again.
        Recordset& rs = *state.mainRs;
        rs.MoveFirst();
        // Columns that would run past the page are told before printing,
        // with a landscape page or a smaller size to print them in.
        QString characteristics;
        if (rs.hasCurrent()) {
            // The wait cursor is off while the user may have to answer a question about the
            // format.
            Hourglass::set(false);
            characteristics = settingForReport(surface, *state.prompter, request.columns,
                                               state.header, state.settings.PrinterCharacteristics);
            Hourglass::set(true);
        }
        // No current row after MoveFirst means there are no records. An empty setting with a row
        // present means the user declined, so no message follows.
        if (!rs.hasCurrent()) {
            state.prompter->notify(NoRecordsSelectedToPrint);
        } else if (!characteristics.isEmpty()) {
            PagedPrinter printer(surface, characteristics);
            // The title and heading are set before the first line is sent, since they belong to
            // the page header.
            printer.titleLine = programVersionTitle(state) + QStringLiteral("  ") + request.heading;
            printer.columnHeading = reportColumnHeading(request.columns, state.header);
            int done = 0;
            auto showProgress = [&] {
                if (request.progress)
                    request.progress(done, recordCount);
            };
            while (!rs.isEOF()) {
                std::array<QString, 4> lines;
                try {
                    if (rs.hasCurrent())
                        lines = reportRecordLines(rs, request.columns, state.header);
                } catch (const EngineError& e) {
                    // A row another user deleted during the run is left out.
                    if (e.number() != err::RecordDeleted)
                        throw;
                }
                {
                    // A record whose lines are all empty, such as a deleted one, takes no space on
                    // the page, not even the blank line of double spacing.
                    bool any = false;
                    for (const QString& line : lines) {
                        if (line.isEmpty())
                            continue;
                        printer.PrintPagedLine(line);
                        any = true;
                    }
                    if (any && request.doubleSpacing)
                        printer.PrintPagedLine(QStringLiteral(" "));
                }
                // Reported before the count goes up, so the first record reports 0 done.
                showProgress();
                rs.MoveNext();
                ++done;
            }
            // The last report shows the full count even if the number of rows passed differs from
            // the header's record count.
            done = recordCount;
            showProgress();
            printer.EndDocument();
            // Reached only when the document ended without an exception.
            printed = true;
        }
    } catch (const PrintError&) {
        state.prompter->notify(UnableToPrint);
    } catch (const EngineError&) {
        state.prompter->notify(UnableToPrint);
    }

    // Runs after a failed print as well, because the new order was already in place by then.
    if (reordered) {
        try {
            reopenMainRecordset(state, state.settings.SortSequence, fieldNames);
        } catch (const EngineError&) {
            // The report's order stays; the record is still found below.
        }
    }

    if (shownNumber > 0) {
        try {
            // If the record has gone meanwhile, the first one is shown instead. A database error
            // here is passed over and the card is still refreshed.
            state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {shownNumber});
            if (state.mainRs->NoMatch())
                state.mainRs->MoveFirst();
        } catch (const EngineError&) {
        }
        ops.ShowCurrentRecord();
    } else {
        // The card showed no numbered record before the run, so it goes back to a new one.
        ops.StartNewRecord();
    }
    if (printed)
        reportWrittenFile(state, surface);
}

} // namespace qb
