#pragma once

#include <QString>

namespace qb {

// The numeric value of a text the way the settings and dialogs read numbers:
// leading blanks skipped, an optional sign, digits and at most one decimal
// point; reading stops at the first other character; no number gives 0.
double numericValue(const QString& text);

} // namespace qb
