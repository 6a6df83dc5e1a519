/*
 * Keeps many text lines as packed bytes in blocks and rebuilds a line on request. append packs a
 * line into scratch_, copies it to the last block and notes where it ends; the next line in the
 * block starts there. A read goes from row to place through stored and from place to block through
 * locate, then slices the bytes and unpacks them if they hold a zero unit. Removing a line must
 * keep order_, firstRows_ and the end offsets in step.
 */
#include "core/PackedLines.h"

#include <algorithm>
#include <cstring>

namespace qb {

namespace {

bool isLatin1(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Runs of blanks, the padding of a list's cells and half its text, are kept
// as a zero unit and the run's length; a zero character as two zero units.
constexpr qsizetype ShortestRun = 3;

// `line` packed into units of `unitSize` bytes (1: Latin-1, 2: UTF-16).
void pack(QStringView line, int unitSize, QByteArray& out) {
    // The length has to fit one unit, so a longer run is split: 300 blanks in a Latin-1 line
    // become 0, 255, 0, 45.
    const qsizetype longestRun = unitSize == 1 ? 0xff : 0xffff;
    out.clear();
    auto put = [&](char16_t unit) {
        if (unitSize == 1)
            out.append(char(unit));
        else
            out.append(reinterpret_cast<const char*>(&unit), 2);
    };
    for (qsizetype i = 0; i < line.size();) {
        const char16_t c = line[i].unicode();
        if (c == u' ') {
            qsizetype run = 1;
            while (i + run < line.size() && line[i + run] == QLatin1Char(' ') && run < longestRun)
                ++run;
            if (run >= ShortestRun) {
                put(0);
                put(char16_t(run));
                i += run;
                continue;
            }
        } else if (c == 0) {
            put(0);
        }
        // Also writes the second zero of a zero character. A run's length is at least 3, so unpack
        // can tell the pair 0, 0 from a run.
        put(c);
        ++i;
    }
}

// The line `units` packed.
QString unpack(const QString& units) {
    // The first pass only counts, so the line is allocated once and the second can write through a
    // bare pointer; both must read the pairs alike.
    qsizetype size = 0;
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i].unicode() == 0 && i + 1 < units.size()) {
            const char16_t run = units[++i].unicode();
            size += run == 0 ? 1 : run;
        } else {
            ++size;
        }
    }
    QString line(size, Qt::Uninitialized);
    QChar* out = line.data();
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i].unicode() == 0 && i + 1 < units.size()) {
            const char16_t run = units[++i].unicode();
            if (run == 0)
                *out++ = QChar(0);
            else
                out = std::fill_n(out, run, QLatin1Char(' '));
        } else {
            *out++ = units[i];
        }
    }
    return line;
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
    QString units;
    if (!(block.ends[i] & WideFlag)) {
        units = QString::fromLatin1(bytes, qsizetype(end - start));
    } else {
        units = QString(qsizetype(end - start) / 2, Qt::Uninitialized);
        // Copied as bytes, since a wide line may begin at an odd offset behind a Latin-1 one.
        std::memcpy(units.data(), bytes, end - start);
    }
    return units.contains(QChar(0)) ? unpack(units) : units;
}

QString PackedLines::afterLast(int row, QChar separator) const {
    const auto [b, i] = locate(stored(row));
    const Block& block = blocks_[b];
    const quint32 start = i == 0 ? 0 : block.ends[i - 1] & OffsetMask;
    const quint32 end = block.ends[i] & OffsetMask;
    const bool wide = block.ends[i] & WideFlag;
    const int unitSize = wide ? 2 : 1;
    const char* bytes = block.bytes.constData() + start;
    const qsizetype units = qsizetype(end - start) / unitSize;
    auto unitAt = [&](qsizetype at) -> char16_t {
        // Without uchar, a signed char would turn 0xE9 into 0xFFE9 and the separator would not
        // match.
        if (!wide)
            return char16_t(uchar(bytes[at]));
        char16_t u;
        std::memcpy(&u, bytes + 2 * at, 2);
        return u;
    };
    // Backwards to the last unit that is the separator, which is one unless
    // a zero stands before it (then it may be a run's length): read forwards
    // in that case, where the unit after a zero is never a character.
    qsizetype after = -1;
    qsizetype at = units - 1;
    while (at >= 0 && unitAt(at) != separator.unicode())
        --at;
    if (at >= 0 && (at == 0 || unitAt(at - 1) != 0)) {
        after = at + 1;
    } else if (at > 0) {
        // With a tab (9) as separator, "A", tab, "B" and nine blanks are packed as A, 9, B, 0, 9.
        // The last 9 is a run's length, so this pass skips it and the tail starts at unit 2.
        for (at = 0; at < units; ++at) {
            const char16_t u = unitAt(at);
            if (u == 0)
                ++at;
            else if (u == separator.unicode())
                after = at + 1;
        }
    }
    if (after < 0)
        return {};
    QString tail(units - after, Qt::Uninitialized);
    for (qsizetype unit = after; unit < units; ++unit)
        tail[unit - after] = QChar(unitAt(unit));
    return tail.contains(QChar(0)) ? unpack(tail) : tail;
}

void PackedLines::closeLastBlock() {
    if (!blocks_.empty())
        blocks_.back().ends.squeeze();
}

void PackedLines::append(QStringView line) {
    const bool wide = !isLatin1(line);
    pack(line, wide ? 2 : 1, scratch_);
    const qsizetype size = scratch_.size();
    // A block takes lines only up to its reserved room; a line longer than BlockBytes gets a block
    // of its own size.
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
    std::memcpy(block.bytes.data() + start, scratch_.constData(), size_t(size));
    block.ends.append(quint32(start + size) | (wide ? WideFlag : 0));
    // Once an order exists, the new line needs an entry there too: it is the last row and the last
    // place.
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
    // Places behind the removed line move down by one: with order 1, 2, 0, removing row 0 takes
    // out place 1 and leaves 1, 0.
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
        // The later blocks have moved down one index, so the first of them now stands at b.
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
    // The new order names rows as they are now, so each is translated to its place: 1, 2, 0
    // applied over 2, 0, 1 gives 0, 1, 2.
    for (int& place : order)
        place = order_[size_t(place)];
    order_ = std::move(order);
}

} // namespace qb
