#pragma once

#include "core/PrintSurfaceFactory.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qb {

// A failure of the printer (none installed, off line, out of paper, the PDF
// file not writable). Every surface operation may throw it; the printouts
// catch it and report it.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }

private:
    QString description_;
};

enum class PrintOrientation { Portrait = 1, Landscape = 2 };

// The one page surface all paper output goes to: it keeps a current font, a
// current position and the open document. Positions, widths and heights are
// in twips (1440 to the inch) until setScaleInches() switches them to inches.
//
// The document begins with the first newPage() (or the first text); a
// new-page request made before anything was printed does not give an empty
// sheet. Measuring needs no open document, so the font lists of the
// preferences can use a surface that never prints.
class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // From now on positions, text widths and heights are in inches.
    virtual void setScaleInches() = 0;
    // The paper size in twips for the current orientation.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;

    virtual void setFontName(const QString& name) = 0;
    virtual QString fontName() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual double fontSize() const = 0;
    virtual bool fontUnderline() const = 0;
    virtual void setFontUnderline(bool on) = 0;

    // Takes effect for the document; only before its first page.
    virtual void setOrientation(PrintOrientation orientation) = 0;
    virtual PrintOrientation orientation() const = 0;

    // The size of a text in the current font and scale; for a text with line
    // breaks ("\n"), the widest line and the lines' total height.
    virtual double textWidth(const QString& text) = 0;
    virtual double textHeight(const QString& text) = 0;

    // 0, 0 is the top-left corner of the printable area.
    virtual void setPosition(double x, double y) = 0;
    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    // Prints at the current position; X returns to 0 and Y moves down by the
    // text's height.
    virtual void printLine(const QString& text) = 0;
    // Prints at the current position; X moves to the text's end.
    virtual void printText(const QString& text) = 0;

    // Finishes the current page; the next one begins at 0, 0.
    virtual void newPage() = 0;
    // Closes the document and sends it to the printer (or the PDF file).
    virtual void endDocument() = 0;

    // The printer's font names, index from 0.
    virtual int fontCount() = 0;
    virtual QString fontNameAt(int index) = 0;

    // Where the finished document went, for the message that tells the user:
    // the PDF file written when the system has no printer; empty when it went
    // to a printer or nothing was printed.
    virtual QString writtenFile() const { return {}; }
    // False when the user dismissed the preview without printing.
    virtual bool printed() const { return true; }
};

} // namespace qb
