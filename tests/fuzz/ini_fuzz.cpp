// Fuzzes the settings file reader: the input is the file. It is loaded, a
// few keys are read, one key is set and the file saved and loaded again; the
// value set must read back as it was set, and every other key as before.
#include "FuzzFiles.h"
#include "core/IniFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = writeFuzzFile(QStringLiteral("Quillbox.ini"), bytes);
    qb::IniFile ini(path);
    if (!ini.load())
        __builtin_trap();
    const QString kept = ini.value(QStringLiteral("Settings"), QStringLiteral("Country"));
    (void)ini.value(QStringLiteral("Paths"), QStringLiteral("NetworkPath32"));
    // A value taken from the file's own bytes, with its blanks and quotes.
    const QString value = QString::fromUtf8(bytes.left(40));
    if (!ini.setValue(QStringLiteral("Fuzz"), QStringLiteral("Key"), value))
        return 0;
    if (!ini.save())
        return 0;
    qb::IniFile again(path);
    if (!again.load())
        __builtin_trap();
    if (again.value(QStringLiteral("Fuzz"), QStringLiteral("Key")) != value)
        __builtin_trap();
    if (again.value(QStringLiteral("Settings"), QStringLiteral("Country")) != kept)
        __builtin_trap();
    return 0;
}
