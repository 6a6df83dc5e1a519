#include "print/RecordPrintout.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "print/PagedPrinting.h"

namespace qb {

namespace {

const int LabelWidth = 20;

QString rule() {
    return QString(200, QLatin1Char('-'));
}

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
    const Card& card = ops.card();
    const HeaderRow& header = ops.state().header;
    auto field = [&card](const char* column) { return card.textOf(QLatin1String(column)); };

    QStringList lines;
    auto addIf = [&lines](const QString& value, const QString& line) {
        if (!blank(value))
            lines << line;
    };

    const QString name = field("Title") + QLatin1Char(' ') + field("First_Name") +
                         QLatin1Char(' ') + field("Surname");
    addIf(name, label(QStringLiteral("Name")) + name);
    addIf(field("Company_Name"),
          label(QStringLiteral("Company Name")) + field("Company_Name") + QLatin1Char(' '));
    addIf(field("Address_Line_1"), label(QStringLiteral("Address")) + field("Address_Line_1"));
    for (const char* column :
         {"Address_Line_2", "Address_Line_3", "Suburb", "State", "Postcode", "Country"})
        addIf(field(column), label(QString()) + field(column));
    addIf(field("Telephone"), label(QStringLiteral("Telephone")) + field("Telephone"));
    addIf(field("Fax"), label(QStringLiteral("Fax")) + field("Fax"));
    addIf(field("Mobile_Telephone"),
          label(QStringLiteral("Mobile Telephone")) + field("Mobile_Telephone"));
    addIf(field("Company_Telephone"),
          label(QStringLiteral("Company Telephone")) + field("Company_Telephone"));

    addIf(card.textOf(QStringLiteral("Extra_Field_1")), rule());
    for (int n = 0; n < 10; ++n) {
        const QString value = card.textOf(QStringLiteral("Extra_Field_%1").arg(n + 1));
        addIf(value, label(header.XF[n]) + value);
    }
    lines << rule();

    QString comments = field("Comments");
    comments.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    comments.replace(QLatin1Char('\r'), QLatin1Char('\n'));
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
    const QStringList lines = recordPrintoutLines(ops);
    try {
        Hourglass hourglass;
        PagedPrinter printer(surface, state.settings.PrinterCharacteristics);
        printer.titleLine = programVersionTitle(state) + QStringLiteral(" Record Listing");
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

void reportWrittenFile(AppState& state, const PrintSurface& surface) {
    if (!surface.printed() || surface.writtenFile().isEmpty())
        return;
    state.prompter->ask(
        QStringLiteral("No printer is installed. The printout has been saved as:\n") +
            surface.writtenFile(),
        Buttons::Ok, Icon::Information);
}

} // namespace qb
