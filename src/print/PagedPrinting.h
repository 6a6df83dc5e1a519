#pragma once

#include "print/PrintSurface.h"

#include <QString>

namespace qb {

class AppState;

// The setting "Printer Characteristics": font name, size and orientation
// word separated by commas ("Courier,12,Portrait").
struct PrinterSetting {
    QString fontName;
    double fontSize = 0;
    QString orientationWord; // at most 99 characters
    bool landscape() const { return orientationWord == QLatin1String("Landscape"); }
};
PrinterSetting parsePrinterSetting(const QString& setting);

// "Quillbox v1.4c": the start of every printout's title line.
QString programVersionTitle(const AppState& state);

// Paged printing on a print surface: every line goes through PrintPagedLine,
// which starts a page with its header (title line, "Page : n", an empty
// line, the column heading and a rule of "-" two shorter than the heading)
// when the page is full, and cuts lines to the paper width.
class PagedPrinter {
public:
    PagedPrinter(PrintSurface& surface, const QString& printerCharacteristics);

    QString titleLine;
    QString columnHeading;
    // 0 before the first page.
    int pageNumber = 0;
    // Whole inches of paper height; the height printed so far on this page.
    double pageDepth = 0;
    double currentY = 0;

    // Scale, font and (on the first page) orientation from the setting; the
    // page depth.
    void SetUpPrinterPage();
    void StartNewPage();
    void PrintPagedLine(const QString& text);
    void EndDocument() { surface_.endDocument(); }

    PrintSurface& surface() { return surface_; }

private:
    PrintSurface& surface_;
    PrinterSetting characteristics_;
    bool inHeader_ = false;
    int bodyLines_ = 0; // lines below the header on this page
};

} // namespace qb
