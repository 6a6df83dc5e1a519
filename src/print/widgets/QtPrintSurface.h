#pragma once

#include "print/PrintSurface.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace qb {

// The print surface on the system's default printer (through CUPS), or, when
// the system has no printer, on a PDF file in the user's documents folder.
//
// What the printout puts on the pages is kept until endDocument(), which
// shows Qt's print preview of it (mode Preview: the user prints from there,
// or closes it and nothing is printed; without a printer its Print saves
// the PDF file at once) or sends it straight to the printer
// or the PDF file (mode Direct). Text is measured with the printer's own
// resolution, and the page size is the printable part of the paper, so the
// lines are cut where the printer can still print.
class QtPrintSurface : public PrintSurface {
public:
    enum class Mode { Preview, Direct };

    explicit QtPrintSurface(const QString& documentName, Mode mode = Mode::Preview,
                            QWidget* previewParent = nullptr);
    ~QtPrintSurface() override;

    // True when there is no printer and the document goes to a PDF file.
    bool toPdf() const { return pdf_; }
    // The PDF file the document goes to (when toPdf()).
    QString pdfFileName() const;

    void setScaleInches() override { inches_ = true; }
    double pageWidth() const override;
    double pageHeight() const override;
    void setFontName(const QString& name) override;
    QString fontName() const override { return font_.family(); }
    void setFontSize(double points) override;
    double fontSize() const override { return font_.pointSizeF(); }
    bool fontUnderline() const override { return font_.underline(); }
    void setFontUnderline(bool on) override { font_.setUnderline(on); }
    void setOrientation(PrintOrientation orientation) override;
    PrintOrientation orientation() const override;
    double textWidth(const QString& text) override;
    double textHeight(const QString& text) override;
    void setPosition(double x, double y) override;
    double currentX() const override { return fromTwips(x_); }
    double currentY() const override { return fromTwips(y_); }
    void printLine(const QString& text) override;
    void printText(const QString& text) override;
    void newPage() override;
    void endDocument() override;
    int fontCount() override;
    QString fontNameAt(int index) override;
    QString writtenFile() const override { return written_; }
    bool printed() const override { return printed_; }

    // Draws the kept pages on a printer (the preview's or the real one).
    void render(QPrinter* printer) const;

private:
    struct Item {
        double x, y; // twips
        QString text;
        QFont font;
    };

    void printStraightToTheFile(QPrintPreviewDialog& preview);
    double twipsPerPixel() const;
    double lineHeightTwips() const;
    double fromTwips(double t) const { return inches_ ? t / 1440.0 : t; }
    double toTwips(double v) const { return inches_ ? v * 1440.0 : v; }
    void put(const QString& text, bool lineEnd);

    std::unique_ptr<QPrinter> printer_;
    QWidget* previewParent_;
    Mode mode_;
    bool pdf_ = false;
    QFont font_;
    bool inches_ = false;
    double x_ = 0, y_ = 0;
    std::vector<std::vector<Item>> pages_;
    bool pageOpen_ = false;
    QStringList families_;
    QString written_;
    bool printed_ = false;
};

} // namespace qb
