// Fuzzes the Paradox .MB reader: the input's first 10 bytes are a record's
// memo pointer, the rest is the .MB file.
#include "FuzzFiles.h"
#include "engine/EngineError.h"
#include "import/ParadoxBlobReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const QString path =
        writeFuzzFile(QStringLiteral("t.mb"), QByteArray(bytes + 10, qsizetype(size - 10)));
    try {
        qb::ParadoxBlobReader blobs(path, QStringLiteral("t.db"));
        (void)blobs.read(bytes);
    } catch (const qb::EngineError&) {
    }
    return 0;
}
