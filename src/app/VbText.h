#pragma once

#include <QString>

namespace qb {

// The numeric value of a text the way the settings and dialogs read numbers:
// leading blanks skipped, an optional sign, digits and at most one decimal
// point; reading stops at the first other character; no number gives 0.
double numericValue(const QString& text);

// Twips are the unit of positions and sizes in the settings: 15 to a pixel.
constexpr int TwipsPerPixel = 15;
constexpr int twipsToPixels(double twips) {
    return static_cast<int>(twips / TwipsPerPixel);
}
inline double pixelsToTwips(int pixels) {
    return double(pixels) * TwipsPerPixel;
}

} // namespace qb
