#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace qb {

// The one-line progress strip of long operations (the main window's status
// strip `Picture1`, or the like strip of a dialog): a caption with the
// percentage done, centred over a bar that fills from the left. The bar is
// drawn with a not-xor pen over the text, so the part of the caption under
// the bar shows inverted. The drawing is kept in an image, so it survives
// being covered, until the next step or clear().
class ProgressStrip : public QWidget {
    Q_OBJECT
public:
    explicit ProgressStrip(QWidget* parent = nullptr);

    // Draws one step: `caption` followed by the percentage and "%)", e.g.
    // draw("Rebuilding List (", 5, 10) shows "Rebuilding List (50%)", and a
    // bar over half of the width. The strip repaints at once.
    void draw(const QString& caption, qint64 done, qint64 total);
    // Draws one step with the percentage alone: drawPercent(1, 4) shows
    // "25%" and a bar over a quarter of the width.
    void drawPercent(qint64 done, qint64 total);
    // Empties the strip (the caller does this when its operation ends).
    void clear();

    // The text of the last step, "" after clear().
    QString text() const { return text_; }
    // The drawn strip as it is shown.
    const QImage& image() const { return image_; }

    // 100 * done / total rounded to a whole number (halves to even), at most
    // 100; a total of 0 or less counts as complete.
    static int percent(qint64 done, qint64 total);

    QColor foreColor() const { return foreColor_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawText(const QString& text, qint64 done, qint64 total);
    void render();

    QImage image_;
    QString text_;
    double fraction_ = 0.0;
    bool drawn_ = false;
    QColor backColor_{0xC0, 0xC0, 0xC0};
    QColor foreColor_{0x80, 0x00, 0x00};
};

// Draws one progress step on `strip` (see ProgressStrip::draw).
void DrawProgressStrip(ProgressStrip& strip, const QString& caption, qint64 done, qint64 total);

} // namespace qb
