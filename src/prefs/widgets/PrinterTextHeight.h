#pragma once

#include <QString>

namespace qb {

// The height in printer dots of the text "A" in a font at a point size, as
// the report's printer would set it: the preferences list a font's sizes by
// where this changes.
int printerTextHeight(const QString& font, int size);

} // namespace qb
