/*
 * Paints toolbar buttons from code, without image files. drawToolbarButton() fills the face, draws
 * the bevel and then sets up a scaled 16 x 16 grid on which drawGlyph() draws the symbol, once for
 * an available button and twice for a greyed one. The Glyph object swaps the colours for each
 * pass, so the drawing code for a symbol is the same in all states.
 */
#include "ui/main/ToolbarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace qb {

namespace {

const QColor Face(0xC0, 0xC0, 0xC0);
const QColor Shadow(0x80, 0x80, 0x80);
const QColor Navy(0x00, 0x00, 0x80);
const QColor DarkRed(0xB0, 0x00, 0x00);
const QColor Green(0x00, 0x80, 0x00);

// Paints the glyphs on a 16 x 16 grid; a greyed glyph is drawn once in white
// one unit down and right, then in the shadow grey over it.
class Glyph {
public:
    Glyph(QPainter& p, bool greyed, bool shadowPass)
        : p_(p), greyed_(greyed), shadow_(shadowPass) {}

    // Maps a colour for the current pass: unchanged when available, otherwise white in the first
    // pass and grey in the second.
    QColor c(const QColor& colour) const {
        if (!greyed_)
            return colour;
        return shadow_ ? QColor(Qt::white) : Shadow;
    }
    // A light fill stays light when greyed, so the shape reads as an outline.
    QColor fill(const QColor& colour) const { return greyed_ ? Face : colour; }

