/*
 * Prints the contact shown on the card as a labelled listing. PrintCurrentRecord first checks that
 * there is data, lets recordPrintoutLines build the text and then feeds it line by line to a
 * PagedPrinter. A PrintError from any of the printing steps ends in one message; only a printout
 * that went through reaches reportWrittenFile.
 */
#include "print/RecordPrintout.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "print/PagedPrinting.h"

namespace qb {

namespace {

// Values line up in the column after this many characters, which assumes a fixed-pitch font.
const int LabelWidth = 20;

// Far longer than a usual line on purpose of filling the width: PrintPagedLine cuts it to the
// paper.
QString rule() {
    return QString(200, QLatin1Char('-'));
}

// "Fax" is padded to 20 characters, while a caption of 25 becomes 26 and pushes its value to the
// right.
QString label(const QString& text) {
    // A caption as long as the column still keeps a space before its value.
    if (text.size() >= LabelWidth)
        return text + QLatin1Char(' ');
    return text.leftJustified(LabelWidth, QLatin1Char(' '));
}

bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

QStringList recordPrintoutLines(RecordOperations& ops) {
    const Contact contact = ops.card().contact();
    const HeaderRow& header = ops.state().header;
    auto field = [&contact](Contact::Field f) { return contact[f]; };

    QStringList lines;
    // Tests the value alone but adds the whole line, since a line with its label would never be
    // blank.
    auto addIf = [&lines](const QString& value, const QString& line) {
        if (!blank(value))
            lines << line;
    };

    // Three empty parts still leave two blanks here, so the trimming in blank() is what keeps an
    // empty name off the printout.
    const QString name = field(Contact::Title) + QLatin1Char(' ') + field(Contact::FirstName) +
                         QLatin1Char(' ') + field(Contact::Surname);
    addIf(name, label(QStringLiteral("Name")) + name);
    addIf(field(Contact::CompanyName),
          label(QStringLiteral("Company Name")) + field(Contact::CompanyName) + QLatin1Char(' '));
    addIf(field(Contact::AddressLine1),
          label(QStringLiteral("Address")) + field(Contact::AddressLine1));
    // The empty label indents these values by 20 blanks, so they stand under the first address
    // line.
    for (const Contact::Field f : {Contact::AddressLine2, Contact::AddressLine3, Contact::Suburb,
                                   Contact::State, Contact::Postcode, Contact::Country})
        addIf(field(f), label(QString()) + field(f));
    addIf(field(Contact::Telephone),
          label(QStringLiteral("Telephone")) + field(Contact::Telephone));
    addIf(field(Contact::Fax), label(QStringLiteral("Fax")) + field(Contact::Fax));
    addIf(field(Contact::MobileTelephone),
          label(QStringLiteral("Mobile Telephone")) + field(Contact::MobileTelephone));
    addIf(field(Contact::CompanyTelephone),
          label(QStringLiteral("Company Telephone")) + field(Contact::CompanyTelephone));

    addIf(field(Contact::ExtraField1), rule());
    for (int n = 0; n < Contact::ExtraFieldCount; ++n) {
        // Extra fields count from 1 but their captions from 0: the caption XF[0] belongs to
        // extraField(1).
        const QString value = field(Contact::extraField(n + 1));
        addIf(value, label(header.XF[n]) + value);
    }
    lines << rule();

    QString comments = field(Contact::Comments);
    // The pairs must go first; otherwise each "\r\n" would turn into two breaks and show an empty
    // line.
    comments.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    comments.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The comments form a single entry, so the pager measures the block as a whole when it decides
    // on a page break.
    if (!blank(comments))
        lines << QStringLiteral("Comments") << comments << rule();
    return lines;
}

void PrintCurrentRecord(RecordOperations& ops, PrintSurface& surface) {
    AppState& state = ops.state();
    if (!ops.FormHasData()) {
        state.prompter->notify(QStringLiteral("There Is No Detail To Print"));
        return;
    }
    // The lines are built before the try block, which therefore covers just the printing itself.
    const QStringList lines = recordPrintoutLines(ops);
    try {
        // Lives only inside the try block, so it is destroyed before either message below is
        // shown.
        Hourglass hourglass;
        PagedPrinter printer(surface, state.settings.PrinterCharacteristics);
        printer.titleLine = programVersionTitle(state) + QStringLiteral(" Record Listing");
        // A heading of 200 blanks prints as an empty line, and the header's rule gets its length
        // from it: 198 dashes, cut to the paper width.
        printer.columnHeading = QString(200, QLatin1Char(' '));
        for (const QString& line : lines)
            printer.PrintPagedLine(line);
        printer.EndDocument();
    } catch (const PrintError&) {
        state.prompter->notify(UnableToPrint);
        return;
    }
    reportWrittenFile(state, surface);
}

// Meant to be called after endDocument; it stays silent when the preview was dismissed or the
// output went to a printer.
void reportWrittenFile(AppState& state, const PrintSurface& surface) {
    if (!surface.printed() || surface.writtenFile().isEmpty())
        return;
    state.prompter->ask(
        QStringLiteral("No printer is installed. The printout has been saved as:\n") +
            surface.writtenFile(),
        Buttons::Ok, Icon::Information);
}

} // namespace qb
