/*
 * Lays out a small frameless window as three invisible child areas, paints their looks itself and
 * turns mouse events on them into actions. The areas draw nothing, so the parent's painting shows
 * through, and one event filter receives their mouse input. That filter moves the window directly
 * but only emits signals for restoring and closing, which leaves the main window to the receiver.
 * The stay-on-top flag follows the settings in the shared AppState whenever applyAlwaysOnTop() is
 * called.
 */
#include "ui/main/MiniWindow.h"

#include "core/AppState.h"
#include "core/Twips.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qb {

namespace {

constexpr int WidthTwips = 720;
constexpr int HeightTwips = 830;

// Picture of the restore area held down, laid over the whole window.
class PressedPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x9a, 0x9a, 0x9a));
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        QIcon(QStringLiteral(":/icons/quillbox.svg")).paint(&p, rect().adjusted(9, 17, -7, -5));
    }
};

} // namespace

MiniWindow::MiniWindow(AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), state_(state) {
    setObjectName(QStringLiteral("Abook"));
    setWindowTitle(QStringLiteral("Quillbox"));
    const int w = twipsToPixels(WidthTwips);
    const int h = twipsToPixels(HeightTwips);
    setFixedSize(w, h);

    // Height of the title strip and width of the close box. In a window 48 pixels wide, Image2
    // covers x 0 to 33 and Image1 x 34 to 47.
    const int bar = 14;
    image2_ = area("Image2", QRect(0, 0, w - bar, bar));
    image1_ = area("Image1", QRect(w - bar, 0, bar, bar));
    image3_ = area("Image3", QRect(0, bar, w, h - bar));
    // Created after the three areas, so it stacks above them and hides the whole window's picture
    // while shown.
    image4_ = new PressedPicture(this);
    image4_->setObjectName(QStringLiteral("Image4"));
    image4_->setGeometry(0, 0, w, h);
    image4_->hide();
    image2_->setToolTip(QStringLiteral("Drag to move"));
    image1_->setToolTip(QStringLiteral("Close Quillbox"));
    image3_->setToolTip(QStringLiteral("Restore the main window"));
    applyAlwaysOnTop();
}

QWidget* MiniWindow::area(const char* name, const QRect& geometry) {
    auto* w = new QWidget(this);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    w->installEventFilter(this);
    return w;
}

void MiniWindow::applyAlwaysOnTop() {
    const bool onTop = state_.settings.AlwaysOnTop == 1;
    // Changing a window flag makes Qt hide the window, so nothing is touched when the flag is
    // already right.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Visibility has to be read before the flag changes, because setWindowFlag() hides the window;
    // a window that was hidden stays hidden.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show();
}

double MiniWindow::topTwips() const {
    return pixelsToTwips(y());
}
double MiniWindow::leftTwips() const {
    return pixelsToTwips(x());
}

void MiniWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isVisible() &&
        state_.settings.AlwaysOnTop == 1)
        raise();
    QWidget::changeEvent(event);
}

bool MiniWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);

    if (watched == image2_) {
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            dragging_ = true;
            dragOffset_ = me->position().toPoint();
            QApplication::setOverrideCursor(Qt::SizeAllCursor);
        } else if (type == QEvent::MouseMove && dragging_) {
            // Positions are relative to Image2, which travels with the window, so the difference
            // from the pressed point is the distance still to go. Pressed at (5, 5) and now at (8,
            // 5), the window moves 3 pixels right and the pointer is over (5, 5) again.
            move(pos() + me->position().toPoint() - dragOffset_);
        } else if (type == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            // Override cursors stack, so this takes back the one set at the press; dragging_ keeps
            // the two calls paired.
            QApplication::restoreOverrideCursor();
        }
        return true;
    }
    if (watched == image3_) {
        if (type == QEvent::MouseButtonPress) {
            image4_->show();
            // Draws the pressed look at once instead of at the next pass of the event loop. Qt
            // keeps sending the mouse to the pressed widget, so the release still reaches Image3
            // beneath the picture.
            image4_->repaint();
        } else if (type == QEvent::MouseButtonRelease) {
            image4_->hide();
            // Emitted before hiding, so a directly connected receiver has the main window up
            // before this one disappears.
            emit restoreRequested();
            hide();
        }
        return true;
    }
    if (watched == image1_) {
        // Sliding off the box before letting go cancels the close.
        if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton &&
            image1_->rect().contains(me->position().toPoint()))
            emit closeRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MiniWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    p.fillRect(r, QColor(0xc0, 0xc0, 0xc0));
    // Title strip: drag handle with grip lines, close box at the right.
    const QRect handle = image2_->geometry();
    p.fillRect(handle, QColor(0x2f, 0x5d, 0x8a));
    p.setPen(QColor(0xa8, 0xc0, 0xd8));
    // With the strip 14 pixels high, handle.bottom() is 13 and the grip lines fall at y 4, 7 and
    // 10.
    for (int y = handle.top() + 4; y < handle.bottom() - 2; y += 3)
        p.drawLine(handle.left() + 4, y, handle.right() - 3, y);
    const QRect close = image1_->geometry();
    p.fillRect(close, QColor(0xc0, 0x39, 0x2b));
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(close.topLeft() + QPoint(4, 4), close.bottomRight() - QPoint(3, 3));
    p.drawLine(close.topRight() + QPoint(-3, 4), close.bottomLeft() + QPoint(4, -3));
    // Restore area: raised button with the program's picture.
    const QRect body = image3_->geometry().adjusted(2, 2, -2, -2);
    p.setPen(Qt::white);
    p.drawLine(body.topLeft(), body.topRight());
    p.drawLine(body.topLeft(), body.bottomLeft());
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawLine(body.bottomLeft(), body.bottomRight());
    p.drawLine(body.topRight(), body.bottomRight());
    QIcon(QStringLiteral(":/icons/quillbox.svg")).paint(&p, body.adjusted(5, 3, -4, -3));
}

} // namespace qb
