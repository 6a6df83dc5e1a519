// Fuzzes the reading of a fixed-length text file as its import reads it:
// pieces of at most a given number of bytes through ImportTextReader (never
// splitting a UTF-8 character), then the same file line by line with a line
// length limit. The input's first two bytes give the piece size and the
// limit; the rest is the file.
#include "FuzzFiles.h"
#include "import/ImportTextReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const qsizetype pieceBytes = 1 + data[0];
    const qsizetype limit = data[1] == 0 ? -1 : qsizetype(data[1]);
    const auto* bytes = reinterpret_cast<const char*>(data + 2);
    const QString path =
        writeFuzzFile(QStringLiteral("t.txt"), QByteArray(bytes, qsizetype(size - 2)));
    qsizetype read = 0;
    {
        qb::ImportTextReader reader(path);
        QString piece;
        while (reader.readPiece(piece, pieceBytes)) {
            // A piece holds at most its bytes, one more when it ends in CR LF.
            if (piece.isEmpty() || piece.size() > pieceBytes + 1)
                __builtin_trap();
            read += piece.size();
        }
    }
    {
        qb::ImportTextReader reader(path);
        QByteArray line;
        while (reader.nextLine(line, nullptr, limit) == qb::ImportTextReader::Read::Line) {
            if (limit >= 0 && line.size() > limit)
                __builtin_trap();
        }
    }
    return read >= 0 ? 0 : 1;
}
