#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace qb {

// A long list of text lines kept in little memory: the lines lie one after
// another in blocks of about 64 KiB, a line whose characters are all
// Latin-1 as one byte a character and any other as its UTF-16 code units,
// with a 4-byte end offset a line. A run of three or more blanks (a cell's
// padding) takes two units. A line is made into a QString when it is asked
// for. Lines are appended at the end and removed anywhere.
class PackedLines {
public:
    PackedLines() = default;
    PackedLines(const PackedLines&) = default;
    PackedLines& operator=(const PackedLines&) = default;
    // A moved-from list is empty.
    PackedLines(PackedLines&& other) noexcept { *this = std::move(other); }
    PackedLines& operator=(PackedLines&& other) noexcept {
        blocks_ = std::move(other.blocks_);
        firstRows_ = std::move(other.firstRows_);
        order_ = std::move(other.order_);
        count_ = std::exchange(other.count_, 0);
        other.blocks_.clear();
        other.firstRows_.clear();
        other.order_.clear();
        return *this;
    }

    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // Line `row` (0 <= row < size()) exactly as it was appended.
    QString at(int row) const;
    // The text of line `row` after its last `separator` (null when it has
    // none), read without making the whole line.
    QString afterLast(int row, QChar separator) const;
    void append(QStringView line);
    void removeAt(int row);
    void clear();
    // Puts the lines in another order: row r becomes the line that was row
    // order[r]. `order` holds each row once. The text stays where it lies;
    // only a 4-byte place a line is added.
    void reorder(std::vector<int> order);

private:
    struct Block {
        QByteArray bytes;
        // Per line the offset in `bytes` where it ends, with WideFlag set
        // for a line kept as UTF-16.
        QList<quint32> ends;
    };
    static constexpr quint32 WideFlag = 0x80000000u;
    static constexpr quint32 OffsetMask = ~WideFlag;
    static constexpr qsizetype BlockBytes = 64 * 1024;

    // The block holding `row` and the line's place in it.
    std::pair<int, int> locate(int row) const;
    // Where row `row` is kept: its place in the order the lines were added.
    int stored(int row) const { return order_.empty() ? row : order_[size_t(row)]; }
    void removeStored(int place);
    void closeLastBlock();

    std::vector<Block> blocks_;
    std::vector<int> firstRows_; // the place of each block's first line
    std::vector<int> order_;     // the place of each row; empty: row order
    int count_ = 0;
    QByteArray scratch_; // the line being appended, packed
};

} // namespace qb
