// Fuzzes the reading of a comma separated file with headings: the preview
// the import window shows (headings, first rows, the columns with data, read
// record by record through CsvRecordReader), and the whole-text reading.
#include "FuzzFiles.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = writeFuzzFile(QStringLiteral("t.csv"), bytes);
    const qb::CsvPreview preview = qb::PreviewCsvFile(path, 5, true);
    if (!preview.readable)
        __builtin_trap();
    if (!preview.refused && preview.columnHasData.size() != preview.headings.size())
        __builtin_trap();
    (void)qb::ReadCsv(qb::DecodeImportText(bytes));
    return 0;
}
