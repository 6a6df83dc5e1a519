#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace qb {

// A long list of text lines kept in little memory: the lines lie one after
// another in blocks of about 64 KiB, a line whose characters are all
// Latin-1 as one byte a character and any other as its UTF-16 code units,
// with a 4-byte end offset a line. A line is made into a QString when it is
// asked for. Lines are appended at the end and removed anywhere.
class PackedLines {
public:
    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // Line `row` (0 <= row < size()) exactly as it was appended.
    QString at(int row) const;
    void append(QStringView line);
    void removeAt(int row);
    void clear();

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
    void closeLastBlock();

    std::vector<Block> blocks_;
    std::vector<int> firstRows_; // the row of each block's first line
    int count_ = 0;
};

} // namespace qb
