#pragma once

#include "core/Twips.h"

#include <QColor>
#include <QFont>

namespace qb::cardstyle {

// Colours and fonts of the main window.
// The window and card grey (&H00C0C0C0&).
QColor grey();
// The shadow edge of raised shapes.
QColor darkGrey();
// The face of a record box.
QColor boxFace();
// The blue of the record count caption.
QColor captionBlue();
// Bold 8.25 pt sans-serif: the record boxes, captions and tabs.
QFont boxFont();
QFont captionFont();
// Twips to pixels.
constexpr int twips(int t) {
    return twipsToPixels(t);
}

} // namespace qb::cardstyle
