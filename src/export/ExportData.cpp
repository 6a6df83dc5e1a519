/*
 * Turns an export request into an output run: path, encoding and a possible refusal are set first,
 * then a write callback goes to RunOutput, which supplies the file, the recordset and the row
 * total. Inside the callback the layout formats resolve their captions once to columns and widths
 * and then build each row value by value, while the whole-record formats read a full contact and
 * leave its text to CsvLine or WriteVCard. Both paths finish reading a record before they write
 * any of it, so one that vanishes midway leaves no partial output.
 */
#include "export/ExportData.h"

#include "core/AnsiTextFile.h"
#include "core/AppState.h"
#include "data/Contact.h"
#include "data/ContactReader.h"
#include "data/FieldCaptions.h"
#include "data/LayoutEntries.h"
#include "data/OutputRun.h"
#include "data/RecordOperations.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "export/CsvWriter.h"
#include "export/VCardWriter.h"

#include <vector>

namespace qb {

namespace {

// The routine a failure message names.
const QString Routine = QStringLiteral("Export");

// A composed name has no single column to take a width from, so its width is fixed here.
constexpr int FullnameWidth = 40;

// One field of the layout: what it writes and how wide it is.
struct OutputField {
    FieldTarget target;
    int width = 0;
};

// A caption that is neither the full name nor a column keeps width 0, and fieldValue returns an
// empty string for it.
OutputField outputField(const QString& caption, const QString& country, const HeaderRow& header) {
    OutputField f;
    f.target = ColumnForCaption(caption, CaptionRules::Delimited, country, header);
    if (f.target.isFullName())
        f.width = FullnameWidth;
    else if (f.target.isColumn())
        f.width = ColumnWidth(f.target.column, header);
    return f;
}

QString fieldValue(const Recordset& rs, const OutputField& f) {
    if (f.target.isFullName())
        return ExportFullname(rs.text(Contact::column(Contact::Title)),
                              rs.text(Contact::column(Contact::FirstName)),
                              rs.text(Contact::column(Contact::Surname)),
                              rs.text(Contact::column(Contact::CompanyName)));
    if (f.target.isColumn())
        return rs.text(f.target.column);
    return QString();
}

// A value as a line of a text file can take it: line breaks made blanks, and
// in a delimited file no commas.
QString cleanValue(QString value, ExportFormat format) {
    // Delimited values are not quoted, so a comma left inside one would shift the fields after it:
    // "Smith, Lee" is written as "Smith Lee".
    if (format == ExportFormat::Delimited)
        value.remove(QLatin1Char(','));
    // CR and LF are replaced one for one, so a CR LF pair becomes two blanks and the length stays
    // the same.
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool wholeRecords(ExportFormat format) {
    return format == ExportFormat::VCard || format == ExportFormat::Csv;
}

// The fields a whole-record format writes: every field but the extra fields
// not in use.
QList<Contact::Field> wholeRecordFields(const HeaderRow& header) {
    QList<Contact::Field> fields;
    for (const Contact::Field field : Contact::allFields()) {
        // Extra fields are numbered from 1 but XF is indexed from 0, so number 1 reads XF[0]. The
        // test for 0, an ordinary field, must come first or the index would be -1.
        const int extra = Contact::extraFieldNumber(field);
        if (extra == 0 || ExtraFieldInUse(header.XF[extra - 1]))
            fields << field;
    }
    return fields;
}

// One record in a whole-record format; false when every value is blank.
// `captions` are those of `fields`.
bool writeWholeRecord(AnsiTextFile& file, ExportFormat format, const Recordset& rs,
                      const QList<Contact::Field>& fields, const QStringList& captions) {
    const Contact contact = ContactReader(rs, fields).read();
    if (contact.isBlank())
        return false;
    if (format == ExportFormat::Csv) {
        QStringList values;
        for (const Contact::Field field : fields)
            values << contact[field];
        // CsvLine has already added the CR LF, so no line end follows here.
        file.writeValue(CsvLine(values));
        return true;
    }
    file.writeRaw(WriteVCard(contact, fields, captions).constData());
    return true;
}

} // namespace

QString ExportFullname(const QString& title, const QString& firstName, const QString& surname,
                       const QString& company) {
    Contact c;
    c[Contact::Title] = title;
    c[Contact::FirstName] = firstName;
    c[Contact::Surname] = surname;
    c[Contact::CompanyName] = company;
    return c.fullName();
}

// Uses the same lookup as the export itself, so the width reported is the width written.
int ExportFieldWidth(const QString& caption, const QString& country, const HeaderRow& header) {
    return outputField(caption, country, header).width;
}

OutputOutcome ExportData(RecordOperations& ops, const ExportRequest& request) {
    const AppState& state = ops.state();
    OutputRun run;
    run.path = request.path;
    run.routine = Routine;
    run.encoding = wholeRecords(request.format) ? AnsiTextFile::Encoding::Utf8
                                                : AnsiTextFile::Encoding::Windows1252;
    if (request.layout.isEmpty() && !wholeRecords(request.format))
        run.refusal = exporttext::NoFields;
    // The callback captures by reference, so it must run before ExportData returns.
    run.write = [&](AnsiTextFile& file, Recordset& rs, qint64 total) {
        const QList<Contact::Field> columns = wholeRecordFields(state.header);
        QStringList captions;
        for (const Contact::Field column : columns)
            captions << CaptionForColumn(Contact::column(column), state.settings.Country,
                                         state.header);
        if (request.format == ExportFormat::Csv) {
            // The byte-order mark counts as one only at the very start of the file, so it goes out
            // before the headings.
            file.writeRaw("\xEF\xBB\xBF");
            file.writeValue(CsvLine(captions));
        }

        // Captions are resolved once, ahead of the loop; fields[i] and values[i] then belong to
        // the same layout entry in every row.
        std::vector<OutputField> fields;
        for (const QString& entry : request.layout)
            fields.push_back(
                outputField(LayoutEntryCaption(entry), state.settings.Country, state.header));

        QStringList values;
        qint64 row = 0;
        // A failed write ends the loop at the next test. Records that end up skipped still count
        // as rows for the progress.
        for (rs.MoveFirst(); !rs.isEOF() && !file.failed(); rs.MoveNext()) {
            ++row;
            if (request.progress)
                request.progress(row, total);
            if (wholeRecords(request.format)) {
                try {
                    writeWholeRecord(file, request.format, rs, columns, captions);
                } catch (const EngineError& e) {
                    // Only a deleted record is passed over; other engine errors leave the callback
                    // and stop the export.
                    if (e.number() != err::RecordDeleted)
                        throw;
                }
                if (request.processEvents)
                    request.processEvents();
                continue;
            }
            values.clear();
            bool anyValue = false;
            try {
                for (const OutputField& f : fields) {
                    values << fieldValue(rs, f);
                    // One non-empty value is enough to keep the record. Its empty values still
                    // hold their place, so later fields do not move.
                    anyValue = anyValue || !values.last().isEmpty();
                }
            } catch (const EngineError& e) {
                if (e.number() == err::RecordDeleted)
                    continue; // another user deleted it meanwhile
                throw;
            }
            if (anyValue) {
                for (size_t i = 0; i < fields.size(); ++i) {
                    const QString v = cleanValue(values[qsizetype(i)], request.format);
                    if (request.format == ExportFormat::Delimited) {
                        if (i > 0)
                            file.writeRaw(",");
                        file.writeValue(v);
                    } else {
                        // The width is given twice so that the value is both padded and cut to it:
                        // a full name of 12 characters is followed by 28 blanks.
                        file.writeValue(v, fields[i].width, fields[i].width);
                    }
                }
                if (request.format == ExportFormat::Delimited)
                    file.writeRaw("\r\n");
            }
            if (request.processEvents)
                request.processEvents();
        }
        if (request.progress)
            request.progress(total, total);
    };
    return RunOutput(ops, run);
}

} // namespace qb
