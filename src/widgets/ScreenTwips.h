#pragma once

#include <QFont>
#include <functional>

namespace qb {

// Twips on the screen: 1440 to an inch at the dots per inch that fonts are
// sized with. Text widths measured in a font and the pixel places derived
// from twips (tab stops, columns) use the same dots per inch, so a text
// fitted to a width in twips fits the place drawn for it on any screen (15
// twips to a pixel at 96 dpi, 14.4 at 100 dpi).

// The dots per inch fonts are sized with on the screen.
int screenDpi();
double pixelsToScreenTwips(double pixels, int dpi = screenDpi());
int screenTwipsToPixels(double twips, int dpi = screenDpi());

// Measures texts in twips in `font` as drawn at `dpi`: the sum of the
// advances of the text's characters, each character measured once.
std::function<int(const QString&)> twipsTextWidth(const QFont& font, int dpi = screenDpi());

} // namespace qb
