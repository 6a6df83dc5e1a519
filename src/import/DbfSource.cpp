/*
 * Reads a table file row by row and turns each field into text. The constructor checks the header
 * and builds the list of fields, then looks for the memo file. nextRow() walks the records through
 * a block buffer, skips deleted ones and passes each wanted field to fieldText(), which follows
 * memo pointers through memoText(). The decoding does no bounds checks of its own; it relies on
 * the widths and offsets proved while the header was read. A memo file that cannot be used is
 * remembered and thrown only when a row needs it.
 */
#include "import/DbfSource.h"

#include "import/ReaderErrors.h"
#include "import/SiblingFile.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>
#include <cstring>

namespace qb {

namespace {

constexpr int kFieldSize = 32;
constexpr qint64 kBlockBytes = 64 * 1024;

// Decides which memo file is looked for first and whether memoText() leaves line breaks as they
// are.
bool isFoxPro(quint8 version) {
    return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 ||
           version == 0xFB;
}

// These versions store type B as an eight-byte number; in the others it points to a binary memo.
bool isVisualFoxPro(quint8 version) {
    return version == 0x30 || version == 0x31 || version == 0x32;
}

bool knownVersion(quint8 version) {
    switch (version) {
    case 0x03: // dBASE III, FoxPro, dBASE IV without memo
    case 0x83: // dBASE III with memo
    case 0x8B: // dBASE IV with memo
    case 0x8E: // dBASE IV with SQL table
    case 0xCB: // dBASE IV SQL table with memo
    case 0xF5: // FoxPro 2.x with memo
    case 0xFB: // FoxBASE with memo
    case 0x30: // Visual FoxPro
    case 0x31: // Visual FoxPro with autoincrement
    case 0x32: // Visual FoxPro with varchar
        return true;
    default:
        return false;
    }
}

// Cuts blanks and NULs at both ends. The result is a view into data, so it must be used before the
// record's buffer changes.
QByteArrayView trimmedBytes(const char* data, int length) {
    int begin = 0;
    while (begin < length && (data[begin] == ' ' || data[begin] == '\0'))
        ++begin;
    int end = length;
    while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\0'))
        --end;
    return QByteArrayView(data + begin, end - begin);
}

// Leading blanks stay, since in a text column they belong to the value; only the padding at the
// end goes.
QByteArrayView rightTrimmedBytes(const char* data, int length) {
    int end = length;
    while (end > 0 && (data[end - 1] == ' ' || data[end - 1] == '\0'))
        --end;
    return QByteArrayView(data, end);
}

// Four decimal places, trailing zeros after the second dropped: 12.5 -> "12.50".
QString currencyText(qint64 tenThousandths) {
    const bool negative = tenThousandths < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart. For -125000 the
    // magnitude is 125000, the fraction "5000" is cut to "50", and the result is "-12.50".
    const quint64 magnitude = negative ? 0 - quint64(tenThousandths) : quint64(tenThousandths);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(fraction);
}

} // namespace

DbfSource::DbfSource(const QString& path) : path_(path), file_(path) {
    const QString fileName = QFileInfo(path).fileName();
    // Everything from the first dot on is dropped, so "a.b.dbf" gives the table name "a".
    tableName_ = fileName.section(QLatin1Char('.'), 0, 0);
    if (!file_.open(QIODevice::ReadOnly))
        throw readerCannotOpen(path, file_.errorString());
    readHeader();
    openMemoFile();
}

void DbfSource::readHeader() {
    const qint64 size = file_.size();
    const QByteArray head = file_.read(32);
    if (head.size() < 32)
        throw readerNotValid(path_, QStringLiteral("the file is shorter than a table header"));
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    version_ = h[0];
    if (!knownVersion(version_))
        throw readerNotValid(path_, QStringLiteral("the first byte 0x%1 names no dBASE or FoxPro "
                                                   "table version")
                                        .arg(version_, 2, 16, QLatin1Char('0')));
    // Month and day of the last update. Zeros pass, as a file may carry no date; larger values
    // show that this is not a table at all.
    if (h[2] > 12 || h[3] > 31)
        throw readerNotValid(path_, QStringLiteral("the date of the last update is damaged"));
    recordCount_ = qFromLittleEndian<quint32>(h + 4);
    headerLength_ = qFromLittleEndian<quint16>(h + 8);
    recordLength_ = qFromLittleEndian<quint16>(h + 10);
    codePage_ = CodePage::fromDbfLanguageDriver(h[29]);

    // The smallest header is 65 bytes: 32 fixed ones, one column descriptor of 32 and the end
    // mark.
    if (headerLength_ < 32 + kFieldSize + 1 || headerLength_ > size)
        throw readerNotValid(
            path_, QStringLiteral("the header length %1 does not fit the file").arg(headerLength_));
    // The deletion mark and at least one byte of data. This also keeps the later divisions by the
    // record length away from zero.
    if (recordLength_ < 2)
        throw readerNotValid(
            path_, QStringLiteral("the record length %1 is too small").arg(recordLength_));
    const QByteArray descriptors = file_.read(headerLength_ - 32);
    if (descriptors.size() != qsizetype(headerLength_ - 32))
        throw readerCannotOpen(path_, file_.errorString());

    // Columns of widths 10 and 8 get the offsets 1 and 11, and the record length must then be 19.
    int offset = 1; // after the deletion mark
    bool terminated = false;
    for (qsizetype at = 0; at < descriptors.size(); at += kFieldSize) {
        const char* d = descriptors.constData() + at;
        // Whatever follows the end mark inside the header is ignored.
        if (d[0] == '\x0D') {
            terminated = true;
            break;
        }
        // A descriptor cut off by the end of the header leaves terminated false, so the file is
        // refused below.
        if (at + kFieldSize > descriptors.size())
            break;
        const auto* u = reinterpret_cast<const uchar*>(d);
        Field field;
        // A name that fills its 11 bytes has no closing NUL, hence the bounded length.
        field.name = QString::fromLatin1(d, qstrnlen(d, 11)).trimmed();
        field.type = char(u[11]);
        field.length = u[16];
        // A low byte of 44 and a high byte of 1 give 300. For numeric columns the second byte is
        // the number of decimals, so it must not be added there.
        if (field.type == 'C' && !isVisualFoxPro(version_))
            field.length += u[17] << 8; // Clipper and FoxPro texts longer than 255
        field.offset = offset;
        // A hidden column stays in the list because it takes up room in the record. columnNames()
        // and nextRow() both skip it, which keeps names and values aligned.
        field.hidden = field.type == '0';
        const int number = int(fields_.size()) + 1;
        if (field.name.isEmpty())
            throw readerNotValid(path_, QStringLiteral("column %1 has no name").arg(number));
        if (!QByteArrayView("CNFDLMGPBIYT0VQW").contains(field.type) || field.type == '\0')
            throw readerNotValid(
                path_,
                QStringLiteral("column %1 has the unknown type %2").arg(field.name).arg(u[11]));
        if (field.length == 0)
            throw readerNotValid(path_, QStringLiteral("column %1 has no width").arg(field.name));
        // fieldText() reads these types as fixed four or eight bytes whatever the width says, so
        // another width would let it run into the next column or past the record.
        const bool binaryWidth = field.type == 'I' || field.type == 'Y' || field.type == 'T' ||
                                 (field.type == 'B' && isVisualFoxPro(version_));
        if ((binaryWidth && field.type == 'I' && field.length != 4) ||
            (binaryWidth && field.type != 'I' && field.length != 8) ||
            (field.type == 'D' && field.length != 8))
            throw readerNotValid(path_, QStringLiteral("column %1 has the wrong width %2")
                                            .arg(field.name)
                                            .arg(field.length));
        offset += field.length;
        fields_.push_back(field);
    }
    if (!terminated || fields_.empty())
        throw readerNotValid(path_, QStringLiteral("the list of columns is damaged"));
    // With this sum proved, each field lies inside the record, and the decoding can use offsets
    // unchecked.
    if (quint32(offset) != recordLength_)
        throw readerNotValid(path_,
                             QStringLiteral("the columns' widths (%1) do not add up to the record "
                                            "length %2")
                                 .arg(offset)
                                 .arg(recordLength_));
    // Only a file that is too short is refused; extra bytes, such as an end-of-file mark, are
    // allowed. With a header of 65, rows of 10 and a size of 565, the message says 50 rows are
    // there.
    const qint64 needed = qint64(headerLength_) + qint64(recordCount_) * recordLength_;
    if (needed > size)
        throw readerNotValid(path_, QStringLiteral("the file is cut short: it holds %1 of its "
                                                   "%2 rows")
                                        .arg((size - headerLength_) / recordLength_)
                                        .arg(recordCount_));
}

void DbfSource::openMemoFile() {
    bool hasMemo = false;
    for (const Field& f : fields_)
        hasMemo = hasMemo || f.type == 'M' || (f.type == 'B' && !isVisualFoxPro(version_));
    if (!hasMemo)
        return;
    // FoxPro keeps memos in .FPT files, dBASE in .DBT ones; a table whose
    // version byte says neither (0x03 with memo columns) takes what is there.
    bool fox = isFoxPro(version_);
    QString memoPath =
        findSiblingFile(path_, fox ? QStringLiteral(".fpt") : QStringLiteral(".dbt"));
    if (memoPath.isEmpty() && version_ == 0x03) {
        memoPath = findSiblingFile(path_, QStringLiteral(".fpt"));
        // With neither file present this stays false, and the message below names .DBT.
        fox = !memoPath.isEmpty();
    }
    // A memo file that is missing or damaged fails the memo columns only,
    // when they are read.
    if (memoPath.isEmpty()) {
        memoProblem_ = readerCannotOpen(
            path_, QStringLiteral("its memo file (%1) is missing")
                       .arg(fox ? QStringLiteral(".FPT") : QStringLiteral(".DBT")));
        return;
    }
    // Only 0x83 is read as dBASE III. A .DBT beside a 0x03 table is opened as DBase4, which still
    // reads memos without a length lead by scanning for the end mark.
    DbfMemoFile::Kind kind = DbfMemoFile::Kind::DBase3;
    if (fox)
        kind = DbfMemoFile::Kind::FoxPro;
    else if (version_ != 0x83)
        kind = DbfMemoFile::Kind::DBase4;
    try {
        memo_.emplace(memoPath, kind, path_);
    } catch (const EngineError& e) {
        memoProblem_ = e;
    }
}

// Unwanted columns keep their place in the row as empty strings, so positions from columnNames()
// stay valid. An unwanted memo column never touches the memo file, so its problem cannot stop the
// reading.
void DbfSource::readOnly(const QStringList& columns) {
    for (Field& f : fields_)
        f.read = columns.contains(f.name, Qt::CaseInsensitive);
}

void DbfSource::openTable(const QString& table) {
    if (table.compare(tableName_, Qt::CaseInsensitive) != 0)
        throw readerCannotOpen(path_, QStringLiteral("it holds no table named %1").arg(table));
    rewind();
}

QStringList DbfSource::columnNames() const {
    QStringList names;
    for (const Field& f : fields_)
        if (!f.hidden)
            names << f.name;
    return names;
}

void DbfSource::rewind() {
    next_ = 0;
    // Empties the buffer's range, so the next record is read from the file again.
    blockCount_ = 0;
}

// The index must be below recordCount_, or the unsigned subtraction for the block size would wrap;
// nextRow() sees to that. With records of 100 bytes a block holds 655, so rows 0 to 654 need one
// file read.
bool DbfSource::readRecord(quint32 index, QByteArray& record) {
    if (index < blockFirst_ || index >= blockFirst_ + blockCount_) {
        const quint32 perBlock = quint32(qMax<qint64>(1, kBlockBytes / recordLength_));
        const quint32 count = qMin(perBlock, recordCount_ - index);
        const qint64 bytes = qint64(count) * recordLength_;
        block_.resize(bytes);
        if (!file_.seek(qint64(headerLength_) + qint64(index) * recordLength_) ||
            file_.read(block_.data(), bytes) != bytes)
            throw readerNotValid(path_, QStringLiteral("row %1 cannot be read: %2")
                                            .arg(index + 1)
                                            .arg(file_.errorString()));
        blockFirst_ = index;
        blockCount_ = count;
    }
    // No copy is made: the record points into block_ and is valid only until another block is
    // loaded. nextRow() has turned it into strings by then.
    record = QByteArray::fromRawData(
        block_.constData() + qint64(index - blockFirst_) * recordLength_, recordLength_);
    return true;
}

bool DbfSource::nextRow(QStringList& values) {
    QByteArray record;
    while (next_ < recordCount_) {
        // Advanced before the read, so a row that throws is not tried again by the next call.
        const quint32 index = next_++;
        readRecord(index, record);
        const char mark = record.at(0);
        if (mark == '*')
            continue; // deleted
        if (mark != ' ')
            throw readerNotValid(path_, QStringLiteral("row %1 is damaged").arg(index + 1));
        values.clear();
        for (const Field& f : fields_)
            if (!f.hidden)
                values << (f.read ? fieldText(f, record.constData() + f.offset) : QString());
        return true;
    }
    return false;
}

QString DbfSource::fieldText(const Field& field, const char* data) {
    const auto* u = reinterpret_cast<const uchar*>(data);
    switch (field.type) {
    case 'C':
    case 'V':
        return codePage_.decode(rightTrimmedBytes(data, field.length));
    case 'N':
    case 'F':
        return QString::fromLatin1(trimmedBytes(data, field.length));
    case 'D': {
        const QByteArrayView text = trimmedBytes(data, field.length);
        if (text.isEmpty() || text == "00000000")
            return {};
        const QDate date = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
        // A text that is no real date is handed on as it stands rather than lost: "20240229"
        // becomes "2024-02-29", but "20241345" stays.
        return date.isValid() ? date.toString(Qt::ISODate) : QString::fromLatin1(text);
    }
    case 'L':
        switch (data[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return QStringLiteral("Yes");
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return QStringLiteral("No");
        // A blank or "?" means not filled in, which is neither Yes nor No.
        default:
            return {};
        }
    case 'I':
        return QString::number(qFromLittleEndian<qint32>(u));
    case 'Y':
        return currencyText(qFromLittleEndian<qint64>(u));
    case 'B':
        if (isVisualFoxPro(version_)) {
            double value;
            // Copied because a field may start at an address not aligned for a double. Fifteen
            // digits keep 0.1 from showing as 0.10000000000000001.
            std::memcpy(&value, data, sizeof value);
            return QString::number(qFromLittleEndian(value), 'g', 15);
        }
        return {}; // a dBASE binary memo: nothing a text column can hold
    case 'T': {
        // A Julian day number, then milliseconds since midnight: 2451545 and 45000000 give
        // "2000-01-01 12:30:00". At exactly midnight only the date is written.
        const qint32 day = qFromLittleEndian<qint32>(u);
        const qint32 ms = qFromLittleEndian<qint32>(u + 4);
        if (day == 0)
            return {};
        const QDate date = QDate::fromJulianDay(day);
        if (!date.isValid() || ms < 0 || ms >= 86400000)
            return {};
        if (ms == 0)
            return date.toString(Qt::ISODate);
        return date.toString(Qt::ISODate) + QLatin1Char(' ') +
               QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("HH:mm:ss"));
    }
    case 'M':
        return memoText(field, data);
    default: // G, P, Q, W: pictures, OLE objects, binary data
        return {};
    }
}

QString DbfSource::memoText(const Field& field, const char* data) {
    quint32 block = 0;
    // A pointer four bytes wide is a binary number; wider ones are digits padded with blanks, and
    // blanks alone mean no memo.
    if (field.length == 4) {
        block = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(data));
    } else {
        const QByteArrayView digits = trimmedBytes(data, field.length);
        if (digits.isEmpty())
            return {};
        bool ok = false;
        block = QString::fromLatin1(digits).toUInt(&ok);
        if (!ok)
            throw readerNotValid(
                path_, QStringLiteral("the memo pointer of column %1 is damaged").arg(field.name));
    }
    // Tested before the memo file is, so rows without a memo can be read even when that file is
    // missing.
    if (block == 0)
        return {};
    if (!memo_) {
        if (memoProblem_)
            throw *memoProblem_;
        return {};
    }
    QByteArray bytes = memo_->read(block);
    // Drops padding and end marks that a stored length may have included.
    while (!bytes.isEmpty() && (bytes.endsWith('\0') || bytes.endsWith('\x1A')))
        bytes.chop(1);
    // Must come before decoding: 0x8D is also a letter in DOS code pages and could not be told
    // apart afterwards.
    if (!isFoxPro(version_))
        bytes.replace("\x8D\n", "\r\n"); // dBASE's soft line breaks
    return codePage_.decode(bytes);
}

} // namespace qb
