// Fuzzes the vCard reader: the whole file in memory (ReadVCards) and the
// same file streamed card by card from disk through ImportTextReader, as the
// import reads it, keeping the texts of ten problems.
#include "FuzzFiles.h"
#include "import/ImportTextReader.h"
#include "import/VCardReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qb::VCardReadResult whole = qb::ReadVCards(bytes, QStringLiteral("t.vcf"));

    qb::ImportTextReader text(writeFuzzFile(QStringLiteral("t.vcf"), bytes));
    qb::VCardReader reader(
        [&text](QByteArray& line) {
            return text.nextLine(line) == qb::ImportTextReader::Read::Line;
        },
        QStringLiteral("t.vcf"), 10);
    qb::VCardContact card;
    qsizetype cards = 0;
    while (reader.next(card))
        ++cards;
    // Both ways read the same cards and the same problems.
    if (cards != whole.contacts.size() || reader.problemCount() != whole.problems.size())
        __builtin_trap();
    return 0;
}
