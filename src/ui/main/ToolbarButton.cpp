/*
 * Shows a toolbar button as two layers: the widget paints the raised button, and a child widget
 * covering it paints the held-down one. Pressing only shows or hides the child, while availability
 * only changes how the raised layer is drawn and does not disable the widget.
 */
#include "ui/main/ToolbarButton.h"

#include <QPainter>

namespace qb {

namespace {

// The held-down picture over the hot area.
class PressedPicture : public QWidget {
public:
    PressedPicture(ToolId id, QWidget* parent) : QWidget(parent), id_(id) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The last argument is fixed to true, so the held-down picture is never greyed.
        drawToolbarButton(p, id_, rect(), true, true);
    }

private:
    ToolId id_;
};

} // namespace

ToolbarButton::ToolbarButton(ToolId id, const QString& hotArea, const QString& pressedPicture,
                             QWidget* parent)
    : QWidget(parent), id_(id), pressed_(new PressedPicture(id, this)) {
    setObjectName(hotArea);
    pressed_->setObjectName(pressedPicture);
    pressed_->hide();
    setFixedSize(sizeHint());
}

QSize ToolbarButton::sizeHint() const {
    return {27, 26};
}

void ToolbarButton::setPressed(bool pressed) {
    pressed_->setVisible(pressed);
    // Paints now instead of at the next event loop pass, so the press is seen even if the caller
    // goes on to lengthy work.
    if (pressed)
        pressed_->repaint();
}

bool ToolbarButton::isPressed() const {
    // isHidden() tells whether the picture itself was hidden; isVisible() would also be false
    // while the button's window is not shown.
    return !pressed_->isHidden();
}

void ToolbarButton::setAvailable(bool available) {
    if (available_ == available)
        return;
    available_ = available;
    update();
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawToolbarButton(p, id_, rect(), false, available_);
}

void ToolbarButton::resizeEvent(QResizeEvent*) {
    pressed_->setGeometry(rect());
}

} // namespace qb
