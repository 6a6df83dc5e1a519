#pragma once

#include "engine/EngineError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qb {

// The memo file beside a dBASE or FoxPro table, holding the long texts its
// memo columns point to by block number:
//  - DBase3: .DBT, 512-byte blocks, a text runs to the first 0x1A byte;
//  - DBase4: .DBT, block size at offset 20, each memo led by FF FF 08 00 and
//    its length (memos without that lead are read as DBase3 ones);
//  - FoxPro: .FPT, big-endian block size at offset 6, each memo led by its
//    type and length.
// Every block number and length is checked against the file's size, so a
// damaged pointer gives an EngineError rather than a read past the end.
class DbfMemoFile {
public:
    enum class Kind { DBase3, DBase4, FoxPro };

    // table: the .dbf file the memo file belongs to, named in the errors.
    DbfMemoFile(const QString& path, Kind kind, const QString& table); // throws EngineError

    // The bytes of the memo at a block number; empty for block 0 and for
    // pictures and OLE objects. Throws EngineError when the block is damaged.
    QByteArray read(quint32 block);

private:
    QByteArray readAt(qint64 offset, qint64 length);
    QByteArray readToTerminator(qint64 offset);
    EngineError damaged(const QString& cause) const;

    QString table_;
    QFile file_;
    Kind kind_;
    qint64 size_ = 0;
    quint32 blockSize_ = 512;
};

} // namespace qb
