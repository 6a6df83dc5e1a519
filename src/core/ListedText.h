#pragma once

#include <QString>
#include <QStringList>

namespace qb {

// Items named in a sentence: "A", "A and B", "A, B and C" ("" for none).
QString listedText(const QStringList& items);

} // namespace qb
