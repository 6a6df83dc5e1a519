/*
 * Prints lines of text page by page, repeating a header on each page. The caller sets titleLine
 * and columnHeading, sends its text through PrintPagedLine and finishes with EndDocument.
 * PrintPagedLine opens a page through StartNewPage when needed, and StartNewPage prints its header
 * through PrintPagedLine again, with inHeader_ preventing a further page break. Both titles must
 * be set before the first line, because that line already prints the header.
 */
#include "print/PagedPrinting.h"

#include "core/AppState.h"
#include "core/NumericValue.h"

#include <algorithm>
#include <cmath>

namespace qb {

// For "Courier,12,Portrait" the commas are at 7 and 10, which gives the name "Courier", size 12
// and the word "Portrait". Missing parts keep size 0 and an empty word, which counts as portrait.
PrinterSetting parsePrinterSetting(const QString& setting) {
    PrinterSetting c;
    const int first = setting.indexOf(QLatin1Char(','));
    if (first < 0) {
        c.fontName = setting;
        return c;
    }
    c.fontName = setting.left(first);
    const int second = setting.indexOf(QLatin1Char(','), first + 1);
    if (second < 0) {
        c.fontSize = numericValue(setting.mid(first + 1));
        return c;
    }
    c.fontSize = numericValue(setting.mid(first + 1, second - first - 1));
    c.orientationWord = setting.mid(second + 1, 99);
    return c;
}

QString programVersionTitle(const AppState& state) {
    return QStringLiteral("Quillbox v%1.%2").arg(state.versionMajor).arg(state.versionMinor);
}

PagedPrinter::PagedPrinter(PrintSurface& surface, const QString& printerCharacteristics)
    : surface_(surface), characteristics_(parsePrinterSetting(printerCharacteristics)) {}

void PagedPrinter::SetUpPrinterPage() {
    surface_.setScaleInches();
    // A setting without a font name or a usable size keeps the surface's
    // font rather than asking the printer for a nameless or 0-point font.
    if (!characteristics_.fontName.trimmed().isEmpty())
        surface_.setFontName(characteristics_.fontName);
    if (characteristics_.fontSize > 0)
        surface_.setFontSize(characteristics_.fontSize);
    if (pageNumber == 0)
        surface_.setOrientation(characteristics_.landscape() ? PrintOrientation::Landscape
                                                             : PrintOrientation::Portrait);
    // The paper size stays in twips even after setScaleInches, and is read after the orientation
    // that decides it. A height of 16838 twips is 11.69 inches and gives a depth of 11.
    pageDepth = std::floor(surface_.pageHeight() / 1440.0);
    // Flipping the underline twice leaves it as it was. The blank printed in between moves X, so
    // the position is put back to the corner.
    surface_.setFontUnderline(!surface_.fontUnderline());
    surface_.printText(QStringLiteral(" "));
    surface_.setFontUnderline(!surface_.fontUnderline());
    surface_.setPosition(0, 0);
}

void PagedPrinter::StartNewPage() {
    surface_.newPage();
    SetUpPrinterPage();
    // The count rises after SetUpPrinterPage, which sets the orientation only while it is 0, and
    // before the header lines, which would otherwise call StartNewPage again without end.
    ++pageNumber;
    currentY = 0;
    bodyLines_ = 0;
    inHeader_ = true;
    PrintPagedLine(titleLine);
    PrintPagedLine(QStringLiteral("Page : ") + QString::number(pageNumber));
    PrintPagedLine(QString());
    PrintPagedLine(columnHeading);
    PrintPagedLine(QString(std::max<qsizetype>(0, columnHeading.size() - 2), QLatin1Char('-')));
    inHeader_ = false;
}

void PagedPrinter::PrintPagedLine(const QString& text) {
    // A line that does not fit even under a fresh header is printed there
    // rather than opening new pages without end.
    if (pageNumber == 0 ||
        (!inHeader_ && bodyLines_ > 0 && currentY + surface_.textHeight(text) > pageDepth))
        StartNewPage();
    if (!inHeader_)
        ++bodyLines_;
    // Height adds up in inches. With lines of 0.1875 inch and a depth of 11, five header lines and
    // 53 body lines reach 10.875, and the next line starts a page.
    currentY += surface_.textHeight(text);
    QString line = text;
    const double pageWidthInches = surface_.pageWidth() / 1440.0;
    while (!line.isEmpty() && surface_.textWidth(line) >= pageWidthInches)
        line.chop(1);
    surface_.printLine(line);
}

} // namespace qb
