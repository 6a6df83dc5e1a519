/*
 * Fetches single memo values out of the memo file by following the pointer a table record carries.
 * The constructor opens the file, notes its size and checks the first block; each read then splits
 * the pointer and takes the value from a block of its own or from an entry in a shared block. All
 * file access goes through readAt, which relies on the size noted at opening, and a failed check
 * throws an error naming both table and memo file.
 */
#include "import/ParadoxBlobReader.h"

#include "import/ReaderErrors.h"

#include <QDir>
#include <QtEndian>

namespace qb {

namespace {
constexpr qint64 kChunk = 4096;
constexpr int kEntries = 64;
} // namespace

ParadoxBlobReader::ParadoxBlobReader(const QString& path, const QString& table)
    : table_(table), file_(path) {
    if (!file_.open(QIODevice::ReadOnly))
        throw readerCannotOpen(table,
                               QStringLiteral("its memo file %1 cannot be opened: %2")
                                   .arg(QDir::toNativeSeparators(path), file_.errorString()));
    size_ = file_.size();
    if (size_ < kChunk)
        throw damaged(QStringLiteral("it is shorter than its header"));
    const QByteArray head = readAt(0, 3);
    if (head.at(0) != 0)
        throw damaged(QStringLiteral("it does not begin with a header block"));
}

// Static, so that RowDecoder can compare the length with the part kept in the record before any
// memo file is opened.
quint32 ParadoxBlobReader::length(const char* pointer) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(pointer) + 4);
}

QByteArray ParadoxBlobReader::read(const char* pointer) {
    const auto* p = reinterpret_cast<const uchar*>(pointer);
    const quint32 offsetAndIndex = qFromLittleEndian<quint32>(p);
    const quint32 length = qFromLittleEndian<quint32>(p + 4);
    // An offset field of 0x00002005 gives block 0x2000 and entry 5.
    const qint64 block = offsetAndIndex & 0xFFFFFF00u;
    const int index = int(offsetAndIndex & 0xFFu);
    // An empty value returns before its offset is looked at, so that offset may hold anything.
    if (length == 0)
        return {};
    // Block 0 is the file's header, so no memo can start there.
    if (block == 0 || block % kChunk != 0 || block + kChunk > size_)
        throw damaged(QStringLiteral("a memo points to offset %1, outside the file").arg(block));
    if (index == 0xFF) {
        const QByteArray head = readAt(block, 9);
        const auto* h = reinterpret_cast<const uchar*>(head.constData());
        const quint32 stored = qFromLittleEndian<quint32>(h + 3);
        if (h[0] != 2)
            throw damaged(QStringLiteral("the block at %1 holds no memo").arg(block));
        // The length is widened to 64 bits so the sum cannot wrap round and pass the check.
        if (stored != length || block + 9 + qint64(length) > size_)
            throw damaged(QStringLiteral("the memo at %1 has a damaged length").arg(block));
        return readAt(block + 9, length);
    }
    if (index >= kEntries)
        throw damaged(QStringLiteral("a memo points to entry %1 of a block").arg(index));
    const QByteArray head = readAt(block, 12 + kEntries * 5);
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    if (h[0] != 3)
        throw damaged(QStringLiteral("the block at %1 holds no memos").arg(block));
    const uchar* entry = h + 12 + index * 5;
    const qint64 start = qint64(entry[0]) * 16;
    // A length of 100 is kept as 7 and 4: (7 - 1) * 16 + 4. A zero unit count becomes -1, which no
    // pointer length equals, so the entry is refused.
    const qint64 stored = entry[1] == 0 ? -1 : (qint64(entry[1]) - 1) * 16 + entry[4];
    // The table ends at byte 332, so the lowest start accepted is 21 * 16 = 336.
    if (start < 12 + kEntries * 5 || stored != qint64(length) || start + stored > kChunk)
        throw damaged(QStringLiteral("the memo in entry %1 of the block at %2 is damaged")
                          .arg(index)
                          .arg(block));
    return readAt(block + start, stored);
}

EngineError ParadoxBlobReader::damaged(const QString& cause) const {
    return readerNotValid(table_, QStringLiteral("its memo file %1 is damaged: %2")
                                      .arg(QDir::toNativeSeparators(file_.fileName()), cause));
}

QByteArray ParadoxBlobReader::readAt(qint64 offset, qint64 length) {
    QByteArray data;
    if (offset + length <= size_ && file_.seek(offset))
        data = file_.read(length);
    // Also catches a short read or failed seek, so callers can index the bytes they asked for.
    if (data.size() != length)
        throw damaged(QStringLiteral("it is cut short"));
    return data;
}

} // namespace qb
