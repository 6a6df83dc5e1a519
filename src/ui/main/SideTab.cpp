/*
 * Draws an upright side tab with its caption turned to read upwards, and reports left clicks. A
 * click does not select the tab by itself: clicked() only tells the owner, and setSelected()
 * stores the flag that picks the outline, colours and edge line at the next paint.
 */
#include "ui/main/SideTab.h"

#include "ui/main/CardStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qb {

SideTab::SideTab(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    setObjectName(objectName);
    setFont(cardstyle::captionFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// The caption is turned, so the font height gives the width and the text length the height: a 16
// pixel font and a 60 pixel caption give 26 x 84.
QSize SideTab::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.height() + 10, fm.horizontalAdvance(caption_) + 24};
}

QSize SideTab::minimumSizeHint() const {
    return sizeHint();
}

void SideTab::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void SideTab::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even outside its area, so dragging off
    // the tab before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void SideTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int w = width();
    const int h = height();
    // The selected tab starts 3 pixels further left, so it looks pulled out. The right end lies
    // beyond the widget; the outlines below stop at w instead.
    const QRectF body(selected_ ? 1.5 : 4.5, 2.5, w, h - 5);

    // The tab picture: a raised tab with rounded outer corners.
    QPainterPath shape;
    const double r = 5;
    shape.moveTo(w, body.top());
    shape.lineTo(body.left() + r, body.top());
    shape.quadTo(body.left(), body.top(), body.left(), body.top() + r);
    shape.lineTo(body.left(), body.bottom() - r);
    shape.quadTo(body.left(), body.bottom(), body.left() + r, body.bottom());
    shape.lineTo(w, body.bottom());
    p.fillPath(shape, selected_ ? cardstyle::grey() : cardstyle::grey().darker(108));
    p.setPen(QPen(Qt::white, 1));
    QPainterPath light;
    light.moveTo(body.left() + 0.5, body.bottom() - r);
    light.lineTo(body.left() + 0.5, body.top() + r);
    light.quadTo(body.left() + 0.5, body.top() + 0.5, body.left() + r, body.top() + 0.5);
    light.lineTo(w, body.top() + 0.5);
    p.drawPath(light);
    p.setPen(QPen(cardstyle::darkGrey(), 1));
    QPainterPath dark;
    dark.moveTo(body.left() + 1, body.bottom() - r + 1);
    dark.quadTo(body.left() + 1, body.bottom(), body.left() + r, body.bottom());
    dark.lineTo(w, body.bottom());
    p.drawPath(dark);

    // The edge line: the card's white edge beside the other tabs, the card's
    // grey beside the selected one.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(selected_ ? cardstyle::grey() : QColor(Qt::white));
    p.drawLine(w - 1, 0, w - 1, h - 1);

    // The caption, written upwards.
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(selected_ ? QColor(Qt::black) : QColor(0x40, 0x40, 0x40));
    p.save();
    p.translate(body.left() + (w - body.left()) / 2.0, h / 2.0);
    p.rotate(-90);
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(caption_);
    // The origin is now the middle of the tab. With ascent 12 and descent 4 the baseline lies at
    // 4, so the text spans -8 to 8 and is centred.
    p.drawText(QPointF(-tw / 2.0, (fm.ascent() - fm.descent()) / 2.0), caption_);
    p.restore();
}

} // namespace qb
