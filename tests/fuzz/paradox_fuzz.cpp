// Fuzzes the Paradox table reader: the input's first two bytes give the
// length of the table (.db), the rest is its memo file (.mb). The header and
// memo-file checks run in this process; the rows are walked by pxlib in the
// reader's child process (IsolatedReader), whose frames are read here, so a
// crash of pxlib itself shows as an error, not as a crash of the fuzzer.
#include "FuzzFiles.h"
#include "engine/EngineError.h"
#include "import/ParadoxSource.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    leaveLibraryCrashesToTheReader();
    if (size < 2)
        return 0;
    const size_t tableLength = qMin<size_t>(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
    const auto* bytes = reinterpret_cast<const char*>(data + 2);
    const QString path =
        writeFuzzFile(QStringLiteral("t.db"), QByteArray(bytes, qsizetype(tableLength)));
    writeFuzzFile(QStringLiteral("t.mb"),
                  QByteArray(bytes + tableLength, qsizetype(size - 2 - tableLength)));
    try {
        qb::ParadoxSource source(path);
        source.openTable(QStringLiteral("t"));
        QStringList values;
        int rows = 0;
        while (source.nextRow(values) && ++rows < 100000) {
        }
    } catch (const qb::EngineError&) {
    }
    return 0;
}
