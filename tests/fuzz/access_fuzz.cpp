// Fuzzes the Access database reader: the first page is checked in this
// process; the table list and rows are read by libmdb in the reader's child
// process (IsolatedReader), whose frames are read here, so a crash of libmdb
// itself shows as an error, not as a crash of the fuzzer.
#include "FuzzFiles.h"
#include "engine/EngineError.h"
#include "import/AccessSource.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    leaveLibraryCrashesToTheReader();
    const QString path = writeFuzzFile(
        QStringLiteral("t.mdb"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        qb::AccessSource source(path);
        for (const QString& table : source.tableNames()) {
            source.openTable(table);
            QStringList values;
            int rows = 0;
            while (source.nextRow(values) && ++rows < 100000) {
            }
        }
    } catch (const qb::EngineError&) {
    }
    return 0;
}
