#include "import/ImportTextReader.h"

#include "import/CodePage.h"

#include <QIODevice>

namespace qb {

namespace {

constexpr qsizetype kChunk = 64 * 1024;

qsizetype lineEnd(const QByteArray& buffer, qsizetype from) {
    const char* data = buffer.constData();
    for (qsizetype i = from; i < buffer.size(); ++i)
        if (data[i] == '\n' || data[i] == '\r')
            return i;
    return -1;
}

// How many bytes at the end of `bytes` begin a UTF-8 character that goes on
// past them (0 when the last character is whole or the bytes are no UTF-8).
qsizetype openCharacter(QByteArrayView bytes) {
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto b = uchar(bytes[bytes.size() - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype length = (b & 0xE0) == 0xC0   ? 2
                                 : (b & 0xF0) == 0xE0 ? 3
                                 : (b & 0xF8) == 0xF0 ? 4
                                                      : 1;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

ImportTextReader::ImportTextReader(const QString& path) : file_(std::make_unique<QFile>(path)) {
    if (file_->open(QIODevice::ReadOnly))
        device_ = file_.get();
}

ImportTextReader::ImportTextReader(QIODevice& device) : device_(&device) {}

// Adds the next chunk of the file to the buffer, dropping what was read;
// false when nothing more came.
bool ImportTextReader::fill() {
    if (atEnd_ || !device_)
        return false;
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const qsizetype had = buffer_.size();
    buffer_.resize(had + kChunk);
    const qint64 n = device_->read(buffer_.data() + had, kChunk);
    buffer_.resize(had + qMax<qint64>(n, 0));
    if (n < 0)
        failed_ = true;
    if (n <= 0) {
        atEnd_ = true;
        return false;
    }
    if (!started_)
        dropByteOrderMark();
    return true;
}

void ImportTextReader::dropByteOrderMark() {
    if (buffer_.size() < 3 && !atEnd_)
        return; // decided once three bytes are there
    started_ = true;
    if (buffer_.startsWith("\xEF\xBB\xBF"))
        pos_ = 3;
}

// The next line and its end as views into the buffer, valid until the next
// read.
ImportTextReader::Read ImportTextReader::takeLine(QByteArrayView& line, QByteArrayView& ending,
                                                  qsizetype limit) {
    line = {};
    ending = {};
    qsizetype scanned = pos_;
    for (;;) {
        const qsizetype end = lineEnd(buffer_, scanned);
        if (end >= 0) {
            // A carriage return at the end of the buffer may have its line feed
            // in the next chunk.
            if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !atEnd_) {
                const qsizetype offset = end - pos_;
                fill();
                scanned = pos_ + offset;
                continue;
            }
            if (limit >= 0 && end - pos_ > limit)
                return Read::TooLong;
            qsizetype next = end + 1;
            if (buffer_[end] == '\r' && next < buffer_.size() && buffer_[next] == '\n')
                ++next;
            line = QByteArrayView(buffer_.constData() + pos_, end - pos_);
            ending = QByteArrayView(buffer_.constData() + end, next - end);
            pos_ = next;
            return Read::Line;
        }
        if (limit >= 0 && buffer_.size() - pos_ > limit)
            return Read::TooLong;
        const qsizetype offset = buffer_.size() - pos_;
        if (!fill()) {
            if (pos_ >= buffer_.size())
                return Read::End;
            line = QByteArrayView(buffer_.constData() + pos_, buffer_.size() - pos_);
            pos_ = buffer_.size();
            return Read::Line;
        }
        scanned = pos_ + offset;
    }
}

ImportTextReader::Read ImportTextReader::nextLine(QByteArray& bytes, QByteArray* ending,
                                                  qsizetype limit) {
    QByteArrayView line;
    QByteArrayView end;
    const Read read = takeLine(line, end, limit);
    bytes = line.toByteArray();
    if (ending)
        *ending = end.toByteArray();
    return read;
}

ImportTextReader::Read ImportTextReader::readLine(QString& text, bool keepEnding, qsizetype limit) {
    QByteArrayView line;
    QByteArrayView ending;
    const Read read = takeLine(line, ending, limit);
    text = read == Read::Line ? decode(line) : QString();
    if (keepEnding)
        text += QLatin1String(ending);
    return read;
}

bool ImportTextReader::readPiece(QString& text, qsizetype maxBytes) {
    text.clear();
    // A fill may bring only the file's byte-order mark, which is dropped:
    // the file can still end here, and an empty piece is no piece.
    while (pos_ >= buffer_.size())
        if (!fill())
            return false;
    qsizetype end = lineEnd(buffer_, pos_);
    while (end < 0 && buffer_.size() - pos_ < maxBytes && fill())
        end = lineEnd(buffer_, pos_);
    if (end >= 0 && buffer_[end] == '\r' && end + 1 == buffer_.size() && !atEnd_) {
        const qsizetype offset = end - pos_;
        fill();
        end = pos_ + offset;
    }
    qsizetype take;
    bool lineEnds = false;
    if (end >= 0 && end - pos_ < maxBytes) {
        take = end + 1 - pos_;
        if (buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n')
            ++take;
        lineEnds = true;
    } else {
        take = qMin(maxBytes, buffer_.size() - pos_);
        const qsizetype open = openCharacter(QByteArrayView(buffer_.constData() + pos_, take));
        if (open < take)
            take -= open;
    }
    bool utf8 = true;
    text =
        CodePage::decodeUtf8OrWindows1252(QByteArrayView(buffer_.constData() + pos_, take), &utf8);
    pos_ += take;
    if (!utf8 && !pieceLineCounted_) {
        ++nonUtf8Lines_;
        pieceLineCounted_ = true;
    }
    if (lineEnds)
        pieceLineCounted_ = false;
    return true;
}

QString ImportTextReader::decode(QByteArrayView bytes) {
    bool utf8 = true;
    QString text = CodePage::decodeUtf8OrWindows1252(bytes, &utf8);
    if (!utf8)
        ++nonUtf8Lines_;
    return text;
}

} // namespace qb
