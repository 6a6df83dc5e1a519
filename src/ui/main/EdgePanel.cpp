/*
 * Paints a grey panel whose edge lines depend on its style. The background comes from the palette,
 * and paintEvent adds only the lines.
 */
#include "ui/main/EdgePanel.h"

#include "ui/main/CardStyle.h"

#include <QPainter>

namespace qb {

EdgePanel::EdgePanel(const QString& objectName, Style style, QWidget* parent)
    : QWidget(parent), style_(style) {
    setObjectName(objectName);
    // A child widget does not fill itself with its Window colour unless told to.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, cardstyle::grey());
    setPalette(p);
}

void EdgePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    if (style_ == Style::Toolbar) {
        p.setPen(cardstyle::darkGrey()); // Line5
        p.drawLine(0, 0, w - 1, 0);
        p.setPen(Qt::white); // Line6
        p.drawLine(0, 1, w - 1, 1);
        return;
    }
    p.setPen(cardstyle::darkGrey());
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    // A softer second shadow one pixel further in: darker(125) divides the brightness by 1.25, so
    // 192 becomes about 154.
    p.setPen(cardstyle::grey().darker(125));
    p.drawLine(w - 2, 1, w - 2, h - 2);
    p.drawLine(1, h - 2, w - 2, h - 2);
}

} // namespace qb
