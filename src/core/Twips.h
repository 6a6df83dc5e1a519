#pragma once

namespace qb {

// Twips are the unit of positions and sizes in the settings: 15 to a pixel.
constexpr int TwipsPerPixel = 15;
constexpr int twipsToPixels(double twips) {
    return static_cast<int>(twips / TwipsPerPixel);
}
constexpr double pixelsToTwips(int pixels) {
    return double(pixels) * TwipsPerPixel;
}

} // namespace qb
