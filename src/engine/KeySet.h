#pragma once

#include <QVector>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace qb {

// The keys a find matched, asked for each key of a set in turn: a bit for
// each key between the least and the greatest (row keys are mostly dense),
// or a sorted list where they spread too far for that.
class KeySet {
public:
    KeySet() = default;
    explicit KeySet(QVector<qint64> keys) : sorted_(std::move(keys)) {
        std::sort(sorted_.begin(), sorted_.end());
        if (sorted_.isEmpty())
            return;
        least_ = sorted_.first();
        greatest_ = sorted_.last();
        const quint64 span = quint64(greatest_) - quint64(least_);
        if (span < MaxBits) {
            bits_.assign(size_t(span / 64 + 1), 0);
            for (const qint64 key : sorted_) {
                const quint64 at = quint64(key) - quint64(least_);
                bits_[size_t(at / 64)] |= quint64(1) << (at % 64);
            }
        }
    }

    bool isEmpty() const { return sorted_.isEmpty(); }
    bool contains(qint64 key) const {
        if (sorted_.isEmpty() || key < least_ || key > greatest_)
            return false;
        if (!bits_.empty()) {
            const quint64 at = quint64(key) - quint64(least_);
            return (bits_[size_t(at / 64)] >> (at % 64)) & 1;
        }
        return std::binary_search(sorted_.cbegin(), sorted_.cend(), key);
    }

private:
    static constexpr quint64 MaxBits = quint64(1) << 26; // 8 MiB of bits at most
    QVector<qint64> sorted_;
    std::vector<quint64> bits_;
    qint64 least_ = 0;
    qint64 greatest_ = 0;
};

} // namespace qb
