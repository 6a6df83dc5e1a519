#include "app/WindowPlacement.h"

#include <algorithm>

namespace qb {

namespace {

qint64 area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// The start of a span of `length` moved as little as possible into
// [low, low + room).
int clampInto(int start, int length, int low, int room) {
    if (length >= room)
        return low;
    return std::clamp(start, low, low + room - length);
}

// How far apart two rectangles are, across and down added (0 when they meet).
qint64 distance(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx + dy;
}

} // namespace

QPoint keepOnScreen(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return frame.topLeft();
    for (const QRect& screen : screens) {
        if (screen.contains(frame))
            return frame.topLeft();
    }
    QRect best = screens.first();
    for (const QRect& screen : screens) {
        const qint64 a = area(frame & screen), bestArea = area(frame & best);
        if (a > bestArea ||
            (a == 0 && bestArea == 0 && distance(frame, screen) < distance(frame, best)))
            best = screen;
    }
    return {clampInto(frame.x(), frame.width(), best.x(), best.width()),
            clampInto(frame.y(), frame.height(), best.y(), best.height())};
}

QRect windowFrame(const QRect& frameGeometry, const QRect& geometry,
                  const QMargins& expectedFrame) {
    if (frameGeometry != geometry)
        return frameGeometry;
    return {frameGeometry.topLeft(), geometry.size().grownBy(expectedFrame)};
}

} // namespace qb
