/*
 * Checks whether a report's columns fit the paper and, when they do not, lets the user choose
 * another format. The measuring function builds up one sample line column by column on the surface
 * and collects the headings that run over. The choosing function calls it once for the present
 * setting and then again for each trial size. Its answer is a setting text to print with, where an
 * empty text means that nothing is to be printed.
 */
#include "print/ReportFit.h"

#include "core/AppState.h"
#include "core/ListedText.h"
#include "core/Prompter.h"
#include "print/PrintSurface.h"
#include "print/ReportColumns.h"

#include <optional>

namespace qb {

namespace {

constexpr int SmallestSize = 6;

// The message should name an extra field as the user knows it, so "Extra Field 2" is looked up as
// XF[1]. Other columns are their own heading.
QString headingCaption(const QString& column, const HeaderRow& header) {
    const int n = extraFieldNumberOfColumn(column);
    return n ? header.XF[n - 1] : column;
}

// Builds the comma-separated setting that goes back to the caller, for example
// "Courier,10,Landscape".
QString settingText(const QString& font, double size, bool landscape) {
    return font + QLatin1Char(',') + QString::number(size) + QLatin1Char(',') +
           (landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
}

// "Courier (12 point) Portrait", as the Report Generator shows the format.
QString described(const QString& font, double size, bool landscape) {
    return QStringLiteral("%1 (%2 point) %3")
        .arg(font, QString::number(size),
             landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
}

// "\"A\"", "\"A\" and \"B\"", "\"A\", \"B\" and \"C\"".
QString quotedList(const QStringList& captions) {
    QStringList quoted;
    for (const QString& c : captions)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    return listedText(quoted);
}

} // namespace

// Changes the surface and does not put it back. settingForReport relies on this to read the font
// in effect after a measurement, and does the restoring itself.
QStringList columnsNotFitting(PrintSurface& surface, const QStringList& columns,
                              const HeaderRow& header, const PrinterSetting& setting) {
    surface.setScaleInches();
    // A blank font name or a size of 0 in the setting leaves the surface's present font or size in
    // force.
    if (!setting.fontName.trimmed().isEmpty())
        surface.setFontName(setting.fontName);
    if (setting.fontSize > 0)
        surface.setFontSize(setting.fontSize);
    surface.setOrientation(setting.landscape() ? PrintOrientation::Landscape
                                               : PrintOrientation::Portrait);
    // The page width is divided by 1440 twips to the inch, to compare with text widths measured in
    // inches.
    const double pageWidth = surface.pageWidth() / 1440.0;
    QStringList out;
    QString line;
    for (const QString& column : columns) {
        const int width = reportPrintedWidth(column, header);
        // A column is measured as a run of zeros as long as its printed width, so the result does
        // not depend on the records. The line keeps growing: once one column runs over, those
        // after it are listed too.
        line += QString(width, QLatin1Char('0'));
        // The paged printing cuts a line from the width of the page on.
        if (surface.textWidth(line) >= pageWidth)
            out << headingCaption(column, header);
        // The gap is added after the test, so the blanks behind the last column cannot make it
        // fail.
        line += QStringLiteral("  ");
    }
    return out;
}

QString settingForReport(PrintSurface& surface, Prompter& prompter, const QStringList& columns,
                         const HeaderRow& header, const QString& setting) {
    // The trials below leave the surface as they found it.
    struct Restore {
        // The surface must stay the first member, since the initialisers below it read from it in
        // order of declaration. The destructor puts back font, size and orientation on every way
        // out of the function, an exception included.
        PrintSurface& surface;
        QString font = surface.fontName();
        double size = surface.fontSize();
        PrintOrientation orientation = surface.orientation();
        ~Restore() {
            surface.setFontName(font);
            surface.setFontSize(size);
            surface.setOrientation(orientation);
        }
    } restore{surface};
    const PrinterSetting asSet = parsePrinterSetting(setting);
    const QStringList cut = columnsNotFitting(surface, columns, header, asSet);
    if (cut.isEmpty())
        return setting;
    // Read after the first measurement, so a setting without a font name still yields the name of
    // the font really used, for the message and for the offered setting.
    const QString font = surface.fontName();
    const double size = asSet.fontSize > 0 ? asSet.fontSize : surface.fontSize();
    const bool landscape = asSet.landscape();

    // The largest whole size, from `from` down, at which every column fits.
    auto fittingSize = [&](double from, bool inLandscape) -> std::optional<int> {
        // A fractional start is cut to a whole number: 10.5 tries 10, 9, 8, 7 and 6. A start below
        // the smallest size tries nothing and gives no offer.
        for (int s = int(from); s >= SmallestSize; --s) {
            PrinterSetting trial = asSet;
            trial.fontName = font;
            trial.fontSize = s;
            trial.orientationWord = inLandscape ? QStringLiteral("Landscape") : QString();
            if (columnsNotFitting(surface, columns, header, trial).isEmpty())
                return s;
        }
        return std::nullopt;
    };
    struct Offer {
        int size;
        bool landscape;
    };
    QList<Offer> offers;
    if (!landscape) {
        // Landscape may keep the present size, as the wider page alone can be enough.
        if (const auto s = fittingSize(size, true))
            offers.append({*s, true});
    }
    // In the present orientation the present size has already failed, so the search starts below
    // it: 12 starts at 11, and 10.5 starts at 10.
    const double smaller = size == int(size) ? size - 1 : int(size);
    if (const auto s = fittingSize(smaller, landscape))
        offers.append({*s, landscape});

    QString text = cut.size() == 1 ? QStringLiteral("The column %1 does not fit across the page")
                                   : QStringLiteral("The columns %1 do not fit across the page");
    text = text.arg(quotedList(cut)) + QStringLiteral(" in ") + described(font, size, landscape) +
           QStringLiteral(":\n") +
           (cut.size() == 1 ? QStringLiteral("it would be cut off or left out.")
                            : QStringLiteral("they would be cut off or left out."));
    auto offerText = [&](const Offer& o) { return described(font, o.size, o.landscape); };
    auto offerSetting = [&](const Offer& o) { return settingText(font, o.size, o.landscape); };

    // Two offers arise only from a portrait setting, with landscape always first. Yes therefore
    // means landscape and No the smaller size in portrait.
    if (offers.size() == 2) {
        const Answer a =
            prompter.ask(text + QStringLiteral("\n\nYes: print in ") + offerText(offers[0]) +
                             QStringLiteral(".\nNo: print in ") + offerText(offers[1]) +
                             QStringLiteral(".\nCancel: print nothing."),
                         Buttons::YesNoCancel, Icon::Question);
        if (a == Answer::Yes)
            return offerSetting(offers[0]);
        if (a == Answer::No)
            return offerSetting(offers[1]);
        return QString();
    }
    if (offers.size() == 1) {
        const Answer a = prompter.ask(text + QStringLiteral("\n\nDo you wish to print in ") +
                                          offerText(offers[0]) +
                                          QStringLiteral(", where every column fits?\n"
                                                         "No prints nothing."),
                                      Buttons::YesNo, Icon::Question);
        return a == Answer::Yes ? offerSetting(offers[0]) : QString();
    }
    const Answer a = prompter.ask(text + QStringLiteral("\nNo size of this font fits them all; "
                                                        "choose fewer columns for that.\n\n"
                                                        "Press OK to print the columns that fit."),
                                  Buttons::OkCancel, Icon::Exclamation);
    // OK returns the setting unchanged, columns that run over included.
    return a == Answer::Ok ? setting : QString();
}

} // namespace qb
