#pragma once

#include <QRect>

class QPainter;

namespace qb {

// The thirteen toolbar buttons, left to right.
enum class ToolId {
    Save,
    Delete,
    New,
    First,
    Previous,
    Next,
    Last,
    Find,
    Print,
    Refresh,
    Details,
    List,
    Minimise
};
constexpr int ToolCount = 13;

// Draws a toolbar button in `rect`: a grey face, raised when up and sunk
// (its picture one pixel down and right) when held down, with the button's
// picture: a disk (save), a red cross (delete), a new page, the four move
// arrows, a magnifier (find), a printer, two turning arrows (refresh), an
// index card (record details), a list, and a window going down (minimise).
// A button that does not work in the shown view is drawn greyed.
void drawToolbarButton(QPainter& painter, ToolId id, const QRect& rect, bool heldDown,
                       bool available);

} // namespace qb
