/*
 * Records printed texts in memory as pages of items, with computed metrics in place of a real
 * printer's. Both print calls go through put, which opens a page when none is open, stores the
 * text with its position and font, and moves the position. Positions are held in twips and
 * converted at the public calls, according to inches_. The finished pages remain readable after
 * endDocument, until the next text begins a new document.
 */
#include "print/RecordingPrintSurface.h"

#include <algorithm>

namespace qb {

// Leaves out printText items, such as the blank that PagedPrinter prints when it sets up a page.
QStringList RecordingPrintSurface::Page::lines() const {
    QStringList out;
    for (const Item& item : items)
        if (item.lineEnd)
            out << item.text;
    return out;
}

// One font with stepped sizes, one that takes every size and one proportional font cover the three
// cases the metrics distinguish.
RecordingPrintSurface::RecordingPrintSurface()
    : fonts_{{QStringLiteral("Courier"), true, {10, 12, 15}},
             {QStringLiteral("Courier New"), true, {}},
             {QStringLiteral("Arial"), false, {}}} {}

// Landscape swaps the two sides: 11906 x 16838 becomes 16838 x 11906. The result is in twips,
// whatever the scale.
double RecordingPrintSurface::pageWidth() const {
    return orientation_ == PrintOrientation::Landscape ? paperHeight_ : paperWidth_;
}

double RecordingPrintSurface::pageHeight() const {
    return orientation_ == PrintOrientation::Landscape ? paperWidth_ : paperHeight_;
}

// A call in the middle of a document is ignored without an error.
void RecordingPrintSurface::setOrientation(PrintOrientation orientation) {
    // The orientation belongs to the whole document.
    if (pages_.empty() || ended_)
        orientation_ = orientation;
}

// Returns null for a font not in the list; the metrics then treat it as fixed-pitch with every
// size. The pointer is valid until setFonts replaces the list.
const RecordingPrintSurface::Font* RecordingPrintSurface::currentFont() const {
    for (const Font& f : fonts_)
        if (f.name.compare(font_, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// With sizes 10, 12 and 15, a request for 14 gives 12, 20 gives 15 and 8 gives 10. The loop needs
// ascending order, so a copy is sorted.
double RecordingPrintSurface::renderedSize() const {
    const Font* f = currentFont();
    if (!f || f->sizes.empty())
        return size_;
    std::vector<double> sizes = f->sizes;
    std::sort(sizes.begin(), sizes.end());
    double chosen = sizes.front();
    for (double s : sizes)
        if (s <= size_)
            chosen = s;
    return chosen;
}

double RecordingPrintSurface::charWidthTwips(QChar c) const {
    // At 12 points this is 144 twips. In a proportional font "Wil" then takes 216 + 72 + 72 = 360.
    const double unit = renderedSize() * 12.0;
    const Font* f = currentFont();
    if (!f || f->fixedPitch)
        return unit;
    if (c == QLatin1Char('I') || c == QLatin1Char('i') || c == QLatin1Char('l'))
        return unit * 0.5;
    if (c == QLatin1Char('W') || c == QLatin1Char('M') || c == QLatin1Char('m'))
        return unit * 1.5;
    return unit;
}

double RecordingPrintSurface::lineWidthTwips(const QString& line) const {
    double w = 0;
    for (QChar c : line)
        w += charWidthTwips(c);
    return w;
}

double RecordingPrintSurface::textWidth(const QString& text) {
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, lineWidthTwips(line));
    return fromTwips(widest);
}

double RecordingPrintSurface::textHeight(const QString& text) {
    // An empty text still counts as one line: 270 twips at 12 points, and a text with one "\n"
    // takes 540.
    return fromTwips(lineHeightTwips() * double(text.count(QLatin1Char('\n')) + 1));
}

void RecordingPrintSurface::setPosition(double x, double y) {
    x_ = toTwips(x);
    y_ = toTwips(y);
}

void RecordingPrintSurface::put(const QString& text, bool lineEnd) {
    // After failAtText(2) the first text lowers the count to 1 and the second to 0, which throws
    // before anything is recorded. At 0 the check is off again.
    if (failAt_ > 0 && --failAt_ == 0)
        throw PrintError(QStringLiteral("The printer is off line."));
    if (ended_) {
        // A new document begins.
        pages_.clear();
        ended_ = false;
        pageOpen_ = false;
    }
    if (!pageOpen_) {
        // The page keeps the orientation in force when its first text arrives.
        pages_.push_back(Page{orientation_, {}});
        pageOpen_ = true;
    }
    // Stores the size the font really renders, not the one requested.
    pages_.back().items.push_back(Item{x_, y_, text, font_, renderedSize(), underline_, lineEnd});
    if (lineEnd) {
        x_ = 0;
        y_ += lineHeightTwips() * double(text.count(QLatin1Char('\n')) + 1);
    } else {
        x_ += lineWidthTwips(text.section(QLatin1Char('\n'), -1));
    }
}

void RecordingPrintSurface::printLine(const QString& text) {
    put(text, true);
}

void RecordingPrintSurface::printText(const QString& text) {
    put(text, false);
}

// Closes the page only; the next text opens the new one, so repeated calls leave no empty pages.
void RecordingPrintSurface::newPage() {
    // Before anything was printed there is no sheet to finish.
    if (!pages_.empty() && !ended_)
        pageOpen_ = false;
    x_ = y_ = 0;
}

void RecordingPrintSurface::endDocument() {
    ended_ = true;
    ++endedCount_;
    pageOpen_ = false;
}

QString RecordingPrintSurface::fontNameAt(int index) {
    // Checked before the cast to size_t, where a negative index would become a huge one.
    if (index < 0 || index >= int(fonts_.size()))
        throw PrintError(QStringLiteral("No font %1.").arg(index));
    return fonts_[size_t(index)].name;
}

} // namespace qb
