#pragma once

#include "print/PrintSurface.h"

#include <QStringList>
#include <vector>

namespace qb {

// A print surface that keeps what was printed instead of sending it to a
// printer, with simple, exact metrics: a character is size x 12 twips wide
// (a tenth of an inch at 12 points) in a fixed-pitch font, and a line is
// size / 64 inch high (0.1875 inch at 12 points). A proportional font makes
// "I" narrow and "W" wide. A font with a list of sizes renders every
// requested size in the largest listed size not above it (the smallest when
// all are above), so its height changes in steps, as bitmap fonts do.
//
// The paper is A4 (11906 x 16838 twips portrait) unless set otherwise.
class RecordingPrintSurface : public PrintSurface {
public:
    struct Font {
        QString name;
        bool fixedPitch = true;
        std::vector<double> sizes; // empty: every size
    };
    // One text put on a page.
    struct Item {
        double x = 0, y = 0; // twips
        QString text;
        QString font;
        double size = 0;
        bool underline = false;
        bool lineEnd = true; // printLine (true) or printText (false)
    };
    struct Page {
        PrintOrientation orientation = PrintOrientation::Portrait;
        std::vector<Item> items;
        // The texts printed as lines, in order.
        QStringList lines() const;
    };

    RecordingPrintSurface();

    // Test set-up.
    void setFonts(std::vector<Font> fonts) { fonts_ = std::move(fonts); }
    void setPaperTwips(double width, double height) {
        paperWidth_ = width;
        paperHeight_ = height;
    }
    // The n-th printLine or printText from now (1 = the next) throws PrintError.
    void failAtText(int n) { failAt_ = n; }

    // What was printed.
    const std::vector<Page>& pages() const { return pages_; }
    bool documentEnded() const { return ended_; }
    int documentsEnded() const { return endedCount_; }

    void setScaleInches() override { inches_ = true; }
    double pageWidth() const override;
    double pageHeight() const override;
    void setFontName(const QString& name) override { font_ = name; }
    QString fontName() const override { return font_; }
    void setFontSize(double points) override { size_ = points; }
    double fontSize() const override { return size_; }
    bool fontUnderline() const override { return underline_; }
    void setFontUnderline(bool on) override { underline_ = on; }
    void setOrientation(PrintOrientation orientation) override;
    PrintOrientation orientation() const override { return orientation_; }
    double textWidth(const QString& text) override;
    double textHeight(const QString& text) override;
    void setPosition(double x, double y) override;
    double currentX() const override { return fromTwips(x_); }
    double currentY() const override { return fromTwips(y_); }
    void printLine(const QString& text) override;
    void printText(const QString& text) override;
    void newPage() override;
    void endDocument() override;
    int fontCount() override { return int(fonts_.size()); }
    QString fontNameAt(int index) override;

private:
    const Font* currentFont() const;
    double renderedSize() const;
    double charWidthTwips(QChar c) const;
    double lineHeightTwips() const { return renderedSize() * 1440.0 / 64.0; }
    double lineWidthTwips(const QString& line) const;
    double fromTwips(double t) const { return inches_ ? t / 1440.0 : t; }
    double toTwips(double v) const { return inches_ ? v * 1440.0 : v; }
    void put(const QString& text, bool lineEnd);

    std::vector<Font> fonts_;
    std::vector<Page> pages_;
    double paperWidth_ = 11906, paperHeight_ = 16838;
    bool inches_ = false;
    QString font_ = QStringLiteral("Courier");
    double size_ = 12;
    bool underline_ = false;
    PrintOrientation orientation_ = PrintOrientation::Portrait;
    double x_ = 0, y_ = 0;
    bool pageOpen_ = false; // a page has been begun and may take text
    bool ended_ = false;
    int endedCount_ = 0;
    int failAt_ = 0;
};

} // namespace qb
