// Fuzzes the reading of a delimited text file as its import reads it: the
// file line by line through ImportTextReader, each line cut into fields by
// CutDelimitedField. The input's first byte picks the field delimiter, the
// second the text delimiter, the third the number of fields of the layout;
// the rest is the file.
#include "FuzzFiles.h"
#include "import/ImportTextReader.h"
#include "import/TextFieldCutting.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    static const QStringList fieldDelimiters{",", "\t", ";", "|", " ", "||", ", ", ""};
    static const QStringList textDelimiters{"\"", "'", "", "\"\""};
    const QString fieldDelimiter = fieldDelimiters[data[0] % fieldDelimiters.size()];
    const QString textDelimiter = textDelimiters[data[1] % textDelimiters.size()];
    const int fields = 1 + data[2] % 40;
    const auto* bytes = reinterpret_cast<const char*>(data + 3);
    const QString path =
        writeFuzzFile(QStringLiteral("t.txt"), QByteArray(bytes, qsizetype(size - 3)));
    qb::ImportTextReader reader(path);
    QString line;
    while (reader.readLine(line) == qb::ImportTextReader::Read::Line) {
        for (int i = 0; i < fields; ++i)
            (void)qb::CutDelimitedField(line, fieldDelimiter, textDelimiter);
    }
    return 0;
}
