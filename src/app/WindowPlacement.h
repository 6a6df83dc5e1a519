#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace qb {

// Where a window whose frame would stand at `frame` (pixels, desktop
// coordinates) goes so that the user can reach it, given the free areas of
// the screens (the primary screen first). The place is kept when a piece of
// the window's top edge, as wide as a title bar's grip (48 pixels, or the
// whole window when narrower) and 24 pixels high, lies on one screen: a
// window partly off the screen stays where the user put it. Otherwise (a
// screen since removed, a smaller screen) the window moves onto the screen
// that holds most of it, or the nearest screen when none holds any of it, as
// little as it must to lie wholly on it (its top left corner on the screen's
// when it is larger than the screen). No screens: the place is kept.
QPoint keepOnScreen(const QRect& frame, const QList<QRect>& screens);

} // namespace qb
