/*
 * Fetches the raw bytes of a memo by its block number. The constructor opens the file, takes its
 * size once and settles the block size. read() turns the block number into a byte offset, checks
 * it against that size, and then either takes the length stored with the memo or scans for an end
 * mark. Bytes are returned undecoded, and failures are thrown as errors that name the table.
 */
#include "import/DbfMemoFile.h"

#include "import/ReaderErrors.h"

#include <QDir>
#include <QtEndian>

namespace qb {

namespace {
constexpr qint64 kHeaderSize = 512;
constexpr qint64 kScanChunk = 4096;
} // namespace

DbfMemoFile::DbfMemoFile(const QString& path, Kind kind, const QString& table)
    : table_(table), file_(path), kind_(kind) {
    if (!file_.open(QIODevice::ReadOnly))
        throw readerCannotOpen(table,
                               QStringLiteral("its memo file %1 cannot be opened: %2")
                                   .arg(QDir::toNativeSeparators(path), file_.errorString()));
    size_ = file_.size();
    if (size_ < kHeaderSize)
        throw damaged(QStringLiteral("it is shorter than its header"));
    const QByteArray header = readAt(0, kHeaderSize);
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    // DBase3 matches neither branch and keeps the 512 bytes set in the class. A zero block size is
    // an error for FoxPro but means 512 for DBase4.
    if (kind_ == Kind::FoxPro) {
        blockSize_ = qFromBigEndian<quint16>(h + 6);
        if (blockSize_ == 0)
            throw damaged(QStringLiteral("its block size is 0"));
    } else if (kind_ == Kind::DBase4) {
        blockSize_ = qFromLittleEndian<quint16>(h + 20);
        if (blockSize_ == 0)
            blockSize_ = 512;
    }
}

QByteArray DbfMemoFile::read(quint32 block) {
    if (block == 0)
        return {};
    // Widened before multiplying: block 8388608 of 512 bytes starts at 4294967296, which would
    // wrap to 0 in 32 bits.
    const qint64 offset = qint64(block) * blockSize_;
    if (offset < kHeaderSize && kind_ != Kind::DBase4)
        throw damaged(QStringLiteral("memo block %1 lies inside the header").arg(block));
    if (offset >= size_)
        throw damaged(QStringLiteral("memo block %1 lies past the end of the file").arg(block));
    if (kind_ == Kind::FoxPro) {
        if (offset + 8 > size_)
            throw damaged(QStringLiteral("memo block %1 is cut short").arg(block));
        const QByteArray lead = readAt(offset, 8);
        const auto* p = reinterpret_cast<const uchar*>(lead.constData());
        const quint32 type = qFromBigEndian<quint32>(p);
        const quint32 length = qFromBigEndian<quint32>(p + 4);
        // The FoxPro length leaves out the eight lead bytes, so they are added here; the sum is
        // 64-bit and cannot wrap.
        if (offset + 8 + qint64(length) > size_)
            throw damaged(QStringLiteral("memo block %1 is longer than the file").arg(block));
        if (type != 1) // 0 picture, 2 object: nothing a text column can hold
            return {};
        return readAt(offset + 8, length);
    }
    // A last block with fewer than eight bytes cannot hold a lead and goes straight to the scan.
    if (kind_ == Kind::DBase4 && offset + 8 <= size_) {
        const QByteArray lead = readAt(offset, 8);
        const auto* p = reinterpret_cast<const uchar*>(lead.constData());
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
            const quint32 length = qFromLittleEndian<quint32>(p + 4);
            // This length counts its own eight lead bytes: a stored 108 means 100 bytes of text,
            // and less than 8 would make the size below negative.
            if (length < 8 || offset + qint64(length) > size_)
                throw damaged(QStringLiteral("memo block %1 has a damaged length").arg(block));
            return readAt(offset + 8, length - 8);
        }
    }
    return readToTerminator(offset);
}

EngineError DbfMemoFile::damaged(const QString& cause) const {
    return readerNotValid(table_, QStringLiteral("its memo file %1 is damaged: %2")
                                      .arg(QDir::toNativeSeparators(file_.fileName()), cause));
}

QByteArray DbfMemoFile::readAt(qint64 offset, qint64 length) {
    QByteArray data;
    if (file_.seek(offset))
        data = file_.read(length);
    // A short read is an error too, so callers may index the result without checking its size.
    if (data.size() != length)
        throw readerCannotOpen(
            table_, QStringLiteral("its memo file %1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
    return data;
}

QByteArray DbfMemoFile::readToTerminator(qint64 offset) {
    QByteArray text;
    while (offset < size_) {
        // Never asks for more than is left, as readAt() refuses short reads: 5000 remaining bytes
        // are read as 4096 and then 904.
        const QByteArray chunk = readAt(offset, qMin(kScanChunk, size_ - offset));
        const qsizetype end = chunk.indexOf('\x1A');
        if (end >= 0) {
            text += chunk.left(end);
            return text;
        }
        text += chunk;
        offset += chunk.size();
    }
    return text; // a last memo without its end mark runs to the end of the file
}

} // namespace qb
