#pragma once

#include "data/duplicates/DuplicateRules.h"

#include <QList>
#include <functional>
#include <optional>
#include <vector>

namespace qb {

class Database;
struct DuplicateKeys;
struct HeaderRow;

// Two records taken for the same person or company, by record number (the
// lower first), and why.
struct DuplicatePair {
    int first = 0;
    int second = 0;
    QList<DuplicateReason> reasons;

    bool operator==(const DuplicatePair&) const = default;
};

// Records that are probably one person or company: each joined to the group
// by at least one pair. The record numbers rise; the first is the one a merge
// keeps.
struct DuplicateGroup {
    QList<int> records;
    QList<DuplicatePair> pairs; // in rising order of (first, second)

    bool operator==(const DuplicateGroup&) const = default;
};

// Told how many of the records have been read (done of total); returns false
// to stop the search. It is asked again, with done at total, while the pairs
// are weighed.
using DuplicateProgress = std::function<bool(qint64 done, qint64 total)>;

// The groups of probable duplicates among every record of the database, in
// rising order of their first record: the records are read once, in blocks
// (only the fields the comparison needs, the e-mail field found by its
// caption in `header`), each is paired only with the records it shares a
// block with (candidatePairs), the pairs are weighed (duplicateReasons) and
// joined into groups. A record another user deletes meanwhile is left out.
// None when `progress` stopped the search. Throws EngineError.
std::optional<QList<DuplicateGroup>> findDuplicates(Database& db, const HeaderRow& header,
                                                    const DuplicateProgress& progress = {});

// The two steps of findDuplicates. First the records are read, each in the
// form it is compared in (none when `progress` stopped the reading) ...
std::optional<std::vector<DuplicateKeys>> readDuplicateKeys(Database& db, const HeaderRow& header,
                                                            const DuplicateProgress& progress = {});
// ... then they are paired and the pairs joined into groups (none when
// `progress` stopped it).
std::optional<QList<DuplicateGroup>> groupDuplicates(const std::vector<DuplicateKeys>& records,
                                                     const DuplicateProgress& progress = {});

} // namespace qb
