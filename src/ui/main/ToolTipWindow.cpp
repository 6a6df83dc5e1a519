/*
 * Shows one line of help in a bare window that takes no focus. The caller first calls place(),
 * which sizes the window from its label, and then shows it; paintEvent() adds the border around
 * the label.
 */
#include "ui/main/ToolTipWindow.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>

namespace qb {

ToolTipWindow::ToolTipWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      label_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, background());
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);

    label_->setObjectName(QStringLiteral("Label1"));
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(false);
    label_->setFont(f);
    label_->setPalette(p);
    label_->setAutoFillBackground(true);
    label_->clear();
}

void ToolTipWindow::place(const QString& text, const QPoint& pointer) {
    label_->setText(text);
    // The label must have its new size before the window's geometry is worked out from it. A 60 x
    // 14 label with the pointer at (100, 200) gives a 64 x 16 window at (98, 218).
    label_->adjustSize();
    // The label stands inside the one-pixel border, one pixel from the left.
    label_->move(2, 1);
    setGeometry(pointer.x() - 2, pointer.y() + 18, label_->width() + 4, label_->height() + 2);
}

QString ToolTipWindow::text() const {
    return label_->text();
}

void ToolTipWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size, so
    // it is shrunk to keep them inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace qb
