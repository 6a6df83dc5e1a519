#pragma once

class QWidget;

namespace qb {

// Moves a window (at its present size) to the middle of the free area of the
// screen its parent is on (the primary screen when it has none), where the
// program's dialogs open.
void centreOnScreen(QWidget& window);

} // namespace qb
