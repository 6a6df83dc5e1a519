/*
 * Joins items for a sentence, treating lists of none or one apart because "and" needs two sides.
 */
#include "core/ListedText.h"

namespace qb {

QString listedText(const QStringList& items) {
    if (items.size() <= 1)
        return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + items.last();
}

} // namespace qb
