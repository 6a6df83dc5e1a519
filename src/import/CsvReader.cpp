#include "import/CsvReader.h"

namespace qb {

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

CsvTable ReadCsv(const QString& text) {
    CsvTable table;
    table.delimiter = DetectCsvDelimiter(text);
    const QChar delimiter = table.delimiter;

    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field began with a quote
    bool fieldBegun = false; // the record has text or a delimiter
    auto endField = [&] {
        record << field;
        field.clear();
        wasQuoted = false;
    };
    auto endRecord = [&] {
        if (fieldBegun || !field.isEmpty() || wasQuoted) {
            endField();
            records << record;
        }
        record.clear();
        field.clear();
        wasQuoted = false;
        fieldBegun = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            fieldBegun = true;
        } else if (c == delimiter) {
            endField();
            fieldBegun = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRecord();
        } else {
            field += c;
            fieldBegun = true;
        }
    }
    endRecord();

    if (!records.isEmpty()) {
        table.headings = records.takeFirst();
        for (QString& h : table.headings)
            h = h.trimmed();
    }
    table.rows = std::move(records);
    return table;
}

} // namespace qb
