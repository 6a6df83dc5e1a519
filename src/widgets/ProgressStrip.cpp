/*
 * Draws a caption and a bar into an image in memory and copies that image to the widget on each
 * paint event. The drawing calls store the text and the fraction, then call render() and
 * repaint(), so a step shows even while the caller's loop holds up the event loop. A resize
 * renders again from the same stored state.
 */
#include "widgets/ProgressStrip.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qb {

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(8.25);
    setFont(f);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(QFontMetrics(f).height() + 6);
}

QSize ProgressStrip::sizeHint() const {
    return {200, QFontMetrics(font()).height() + 6};
}

int ProgressStrip::percent(qint64 done, qint64 total) {
    if (total <= 0)
        return 100;
    // 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38. Clamping before the cast
    // keeps the value within int.
    const double p = std::nearbyint(100.0 * static_cast<double>(done) / static_cast<double>(total));
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

void ProgressStrip::draw(const QString& caption, qint64 done, qint64 total) {
    drawText(caption + QString::number(percent(done, total)) + QStringLiteral("%)"), done, total);
}

void ProgressStrip::drawPercent(qint64 done, qint64 total) {
    drawText(QString::number(percent(done, total)) + QStringLiteral("%"), done, total);
}

void ProgressStrip::drawText(const QString& text, qint64 done, qint64 total) {
    text_ = text;
    // The bar follows the exact fraction, not the rounded percentage.
    fraction_ = total <= 0
                    ? 1.0
                    : std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
    drawn_ = true;
    render();
    repaint();
}

void ProgressStrip::clear() {
    text_.clear();
    fraction_ = 0.0;
    drawn_ = false;
    render();
    repaint();
}

void ProgressStrip::render() {
    // At least one pixel each way, since a painter cannot draw on a null image.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(backColor_);
    if (!drawn_)
        return;
    QPainter p(&image_);
    p.setFont(font());
    p.setPen(foreColor_);
    const QFontMetrics fm(font());
    const int x = (size.width() - fm.horizontalAdvance(text_)) / 2;
    const int y = (size.height() - fm.height()) / 2;
    p.drawText(x, y + fm.ascent(), text_);
    const int barWidth = static_cast<int>(std::lround(fraction_ * size.width()));
    if (barWidth > 0) {
        // The text must be drawn before this: the operation turns the background C0C0C0 into
        // BF3F3F and text of colour 800000 into white.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.fillRect(QRect(0, 0, barWidth, size.height()), foreColor_);
    }
}

void ProgressStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect(), image_, event->rect());
}

void ProgressStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    render();
}

void DrawProgressStrip(ProgressStrip& strip, const QString& caption, qint64 done, qint64 total) {
    strip.draw(caption, done, total);
}

} // namespace qb
