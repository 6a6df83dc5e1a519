#pragma once

#include "engine/CaseRules.h"

#include <QVector>
#include <vector>

namespace qb {

class SqliteStatement;

// The keys of a query whose text columns SQLite sorted by the built-in
// COLLATE NOCASE (so that an index of that collation serves the sort), put
// into the order that ignores case for non-ASCII letters too. The NOCASE
// order differs from it only where non-ASCII letters differ in case (MÜLLER,
// Müller, Mueller), so the rows are checked in one pass and sorted again only
// when one is out of place; rows equal ignoring case keep SQLite's order.
class CaseFoldedOrder {
public:
    explicit CaseFoldedOrder(std::vector<jetsql::SortTerm> terms) : terms_(std::move(terms)) {}

    bool empty() const { return terms_.empty(); }
    const std::vector<jetsql::SortTerm>& terms() const { return terms_; }

    // Steps st to its end: column 0 is the key, columns 1.. the values of the
    // terms. Returns the keys in order.
    QVector<qint64> keys(SqliteStatement& st) const;

    struct SortValue;

private:
    // The order of two rows' values of the terms: < 0, 0 or > 0.
    int compareRows(const SortValue* a, const SortValue* b) const;

    std::vector<jetsql::SortTerm> terms_;
};

} // namespace qb
