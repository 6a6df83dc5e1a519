/*
 * Centres a window by taking half its size from the centre of the available area; with no screen
 * it stays put.
 */
#include "widgets/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qb {

void centreOnScreen(QWidget& window) {
    const QScreen* screen =
        window.parentWidget() ? window.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window.move(screen->availableGeometry().center() -
                    QPoint(window.width() / 2, window.height() / 2));
}

} // namespace qb
