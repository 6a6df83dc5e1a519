/*
 * Writes contacts to a mail-merge text file, one comma-separated line per record, for a word
 * processor to read. CreateMailMergeFile reads the formats from the settings, describes the job in
 * an OutputRun and hands it to RunOutput with a callback that walks the recordset. For each record
 * the callback turns the contact into values with MailMergeValues and writes them through
 * writeLine. MailMergeHeaderLine and MailMergeValues must agree on number and order of columns, so
 * a change to one needs the same change in the other.
 */
#include "print/MailMerge.h"

#include "core/AnsiTextFile.h"
#include "core/AppState.h"
#include "data/ContactReader.h"
#include "data/OutputRun.h"
#include "data/RecordOperations.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

namespace qb {

namespace {

// The routine a failure message names.
const QString Routine = QStringLiteral("MMerge");

// A value as the file takes it: no commas (there is no quoting), and no line
// breaks, which would end the record's line.
QString cleanValue(const QString& value) {
    // A "\r\n" pair becomes two blanks, as each character is replaced by itself; "Smith, Jones"
    // becomes "Smith Jones".
    QString v = value;
    v.remove(QLatin1Char(','));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

void writeLine(AnsiTextFile& file, const QStringList& values) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The comma goes before each value but the first, so an empty value still holds its column
        // and no comma trails.
        if (i > 0)
            file.writeRaw(",");
        file.writeValue(cleanValue(values[i]));
    }
    file.writeRaw("\r\n");
}

} // namespace

QString MailMergeHeaderLine(const AddressFormat& format) {
    QString line = QStringLiteral("Name,");
    if (format.company)
        line += QStringLiteral("Company_Name,");
    line += QStringLiteral("Address_Line_1,Address_Line_2, Address_Line_3,");
    // The names added here, with the three above, must number format.addressColumns(): 3 + 1 for
    // layout 1, 3 + 2 for layout 2 and 3 + 3 for any other.
    switch (format.layoutNumber()) {
    case 1:
        line += QStringLiteral("Address_Line_4");
        break;
    case 2:
        line += QStringLiteral("Address_Line_4,Address_Line_5");
        break;
    default:
        line += QStringLiteral("Address_Line_4,Address_Line_5,Address_Line_6");
        break;
    }
    if (format.country)
        line += QStringLiteral(",Country");
    return line;
}

QStringList MailMergeValues(const NameFormat& name, const AddressFormat& address,
                            const QString& home, const Contact& c) {
    QStringList values;
    values << FormatName(name, c);
    if (address.company)
        values << c[Contact::CompanyName];
    values << AddressValues(address, c);
    if (address.country) {
        const QString& country = c[Contact::Country];
        // A home or missing country still adds an empty value, which keeps the column count. With
        // home "UK", "United Kingdom" gives an empty value and "France" stays.
        values << (country.isEmpty() || IsHomeCountry(home, country) ? QString() : country);
    }
    return values;
}

QString MailMergeLine(const QStringList& values) {
    QStringList cleaned;
    cleaned.reserve(values.size());
    for (const QString& v : values)
        cleaned << cleanValue(v);
    return cleaned.join(QLatin1Char(','));
}

OutputOutcome CreateMailMergeFile(RecordOperations& ops, const MailMergeRequest& request) {
    const AppState& state = ops.state();
    // The formats and the home country are copied before the run, so a setting changed while
    // processEvents runs cannot alter the columns halfway through the file.
    const NameFormat nameFormat = NameFormat::parse(state.settings.NameFormat);
    const AddressFormat addressFormat = AddressFormat::parse(state.settings.AddressFormat);
    const QString home = state.settings.Country;
    OutputRun run;
    run.path = request.path;
    run.routine = Routine;
    // Only the fields a line is made of are read.
    run.fields = Contact::columns(NameAndAddressFields());
    // The callback captures this function's locals by reference, so it must not be called after
    // CreateMailMergeFile has returned.
    run.write = [&](AnsiTextFile& file, Recordset& rs, qint64 total) {
        const ContactReader reader(rs, NameAndAddressFields());
        if (request.style == MailMergeStyle::WordForWindows) {
            file.writeValue(MailMergeHeaderLine(addressFormat));
            file.writeRaw("\r\n");
        }
        qint64 written = 0;
        for (rs.MoveFirst(); !rs.isEOF() && !file.failed(); rs.MoveNext()) {
            Contact c;
            try {
                c = reader.read();
            } catch (const EngineError& e) {
                // The loop still moves on to the next record after this, but the deleted one is
                // neither written nor counted.
                if (e.number() == err::RecordDeleted)
                    continue; // another user deleted it meanwhile
                throw;
            }
            writeLine(file, MailMergeValues(nameFormat, addressFormat, home, c));
            ++written;
            if (request.progress)
                request.progress(written, total);
            if (written > 1 && request.processEvents)
                request.processEvents();
        }
        // Skipped records leave the written count below the total, so this last call brings the
        // display to its end.
        if (request.progress)
            request.progress(total, total);
    };
    return RunOutput(ops, run);
}

} // namespace qb
