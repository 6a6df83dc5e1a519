#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

class QIODevice;

namespace qb {

// Reads an import file through one fixed buffer, a line or a piece at a time,
// so that memory follows the longest line, never the size of the file. A line
// ends at a carriage return, a carriage return and line feed, or a line feed;
// a byte-order mark at the start of the file is dropped.
//
// Each line is decoded on its own: as UTF-8 when its bytes are valid UTF-8,
// as Windows-1252 otherwise, and the lines read the second way are counted.
class ImportTextReader {
public:
    enum class Read { Line, End, TooLong };

    // Reads the file at `path`; check isOpen().
    explicit ImportTextReader(const QString& path);
    // Reads the device (open for reading), which must outlive the reader.
    explicit ImportTextReader(QIODevice& device);

    bool isOpen() const { return device_ != nullptr; }
    // A read of the device failed (the file ended early for the reader).
    bool failed() const { return failed_; }

    // The bytes of the next line without its end, which goes to `ending`
    // ("\r\n", "\r", "\n", or "" at the end of the file). With a limit, a line
    // longer than `limit` bytes is not kept: TooLong, and the reader stops.
    Read nextLine(QByteArray& bytes, QByteArray* ending = nullptr, qsizetype limit = -1);
    // The next line decoded, its end (as read) appended when keepEnding is set.
    Read readLine(QString& text, bool keepEnding = false, qsizetype limit = -1);
    // The next piece of text: up to and including the next line end, or at
    // most `maxBytes` bytes of a longer line (never splitting a UTF-8
    // character). False at the end of the file.
    bool readPiece(QString& text, qsizetype maxBytes);

    // Decodes one line's bytes as described above, counting it when it is
    // not UTF-8.
    QString decode(QByteArrayView bytes);
    // Lines (or pieces of one line) read as Windows-1252.
    qint64 nonUtf8Lines() const { return nonUtf8Lines_; }

private:
    bool fill();
    void dropByteOrderMark();
    Read takeLine(QByteArrayView& line, QByteArrayView& ending, qsizetype limit);

    std::unique_ptr<QFile> file_;
    QIODevice* device_ = nullptr;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool started_ = false;
    bool pieceLineCounted_ = false;
    qint64 nonUtf8Lines_ = 0;
};

} // namespace qb
