#include "import/ParadoxSource.h"

#include "import/CodePage.h"
#include "import/ParadoxBlobReader.h"
#include "import/ReaderErrors.h"
#include "import/SiblingFile.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <vector>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
// pxlib's own decryption of a data block (px_crypt.c); the library exports
// it, its header does not declare it.
void px_decrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
}

namespace qb {

namespace {

// Field types of a Paradox table.
enum : int {
    kAlpha = 0x01,
    kDate = 0x02,
    kShort = 0x03,
    kLong = 0x04,
    kCurrency = 0x05,
    kNumber = 0x06,
    kLogical = 0x09,
    kMemo = 0x0C,
    kBlob = 0x0D,
    kFormattedMemo = 0x0E,
    kOle = 0x0F,
    kGraphic = 0x10,
    kTime = 0x14,
    kTimestamp = 0x15,
    kAutoInc = 0x16,
    kBcd = 0x17,
    kBytes = 0x18,
};

constexpr qint64 kJulianDayOfYearOne = 1721425; // Paradox counts days from 1 January 0001

bool knownType(int type) {
    switch (type) {
    case kAlpha:
    case kDate:
    case kShort:
    case kLong:
    case kCurrency:
    case kNumber:
    case kLogical:
    case kMemo:
    case kBlob:
    case kFormattedMemo:
    case kOle:
    case kGraphic:
    case kTime:
    case kTimestamp:
    case kAutoInc:
    case kBcd:
    case kBytes:
        return true;
    default:
        return false;
    }
}

bool isBlobType(int type) {
    return type == kMemo || type == kBlob || type == kFormattedMemo || type == kOle ||
           type == kGraphic;
}

bool allZero(const uchar* data, int length) {
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// Paradox keeps numbers big-endian with the sign bit flipped, so that the
// bytes sort as the numbers do; all zero bytes mean "no value".
std::optional<qint64> integerValue(const uchar* data, int length) {
    if (allZero(data, length))
        return std::nullopt;
    quint64 raw = 0;
    for (int i = 0; i < length; ++i)
        raw = (raw << 8) | data[i];
    const quint64 sign = quint64(1) << (length * 8 - 1);
    raw ^= sign;
    const qint64 value = (raw & sign) ? qint64(raw | ~((sign << 1) - 1)) : qint64(raw);
    return value;
}

std::optional<double> doubleValue(const uchar* data) {
    if (allZero(data, 8))
        return std::nullopt;
    uchar bytes[8];
    std::memcpy(bytes, data, 8);
    if (bytes[0] & 0x80)
        bytes[0] &= 0x7F;
    else
        for (uchar& b : bytes)
            b = uchar(~b);
    const quint64 bits = qFromBigEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString dateText(qint64 days) {
    const QDate date = QDate::fromJulianDay(days + kJulianDayOfYearOne - 1);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

struct Column {
    int type;
    int length;
    int decimals;
};

class RowDecoder {
public:
    // The memo file is opened at the first memo that lies in it.
    RowDecoder(pxdoc_t* px, const CodePage& codePage, const QString& blobPath, const QString& table)
        : px_(px), codePage_(codePage), blobPath_(blobPath), table_(table) {}

    QString text(const Column& c, char* field) {
        const auto* u = reinterpret_cast<const uchar*>(field);
        switch (c.type) {
        case kAlpha:
            return codePage_.decode(QByteArrayView(field, qstrnlen(field, size_t(c.length))));
        case kShort:
        case kLong:
        case kAutoInc: {
            const auto v = integerValue(u, c.length);
            return v ? QString::number(*v) : QString();
        }
        case kNumber: {
            const auto v = doubleValue(u);
            return v ? QString::number(*v, 'g', 15) : QString();
        }
        case kCurrency: {
            const auto v = doubleValue(u);
            return v ? QString::number(*v, 'f', 2) : QString();
        }
        case kDate: {
            const auto v = integerValue(u, 4);
            return v ? dateText(*v) : QString();
        }
        case kTime: {
            const auto v = integerValue(u, 4);
            if (!v || *v < 0 || *v >= 86400000)
                return {};
            return QTime::fromMSecsSinceStartOfDay(int(*v)).toString(QStringLiteral("HH:mm:ss"));
        }
        case kTimestamp: {
            const auto v = doubleValue(u);
            if (!v || *v < 0 || *v > 1e15)
                return {};
            const qint64 ms = qint64(*v);
            QString out = dateText(ms / 86400000);
            const int inDay = int(ms % 86400000);
            if (!out.isEmpty() && inDay != 0)
                out += QLatin1Char(' ') +
                       QTime::fromMSecsSinceStartOfDay(inDay).toString(QStringLiteral("HH:mm:ss"));
            return out;
        }
        case kLogical:
            return u[0] == 0       ? QString()
                   : (u[0] & 0x7F) ? QStringLiteral("Yes")
                                   : QStringLiteral("No");
        case kBcd: {
            char* value = nullptr;
            if (PX_get_data_bcd(px_, const_cast<uchar*>(u), c.decimals, &value) <= 0 || !value)
                return {};
            const QString out = QString::fromLatin1(value);
            px_->free(px_, value);
            return out;
        }
        case kMemo:
        case kFormattedMemo:
            return memoText(c, field);
        default: // blobs, OLE objects, pictures, bytes: nothing a text column can hold
            return {};
        }
    }

private:
    QString memoText(const Column& c, const char* field) {
        const int leader = c.length - 10;
        const char* pointer = field + leader;
        const quint32 length = ParadoxBlobReader::length(pointer);
        QByteArray bytes;
        if (length <= quint32(leader))
            bytes = QByteArray(field, length);
        else if (!blobPath_.isEmpty())
            bytes = blobs().read(pointer);
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        return codePage_.decode(bytes);
    }

    ParadoxBlobReader& blobs() {
        if (!blobs_)
            blobs_.emplace(blobPath_, table_);
        return *blobs_;
    }

    pxdoc_t* px_;
    const CodePage& codePage_;
    QString blobPath_;
    QString table_;
    std::optional<ParadoxBlobReader> blobs_;
};

void silentErrors(pxdoc_t*, int, const char*, void*) {}

// Sends the column names, then every row; unless readAll, the columns not in
// `wanted` are sent empty, their memos unread.
void readTable(const QString& path, const QString& blobPath, int codePageNumber, bool readAll,
               const QStringList& wanted, FrameWriter& out) {
    pxdoc_t* px = PX_new3(silentErrors, nullptr, nullptr, nullptr, nullptr);
    if (!px)
        throw readerNotValid(path, QStringLiteral("the Paradox library cannot start"));
    struct Closer {
        pxdoc_t* px;
        ~Closer() { PX_delete(px); }
    } closer{px};
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0)
        throw readerNotValid(path, QStringLiteral("it cannot be opened as a Paradox table"));

    const CodePage codePage(codePageNumber);
    const int count = PX_get_num_fields(px);
    pxfield_t* fields = PX_get_fields(px);
    if (count <= 0 || !fields)
        throw readerNotValid(path, QStringLiteral("its columns cannot be read"));
    QStringList names;
    std::vector<Column> columns;
    int recordSize = 0;
    for (int i = 0; i < count; ++i) {
        const pxfield_t& f = fields[i];
        names << codePage.decode(QByteArrayView(f.px_fname ? f.px_fname : ""));
        columns.push_back({int(uchar(f.px_ftype)), f.px_flen, f.px_fdc});
        recordSize += f.px_flen;
        if (isBlobType(columns.back().type) && f.px_flen <= 10)
            throw readerNotValid(path, QStringLiteral("column %1 is too narrow").arg(names.last()));
    }
    if (recordSize != PX_get_recordsize(px))
        throw readerNotValid(path, QStringLiteral("its columns do not fill its records"));
    out.write(names);
    std::vector<bool> read;
    for (const QString& name : std::as_const(names))
        read.push_back(readAll || wanted.contains(name, Qt::CaseInsensitive));

    RowDecoder decoder(px, codePage, blobPath, path);
    std::vector<char> record(size_t(recordSize) + 1);
    const int rows = PX_get_num_records(px);
    QStringList values;
    for (int r = 0; r < rows; ++r) {
        if (!PX_get_record(px, r, record.data()))
            throw readerNotValid(path, QStringLiteral("row %1 cannot be read").arg(r + 1));
        values.clear();
        char* field = record.data();
        for (size_t i = 0; i < columns.size(); ++i) {
            values << (read[i] ? decoder.text(columns[i], field) : QString());
            field += columns[i].length;
        }
        out.write(values);
    }
}

} // namespace

ParadoxSource::ParadoxSource(const QString& path) : path_(path) {
    tableName_ = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    checkHeader();
}

// The header is checked before pxlib reads the file: its type, block size,
// record and header sizes, column list and the file's length must agree.
void ParadoxSource::checkHeader() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw readerCannotOpen(path_, file.errorString());
    const qint64 size = file.size();
    const QByteArray head = file.read(0x800);
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 0x58)
        throw readerNotValid(path_, QStringLiteral("it is shorter than a Paradox table header"));
    const int recordSize = qFromLittleEndian<quint16>(h);
    const int headerSize = qFromLittleEndian<quint16>(h + 2);
    const int fileType = h[4];
    const int blockKb = h[5];
    const quint32 records = qFromLittleEndian<quint32>(h + 6);
    const int usedBlocks = qFromLittleEndian<quint16>(h + 0x0C);
    const int fieldCount = qFromLittleEndian<quint16>(h + 0x21);
    const int version = h[0x39];
    if (fileType != 0 && fileType != 2)
        throw readerNotValid(
            path_, QStringLiteral("it is not a Paradox table (file type %1)").arg(fileType));
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 &&
        blockKb != 16 && blockKb != 32)
        throw readerNotValid(path_, QStringLiteral("its block size is damaged"));
    if (version < 3 || version > 12)
        throw readerNotValid(path_,
                             QStringLiteral("its version number %1 is unknown").arg(version));
    const int fieldInfo = version >= 5 ? 0x78 : 0x58;
    if (fieldCount < 1 || fieldCount > 255 || recordSize < 1 ||
        headerSize < fieldInfo + 2 * fieldCount || headerSize > size ||
        head.size() < fieldInfo + 2 * fieldCount)
        throw readerNotValid(path_, QStringLiteral("its header is damaged"));
    const qint64 blockSize = qint64(blockKb) * 1024;
    if (recordSize > blockSize - 6)
        throw readerNotValid(path_,
                             QStringLiteral("its record size %1 is damaged").arg(recordSize));
    if (qint64(headerSize) + qint64(usedBlocks) * blockSize > size)
        throw readerNotValid(path_, QStringLiteral("the file is cut short (%1 bytes)").arg(size));
    const qint64 perBlock = (blockSize - 6) / recordSize;
    if (qint64(records) > perBlock * usedBlocks)
        throw readerNotValid(path_, QStringLiteral("it counts more rows than its blocks hold"));
    // pxlib follows the list of data blocks when it opens the table and
    // loops for ever on a list that comes back on itself: the list must
    // stay inside the file's blocks and end within their number. A table
    // with a key in its header is encrypted: pxlib decrypts each block as it
    // reads it (the key is the first one at 0x25, or, when that holds
    // FF00FF00, the one at 0x5C of the data header of Paradox 4 and later;
    // older tables have no data header, and pxlib then takes a key it never
    // read, found to be 0), so the list it follows is the decrypted one,
    // checked here the same way.
    quint32 key = qFromLittleEndian<quint32>(h + 0x25);
    if (key == 0xFF00FF00u)
        key = version >= 5 ? qFromLittleEndian<quint32>(h + 0x5C) : 0;
    int block = qFromLittleEndian<quint16>(h + 0x0E);
    for (int steps = 0; block != 0; ++steps) {
        if (block > usedBlocks || steps >= usedBlocks)
            throw readerNotValid(path_, QStringLiteral("its list of blocks is damaged"));
        // Blocks are encrypted in pieces of 256 bytes; the first holds the link.
        uchar piece[256];
        if (!file.seek(headerSize + qint64(block - 1) * blockSize) ||
            file.read(reinterpret_cast<char*>(piece), sizeof piece) != qint64(sizeof piece))
            throw readerNotValid(path_, QStringLiteral("its list of blocks is damaged"));
        if (key != 0)
            px_decrypt_db_block(piece, piece, key, sizeof piece, static_cast<unsigned long>(block));
        block = qFromLittleEndian<quint16>(piece);
    }
    int total = 0;
    bool hasBlobs = false;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = h[fieldInfo + 2 * i];
        const int length = h[fieldInfo + 2 * i + 1];
        if (!knownType(type) || length == 0)
            throw readerNotValid(path_, QStringLiteral("column %1 has an unknown type").arg(i + 1));
        hasBlobs = hasBlobs || isBlobType(type);
        total += length;
    }
    if (total != recordSize)
        throw readerNotValid(path_, QStringLiteral("its columns do not fill its records"));
    // Paradox 4 and later record the DOS code page of the texts.
    codePage_ = version >= 4 && head.size() >= 0x6C ? qFromLittleEndian<quint16>(h + 0x6A) : 0;
    // A memo file that is missing or damaged fails only the memos that lie
    // in it, when they are read.
    if (hasBlobs) {
        blobPath_ = findSiblingFile(path_, QStringLiteral(".mb"));
        if (blobPath_.isEmpty()) {
            memoProblem_ = readerCannotOpen(path_, QStringLiteral("its memo file (.MB) is missing"))
                               .description();
            blobPath_ =
                QFileInfo(path_).path() + QStringLiteral("/") + tableName_ + QStringLiteral(".MB");
        } else {
            try {
                ParadoxBlobReader check(blobPath_, path_);
            } catch (const EngineError& e) {
                memoProblem_ = e.description();
            }
        }
    }
}

void ParadoxSource::openTable(const QString& table) {
    if (table.compare(tableName_, Qt::CaseInsensitive) != 0)
        throw readerCannotOpen(path_, QStringLiteral("it holds no table named %1").arg(table));
    rewind();
}

void ParadoxSource::rewind() {
    rows_.reset();
    const QString path = path_;
    const QString blobPath = blobPath_;
    const int codePage = codePage_;
    const bool readAll = readAll_;
    const QStringList wanted = wanted_;
    rows_ = std::make_unique<IsolatedReader>(
        path, [path, blobPath, codePage, readAll, wanted](FrameWriter& out) {
            readTable(path, blobPath, codePage, readAll, wanted, out);
        });
    QStringList names;
    if (!rows_->next(names))
        throw readerNotValid(path_, QStringLiteral("its columns cannot be read"));
    columns_ = names;
}

bool ParadoxSource::nextRow(QStringList& values) {
    if (!rows_)
        throw readerCannotOpen(path_, QStringLiteral("no table is open"));
    return rows_->next(values);
}

} // namespace qb
