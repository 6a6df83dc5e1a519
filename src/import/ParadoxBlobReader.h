#pragma once

#include "engine/EngineError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qb {

// The .MB file beside a Paradox table, holding the memo and blob values
// longer than the part a record keeps itself. Our own reader: pxlib's blob
// reading aborts the program in the version Debian ships.
//
// A record's memo field ends in a 10-byte pointer: 4 bytes offset (the high
// three bytes the start of a 4 KB block, the low byte the entry in a
// suballocated block's table, 0xFF for a block of its own), 4 bytes length,
// 2 bytes modification number. A block of its own starts with type 2, its
// number of 4 KB chunks and the length; a suballocated block (type 3) keeps a
// table of 64 five-byte entries at offset 12: start and length in 16-byte
// units, modification number, and the length's last 16-byte remainder.
// Every offset and length is checked against the file.
class ParadoxBlobReader {
public:
    // table: the .DB file, named in the errors.
    ParadoxBlobReader(const QString& path, const QString& table); // throws EngineError

    // The whole value a record's blob field points to; `pointer` is the
    // field's last 10 bytes.
    QByteArray read(const char* pointer);

    // The pointer's parts, for a reader that needs to know whether a value
    // lives in the .MB file at all.
    static quint32 length(const char* pointer);

private:
    QByteArray readAt(qint64 offset, qint64 length);
    EngineError damaged(const QString& cause) const;

    QString table_;
    QFile file_;
    qint64 size_ = 0;
};

} // namespace qb
