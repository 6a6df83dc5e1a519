/*
 * Reads the comparison keys of the records, weighs the candidate pairs and joins the matching ones
 * into groups. In groupDuplicates a record is known by its position in the vector that
 * readDuplicateKeys filled, and record numbers come in only for the result. UnionFind makes
 * grouping transitive: pairs 1-2 and 2-3 put all three in one group though 1 and 3 did not match.
 * A progress function returning false ends either step with nullopt, which findDuplicates passes
 * on.
 */
#include "data/duplicates/FindDuplicates.h"

#include "core/AppState.h"
#include "data/ContactReader.h"
#include "data/FieldCaptions.h"
#include "data/duplicates/CandidatePairs.h"
#include "data/duplicates/DuplicateKeys.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace qb {

namespace {

// How many pairs are weighed between two questions whether to go on.
constexpr size_t PairsPerProgress = 4096;

// Joined sets of record positions: each position's set is named by its root.
class UnionFind {
public:
    explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    // Shortens the path while it searches: each position visited is pointed at its grandparent, so
    // later searches take fewer steps. This writes to parent_ although the sets stay the same.
    int root(int i) {
        while (parent_[size_t(i)] != i) {
            parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
            i = parent_[size_t(i)];
        }
        return i;
    }
    // The lower root wins, so a set is named by its lowest position. After join(3, 7) and join(7,
    // 2), parent_[3] is 2 and all three positions have root 2.
    void join(int a, int b) {
        a = root(a);
        b = root(b);
        if (a != b)
            parent_[size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> parent_;
};

} // namespace

std::optional<QList<DuplicateGroup>> groupDuplicates(const std::vector<DuplicateKeys>& records,
                                                     const DuplicateProgress& progress) {
    const qint64 total = qint64(records.size());
    const std::vector<std::pair<int, int>> candidates = candidatePairs(records);
    UnionFind sets(records.size());
    std::vector<std::pair<int, DuplicatePair>> found; // the first record's position, the pair
    // candidatePairs takes no progress function, so the first chance to stop comes after it.
    if (progress && !progress(total, total))
        return std::nullopt;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (progress && i > 0 && i % PairsPerProgress == 0 && !progress(total, total))
            return std::nullopt;
        const auto [a, b] = candidates[i];
        const DuplicateKeys& ka = records[size_t(a)];
        const DuplicateKeys& kb = records[size_t(b)];
        QList<DuplicateReason> reasons = duplicateReasons(ka, kb);
        if (reasons.isEmpty())
            continue;
        sets.join(a, b);
        // Positions need not follow the record numbers, so the lower number is picked here.
        // Position a is kept because the set lookup below needs a position.
        found.push_back(
            {a,
             {std::min(ka.record, kb.record), std::max(ka.record, kb.record), std::move(reasons)}});
    }

    // Each pair goes to the group of its set, each record of a pair once.
    QHash<int, DuplicateGroup> byRoot;
    // Roots may be looked up only once every join is done: a pair at positions 5 and 6 has root 5
    // until a later join with position 2 makes it 2.
    for (auto& [position, pair] : found)
        byRoot[sets.root(position)].pairs << std::move(pair);
    // A record that matched nothing is its own root and has no entry in byRoot, so it is left out.
    for (size_t i = 0; i < records.size(); ++i) {
        const auto group = byRoot.find(sets.root(int(i)));
        if (group != byRoot.end())
            group->records << records[i].record;
    }
    QList<DuplicateGroup> groups;
    groups.reserve(byRoot.size());
    for (DuplicateGroup& group : byRoot) {
        std::sort(group.records.begin(), group.records.end());
        std::sort(group.pairs.begin(), group.pairs.end(), [](const auto& x, const auto& y) {
            return std::pair(x.first, x.second) < std::pair(y.first, y.second);
        });
        groups << std::move(group);
    }
    // Every group has a pair and so at least one record, which first() needs. It gives the lowest
    // number only because the records were sorted above.
    std::sort(groups.begin(), groups.end(),
              [](const auto& x, const auto& y) { return x.records.first() < y.records.first(); });
    return groups;
}

std::optional<std::vector<DuplicateKeys>> readDuplicateKeys(Database& db, const HeaderRow& header,
                                                            const DuplicateProgress& progress) {
    const QString emailColumn = EmailFieldColumn(header);
    const QList<Contact::Field> fields = DuplicateKeys::fields(emailColumn);

    // The rows are read in the order they lie in the file, the record
    // number first, then the fields the comparison needs.
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Records"));
    const qint64 total = rs->RecordCount();
    std::vector<DuplicateKeys> records;
    records.reserve(size_t(total));
    qint64 done = 0;
    bool stopped = false;
    try {
        rs->readRowsInFileOrder(
            QStringList{QStringLiteral("Record_Number")} + Contact::columns(fields),
            [&](int, std::span<const QVariant> row) {
                if (progress && !progress(done, total)) {
                    stopped = true;
                    return false;
                }
                ++done;
                // Record_Number was asked for first, so subspan(1) drops it and the remaining
                // values line up with fields.
                records.push_back(DuplicateKeys::of(
                    row[0].toInt(), ContactReader::fromValues(fields, row.subspan(1)),
                    emailColumn));
                return true;
            });
    } catch (const EngineError& e) {
        // Rows another user deleted meanwhile are left out; the others are
        // all read by then.
        if (e.number() != err::RecordDeleted)
            throw;
    }
    if (stopped)
        return std::nullopt;
    return records;
}

std::optional<QList<DuplicateGroup>> findDuplicates(Database& db, const HeaderRow& header,
                                                    const DuplicateProgress& progress) {
    const auto records = readDuplicateKeys(db, header, progress);
    if (!records)
        return std::nullopt;
    return groupDuplicates(*records, progress);
}

} // namespace qb
