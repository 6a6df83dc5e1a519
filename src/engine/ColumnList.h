#pragma once

#include <QLatin1StringView>
#include <QString>

namespace qb {

// The column names of a statement joined by ", ", each followed by `suffix`:
// "Title, Surname" or, with " = ?", "Title = ?, Surname = ?". `name` gives
// the column name (a Latin-1 C string) of an element of `items`.
template <typename Items, typename NameOf>
QString columnList(const Items& items, NameOf name, QLatin1StringView suffix = {}) {
    QString out;
    for (const auto& item : items) {
        if (!out.isEmpty())
            out += QLatin1StringView(", ");
        out += QLatin1StringView(name(item));
        out += suffix;
    }
    return out;
}

} // namespace qb
