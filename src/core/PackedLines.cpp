#include "core/PackedLines.h"

#include <algorithm>
#include <cstring>

namespace qb {

namespace {

bool isLatin1(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

std::pair<int, int> PackedLines::locate(int row) const {
    const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
    const int block = int(after - firstRows_.begin()) - 1;
    return {block, row - firstRows_[block]};
}

QString PackedLines::at(int row) const {
    const auto [b, i] = locate(stored(row));
    const Block& block = blocks_[b];
    const quint32 start = i == 0 ? 0 : block.ends[i - 1] & OffsetMask;
    const quint32 end = block.ends[i] & OffsetMask;
    const char* bytes = block.bytes.constData() + start;
    if (!(block.ends[i] & WideFlag))
        return QString::fromLatin1(bytes, qsizetype(end - start));
    QString line(qsizetype(end - start) / 2, Qt::Uninitialized);
    std::memcpy(line.data(), bytes, end - start);
    return line;
}

void PackedLines::closeLastBlock() {
    if (!blocks_.empty())
        blocks_.back().ends.squeeze();
}

void PackedLines::append(QStringView line) {
    const bool wide = !isLatin1(line);
    const qsizetype size = wide ? line.size() * 2 : line.size();
    if (blocks_.empty() || blocks_.back().bytes.size() + size > blocks_.back().bytes.capacity()) {
        closeLastBlock();
        Block block;
        block.bytes.reserve(std::max(BlockBytes, size));
        blocks_.push_back(std::move(block));
        firstRows_.push_back(count_);
    }
    Block& block = blocks_.back();
    const qsizetype start = block.bytes.size();
    block.bytes.resize(start + size);
    char* out = block.bytes.data() + start;
    if (wide) {
        std::memcpy(out, line.utf16(), size_t(size));
    } else {
        for (QChar c : line)
            *out++ = char(c.unicode());
    }
    block.ends.append(quint32(start + size) | (wide ? WideFlag : 0));
    if (!order_.empty())
        order_.push_back(count_);
    ++count_;
}

void PackedLines::removeAt(int row) {
    if (order_.empty()) {
        removeStored(row);
        return;
    }
    const int place = order_[size_t(row)];
    order_.erase(order_.begin() + row);
    for (int& p : order_)
        if (p > place)
            --p;
    removeStored(place);
}

void PackedLines::removeStored(int place) {
    const auto [b, i] = locate(place);
    Block& block = blocks_[b];
    const quint32 start = i == 0 ? 0 : block.ends[i - 1] & OffsetMask;
    const quint32 size = (block.ends[i] & OffsetMask) - start;
    block.bytes.remove(start, size);
    block.ends.removeAt(i);
    for (qsizetype j = i; j < block.ends.size(); ++j)
        block.ends[j] -= size; // the offset shrinks; the flag stays
    std::size_t next = std::size_t(b) + 1;
    if (block.ends.isEmpty()) {
        blocks_.erase(blocks_.begin() + b);
        firstRows_.erase(firstRows_.begin() + b);
        next = std::size_t(b);
    }
    for (std::size_t k = next; k < firstRows_.size(); ++k)
        --firstRows_[k];
    --count_;
}

void PackedLines::clear() {
    blocks_.clear();
    firstRows_.clear();
    order_.clear();
    count_ = 0;
}

void PackedLines::reorder(std::vector<int> order) {
    if (order_.empty()) {
        order_ = std::move(order);
        return;
    }
    for (int& place : order)
        place = order_[size_t(place)];
    order_ = std::move(order);
}

} // namespace qb