    // Maps the colour through c() itself, whereas brush() takes it as given. Brush colours must
    // therefore go through c() or fill() first, or they would stay coloured on a greyed button.
    void pen(const QColor& colour, double width = 1.0) {
        p_.setPen(QPen(c(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    }
    void noPen() { p_.setPen(Qt::NoPen); }
    void brush(const QColor& colour) { p_.setBrush(colour); }
    void noBrush() { p_.setBrush(Qt::NoBrush); }

    QPainter& p_;

private:
    bool greyed_;
    bool shadow_;
};

// The order of the two positions sets the direction: a tip at 4 with the base at 11 points left, a
// tip at 12 with the base at 5 points right.
void triangle(Glyph& g, double tipX, double baseX) {
    QPolygonF t;
    t << QPointF(tipX, 8) << QPointF(baseX, 3) << QPointF(baseX, 13);
    g.noPen();
    g.brush(g.c(Navy));
    g.p_.drawPolygon(t);
}

void bar(Glyph& g, double x) {
    g.noPen();
    g.brush(g.c(Navy));
    g.p_.drawRect(QRectF(x, 3, 2, 10));
}

void arrowHead(Glyph& g, QPointF tip, QPointF a, QPointF b, const QColor& colour) {
    QPolygonF head;
    head << tip << a << b;
    g.noPen();
    g.brush(g.c(colour));
    g.p_.drawPolygon(head);
}

// Pen and brush stay set on the painter from one call to the next, so each symbol sets what it
// needs before drawing. There is no default case: a new ToolId gets a button without a symbol
// until it is added here.
void drawGlyph(Glyph& g, ToolId id) {
    QPainter& p = g.p_;
    switch (id) {
    case ToolId::Save: {
        // A disk: dark body with a cut corner, a white label, a metal shutter.
        QPolygonF body;
        body << QPointF(1, 1) << QPointF(13, 1) << QPointF(15, 3) << QPointF(15, 15)
             << QPointF(1, 15);
        g.pen(Qt::black);
        g.brush(g.c(Navy));
        p.drawPolygon(body);
        g.pen(Qt::black);
        g.brush(g.fill(Qt::white));
        p.drawRect(QRectF(4, 1, 8, 6));
        g.brush(g.fill(Face));
        p.drawRect(QRectF(4, 10, 8, 5));
        g.noPen();
        g.brush(g.c(Navy));
        p.drawRect(QRectF(9, 11, 2, 3));
        break;
    }
    case ToolId::Delete:
        g.pen(DarkRed, 3);
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case ToolId::New: {
        QPolygonF page;
        page << QPointF(3, 1) << QPointF(10, 1) << QPointF(14, 5) << QPointF(14, 15)
             << QPointF(3, 15);
        g.pen(Qt::black);
        g.brush(g.fill(Qt::white));
        p.drawPolygon(page);
        g.noBrush();
        QPolygonF fold;
        fold << QPointF(10, 1) << QPointF(10, 5) << QPointF(14, 5);
        p.drawPolyline(fold);
        break;
    }
    case ToolId::First:
        bar(g, 3);
        // The tip touches the bar, which covers 3 to 5. Last mirrors this with its tip at 11 and
        // its bar from 11 to 13.
        triangle(g, 5, 12);
        break;
    case ToolId::Previous:
        triangle(g, 4, 11);
        break;
    case ToolId::Next:
        triangle(g, 12, 5);
        break;
    case ToolId::Last:
        triangle(g, 11, 4);
        bar(g, 11);
        break;
    case ToolId::Find:
        g.pen(Qt::black, 1.5);
        g.brush(g.fill(QColor(0xB0, 0xE0, 0xFF)));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        g.pen(QColor(0x60, 0x40, 0x20), 3);
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        break;
    case ToolId::Print:
        g.pen(Qt::black);
        g.brush(g.fill(Qt::white));
        // The order matters, as later fills cover earlier ones: the upper sheet goes behind the
        // printer's body, and the lower sheet comes out in front of it.
        p.drawRect(QRectF(4, 1, 8, 6));
        g.brush(g.fill(Face));
        p.drawRect(QRectF(1, 6, 14, 6));
        g.brush(g.fill(Qt::white));
        p.drawRect(QRectF(4, 10, 8, 5));
        g.noPen();
        g.brush(g.c(Green));
        p.drawRect(QRectF(12, 8, 2, 1));
        break;
    case ToolId::Refresh: {
        g.noBrush();
        g.pen(Green, 2);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arcs cover 30 to 180 and 210 to 360 degrees, and the heads fill the gaps: the first arc
        // starts at height 5.5, where the base of the right head lies, the second at 10.5, the
        // base of the left one.
        p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 150 * 16);
        p.drawArc(QRectF(3, 3, 10, 10), 210 * 16, 150 * 16);
        arrowHead(g, QPointF(13.5, 9), QPointF(10.5, 5.5), QPointF(15.5, 5.5), Green);
        arrowHead(g, QPointF(2.5, 7), QPointF(0.5, 10.5), QPointF(5.5, 10.5), Green);
        break;
    }
    case ToolId::Details:
        // An index card with a red heading line and ruled lines.
        g.pen(Qt::black);
        g.brush(g.fill(Qt::white));
        p.drawRect(QRectF(1, 3, 14, 10));
        g.pen(DarkRed);
        p.drawLine(QPointF(3, 5.5), QPointF(13, 5.5));
        g.pen(Navy);
        for (double y : {8.0, 10.0})
            p.drawLine(QPointF(3, y), QPointF(11, y));
        break;
    case ToolId::List:
        for (int i = 0; i < 4; ++i) {
            // The rows start at 2.5, 6, 9.5 and 13; the line one unit lower runs level with the
            // middle of the 2-unit square.
            const double y = 2.5 + i * 3.5;
            g.noPen();
            g.brush(g.c(DarkRed));
            p.drawRect(QRectF(1, y, 2, 2));
            g.pen(Navy);
            p.drawLine(QPointF(5, y + 1), QPointF(14.5, y + 1));
        }
        break;
    case ToolId::Minimise:
        g.pen(Qt::black);
        g.brush(g.fill(Qt::white));
        p.drawRect(QRectF(1, 1, 14, 11));
        g.noPen();
        g.brush(g.c(Navy));
        p.drawRect(QRectF(1, 1, 14, 3));
        p.drawRect(QRectF(4, 13, 8, 2));
        break;
    }
}

} // namespace

void drawToolbarButton(QPainter& painter, ToolId id, const QRect& rect, bool heldDown,
                       bool available) {
    painter.save();
    // Without smoothing the bevel lines stay sharp; it is switched on again for the glyph.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = rect.adjusted(0, 0, -1, -1);
    painter.fillRect(rect, Face);
    // Raised: light top and left, dark bottom and right; held down the other
    // way round.
    const QColor topLeft = heldDown ? Shadow : QColor(Qt::white);
    const QColor bottomRight = heldDown ? QColor(Qt::white) : Shadow;
    painter.setPen(heldDown ? QColor(Qt::black) : topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(heldDown ? bottomRight : QColor(Qt::black));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    // A second line inside the black one gives the bevel depth. It is grey in both states: at the
    // bottom and right when raised, at the top and left when held down.
    painter.setPen(heldDown ? topLeft : bottomRight);
    if (heldDown) {
        painter.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
        painter.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
    } else {
        painter.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
        painter.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
    }

    // The glyph: 16 x 16 units, centred, scaled to the button.
    const double side = std::min(r.width(), r.height()) - 8;
    // For a 27 x 26 button r is 26 x 25, so side is 17, the scale 1.0625 and the origin (4.5, 4).
    // Held down, the origin moves to (5.5, 5), so the symbol sinks with the button. A rectangle
    // must be more than 9 pixels each way, or the scale is not positive.
    const double scale = side / 16.0;
    const QPointF origin(r.left() + (r.width() - side) / 2.0 + (heldDown ? 1 : 0),
                         r.top() + (r.height() - side) / 2.0 + (heldDown ? 1 : 0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool greyed = !available;
    // An available button skips pass 0, the white copy. A greyed one needs it first, so that the
    // grey of pass 1 lies on top.
    for (int pass = greyed ? 0 : 1; pass < 2; ++pass) {
        painter.save();
        // Shifting before scaling makes the offset of the white copy one pixel at any button size.
        painter.translate(origin + (pass == 0 ? QPointF(1, 1) : QPointF(0, 0)));
        painter.scale(scale, scale);
        Glyph glyph(painter, greyed, pass == 0);
        drawGlyph(glyph, id);
        painter.restore();
    }
    painter.restore();
}

} // namespace qb
