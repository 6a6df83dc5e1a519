#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

namespace qb {

// Where a window whose frame would stand at `frame` (pixels, desktop
// coordinates, title bar and border included) goes so that the user sees all
// of it, given the free areas of the screens (the primary screen first). The
// place is kept when the whole frame lies on one screen. Otherwise (a place
// partly off the screen, a screen since removed, a smaller screen or a larger
// scale) the window moves onto the screen that holds most of it, or the
// nearest screen when none holds any of it, as little as it must to lie
// wholly on it (its top left corner on the screen's when it is larger than
// the screen, so the title bar stays in reach). No screens: the place is kept.
QPoint keepOnScreen(const QRect& frame, const QList<QRect>& screens);

// The frame a top-level window will have. `frameGeometry` and `geometry` are
// the window's own; once the window system has framed the window they
// differ and the frame is known. Before that the frame is the place given
// (`frameGeometry`'s corner) with the window's size grown by the title bar
// and border the window system is expected to add (`expectedFrame`).
QRect windowFrame(const QRect& frameGeometry, const QRect& geometry, const QMargins& expectedFrame);

} // namespace qb
