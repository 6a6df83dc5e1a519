#pragma once

#include "ui/main/ToolId.h"

#include <QRect>

class QPainter;

namespace qb {

// Draws a toolbar button in `rect`: a grey face, raised when up and sunk
// (its picture one pixel down and right) when held down, with the button's
// picture: a disk (save), a red cross (delete), a new page, the four move
// arrows, a magnifier (find), a printer, two turning arrows (refresh), an
// index card (record details), a list, and a window going down (minimise).
// A button that does not work in the shown view is drawn greyed.
void drawToolbarButton(QPainter& painter, ToolId id, const QRect& rect, bool heldDown,
                       bool available);

} // namespace qb
