// Fuzzes the .dbf reader with its memo files: the input's first two bytes
// give the length of the table part, the rest is the memo file, written both
// as .dbt and as .fpt.
#include "FuzzFiles.h"
#include "engine/EngineError.h"
#include "import/DbfSource.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t tableLength = qMin<size_t>(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
    const auto* bytes = reinterpret_cast<const char*>(data + 2);
    const QByteArray table(bytes, qsizetype(tableLength));
    const QByteArray memo(bytes + tableLength, qsizetype(size - 2 - tableLength));
    const QString path = writeFuzzFile(QStringLiteral("t.dbf"), table);
    writeFuzzFile(QStringLiteral("t.dbt"), memo);
    writeFuzzFile(QStringLiteral("t.fpt"), memo);
    try {
        qb::DbfSource source(path);
        source.openTable(QStringLiteral("t"));
        QStringList values;
        int rows = 0;
        while (source.nextRow(values) && ++rows < 100000) {
        }
    } catch (const qb::EngineError&) {
    }
    return 0;
}
