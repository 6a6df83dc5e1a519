#include "export/ExportData.h"

#include "core/AnsiTextFile.h"
#include "core/AppState.h"
#include "data/Card.h"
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

constexpr int FullnameWidth = 40;

// One field of the layout: what it writes and how wide it is.
struct OutputField {
    FieldTarget target;
    int width = 0;
};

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
        return ExportFullname(
            rs.text(QStringLiteral("Title")), rs.text(QStringLiteral("First_Name")),
            rs.text(QStringLiteral("Surname")), rs.text(QStringLiteral("Company_Name")));
    if (f.target.isColumn())
        return rs.text(f.target.column);
    return QString();
}

// A value as a line of a text file can take it: line breaks made blanks, and
// in a delimited file no commas.
QString cleanValue(QString value, ExportFormat format) {
    if (format == ExportFormat::Delimited)
        value.remove(QLatin1Char(','));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool wholeRecords(ExportFormat format) {
    return format == ExportFormat::VCard || format == ExportFormat::Csv;
}

// The columns a whole-record format writes: every data column but the
// extra fields not in use.
QStringList wholeRecordColumns(const HeaderRow& header) {
    QStringList columns;
    for (const CardField& field : cardFields()) {
        const QString column = QLatin1String(field.column);
        const int extra =
            column.startsWith(QLatin1String("Extra_Field_")) ? column.mid(12).toInt() : 0;
        if (extra == 0 || ExtraFieldInUse(header.XF[extra - 1]))
            columns << column;
    }
    return columns;
}

// One record in a whole-record format; false when every value is blank.
bool writeWholeRecord(AnsiTextFile& file, ExportFormat format, const Recordset& rs,
                      const QStringList& columns, const QStringList& captions) {
    QStringList values;
    bool anyValue = false;
    for (const QString& column : columns) {
        values << rs.text(column);
        anyValue = anyValue || !values.last().trimmed().isEmpty();
    }
    if (!anyValue)
        return false;
    if (format == ExportFormat::Csv) {
        file.writeValue(CsvLine(values));
        return true;
    }
    QHash<QString, QString> fields;
    QList<std::pair<QString, QString>> captioned;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].startsWith(QLatin1String("Extra_Field_")))
            captioned.append({captions[i], values[i]});
        else
            fields.insert(columns[i], values[i]);
    }
    file.writeRaw(WriteVCard(fields, captioned).constData());
    return true;
}

} // namespace

QString ExportFullname(const QString& title, const QString& firstName, const QString& surname,
                       const QString& company) {
    QStringList parts;
    for (const QString& p : {title.trimmed(), firstName.trimmed(), surname.trimmed()}) {
        if (!p.isEmpty())
            parts << p;
    }
    return parts.isEmpty() ? company.trimmed() : parts.join(QLatin1Char(' '));
}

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
    run.write = [&](AnsiTextFile& file, Recordset& rs, qint64 total) {
        const QStringList columns = wholeRecordColumns(state.header);
        QStringList captions;
        for (const QString& column : columns)
            captions << CaptionForColumn(column, state.settings.Country, state.header);
        if (request.format == ExportFormat::Csv) {
            file.writeRaw("\xEF\xBB\xBF");
            file.writeValue(CsvLine(captions));
        }

        std::vector<OutputField> fields;
        for (const QString& entry : request.layout)
            fields.push_back(
                outputField(LayoutEntryCaption(entry), state.settings.Country, state.header));

        QStringList values;
        qint64 row = 0;
        for (rs.MoveFirst(); !rs.isEOF() && !file.failed(); rs.MoveNext()) {
            ++row;
            if (request.progress)
                request.progress(row, total);
            if (wholeRecords(request.format)) {
                try {
                    writeWholeRecord(file, request.format, rs, columns, captions);
                } catch (const EngineError& e) {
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
