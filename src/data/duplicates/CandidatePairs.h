#pragma once

#include <utility>
#include <vector>

namespace qb {

struct DuplicateKeys;

// The pairs of records worth weighing with duplicateReasons, found without
// comparing every record with every other, so the work grows with the
// records and not their square.
//
// Each record falls into a few blocks, one for each thing a rule needs two
// records to share: each of its telephone numbers, its e-mail address, a
// person's surname and first name with the postcode and again with the
// first address line, a company's name with the postcode and again with the
// address line. Only records that share a block are paired; a pair that
// shares several blocks is given once.
//
// A block larger than WholeBlock records (one reception number on hundreds
// of cards, a thousand "John Smith" in one postcode) is not paired whole: its
// records are sorted by name and record number and each is paired with the
// Window records that follow it, so a block of 5,000 gives 80,000 pairs and
// not 12.5 million. Records alike in name stand next to each other there,
// and a chain of neighbours still joins them into one group.
inline constexpr int WholeBlock = 32;
inline constexpr int Window = 16;

// Pairs of positions in `records`, the smaller first, in rising order.
std::vector<std::pair<int, int>> candidatePairs(const std::vector<DuplicateKeys>& records);

} // namespace qb
