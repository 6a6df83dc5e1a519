/*
 * Finds the pairs by sorting instead of by comparing all records. Each record is entered under a
 * hash for every block it belongs to, and sorting these entries brings the members of a block
 * together. Each run of equal hashes is then turned into pairs, packed as 64-bit codes so that one
 * more sort removes repeats and puts the result in order. The blocks must cover whatever
 * duplicateReasons accepts, because a pair that shares no block is never weighed.
 */
#include "data/duplicates/CandidatePairs.h"

#include "data/duplicates/DuplicateKeys.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstdint>

namespace qb {

namespace {

// A block is known by the hash of what its records share; two blocks whose
// hashes collide only add pairs the rules then turn down.
enum class Block : char16_t {
    Phone,
    Email,
    NamePostcode,
    NameAddress,
    CompanyPostcode,
    CompanyAddress
};

// The kind of block goes into the hash, so the same text used as a postcode and as an address
// gives different input and does not join the two blocks.
size_t blockHash(Block block, const QString& a, const QString& b = QString(),
                 const QString& c = QString()) {
    return qHashMulti(0, char16_t(block), a, b, c);
}

// The blocks of one record.
void addBlocks(const DuplicateKeys& k, int position, std::vector<std::pair<size_t, int>>& blocks) {
    for (const QString& phone : k.phones)
        blocks.emplace_back(blockHash(Block::Phone, phone), position);
    if (!k.email.isEmpty())
        blocks.emplace_back(blockHash(Block::Email, k.email), position);
    // A person without a first name gets no name block. Nothing is lost by it: the name rules ask
    // for NameAgreement::Same, which needs a first name on both sides, and telephone and e-mail
    // have blocks of their own.
    if (k.isPerson() && !k.forenames.isEmpty()) {
        const QString& first = k.forenames.first();
        if (!k.postcode.isEmpty())
            blocks.emplace_back(blockHash(Block::NamePostcode, k.surname, first, k.postcode),
                                position);
        if (!k.address.isEmpty())
            blocks.emplace_back(blockHash(Block::NameAddress, k.surname, first, k.address),
                                position);
    } else if (k.isCompany()) {
        if (!k.postcode.isEmpty())
            blocks.emplace_back(blockHash(Block::CompanyPostcode, k.company, k.postcode), position);
        if (!k.address.isEmpty())
            blocks.emplace_back(blockHash(Block::CompanyAddress, k.company, k.address), position);
    }
}

std::uint64_t pairCode(int a, int b) {
    if (a > b)
        std::swap(a, b);
    // With the smaller position in the upper half, sorting the codes sorts by first and then by
    // second position. Positions 7 and 3 give 3 in the upper 32 bits and 7 in the lower.
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// The order in which a large block's records are paired with their
// neighbours: names alike next to each other.
bool nameOrder(const DuplicateKeys& a, const DuplicateKeys& b) {
    if (a.surname != b.surname)
        return a.surname < b.surname;
    const QString af = a.forenames.join(u' ');
    const QString bf = b.forenames.join(u' ');
    if (af != bf)
        return af < bf;
    if (a.company != b.company)
        return a.company < b.company;
    // The record number settles the order among equal names, so the neighbours chosen do not
    // depend on how the sort treats ties.
    return a.record < b.record;
}

} // namespace

std::vector<std::pair<int, int>> candidatePairs(const std::vector<DuplicateKeys>& records) {
    std::vector<std::pair<size_t, int>> blocks;
    blocks.reserve(records.size() * 4);
    for (size_t i = 0; i < records.size(); ++i)
        addBlocks(records[i], int(i), blocks);
    // Sorts by hash and then by position, so a record entered twice under one hash stands next to
    // itself.
    std::sort(blocks.begin(), blocks.end());

    std::vector<std::uint64_t> codes;
    std::vector<int> members;
    for (size_t start = 0; start < blocks.size();) {
        size_t end = start + 1;
        while (end < blocks.size() && blocks[end].first == blocks[start].first)
            ++end;
        members.clear();
        // Skipping a repeated position keeps a record from being paired with itself when two of
        // its keys have the same hash.
        for (size_t i = start; i < end; ++i)
            if (members.empty() || members.back() != blocks[i].second)
                members.push_back(blocks[i].second);
        const size_t n = members.size();
        // A block of 32 is still paired whole and gives 496 pairs; a block of one gives none.
        if (n <= size_t(WholeBlock)) {
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n; ++j)
                    codes.push_back(pairCode(members[i], members[j]));
        } else {
            // From here on the positions are no longer in rising order, which pairCode makes up
            // for. A block of 33 gives 392 pairs, as the last 16 records have fewer than 16 after
            // them.
            std::sort(members.begin(), members.end(), [&](int a, int b) {
                return nameOrder(records[size_t(a)], records[size_t(b)]);
            });
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n && j <= i + size_t(Window); ++j)
                    codes.push_back(pairCode(members[i], members[j]));
        }
        start = end;
    }
    // std::unique removes only neighbouring repeats, so the sort has to come first.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());

    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(codes.size());
    for (const std::uint64_t code : codes)
        pairs.emplace_back(int(code >> 32), int(code & 0xffffffffu));
    return pairs;
}

} // namespace qb
