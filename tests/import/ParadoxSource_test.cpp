/*
 * Reads Paradox sample tables and compares their names, rows and values with known ones, then
 * reads damaged copies and checks the error number that comes back. A source is used in a fixed
 * order: openTable() first, then columnNames() and the rows, with rewind() before a second pass.
 * Damaged copies go through readEverything(), which catches an EngineError and returns its number,
 * or 0 when all rows were read. Edits are made on copies in the test's own directory, and the
 * tests skip themselves when the samples are absent.
 */
#include "import/ParadoxSource.h"

#include "import/ReaderTestSupport.h"

#include <QtEndian>

// pxlib's encryption of a data block, as Paradox saves a table with a
// password; the library exports it, its header does not declare it.
extern "C" void px_encrypt_db_block(unsigned char* src, unsigned char* dest,
                                    unsigned long encryption, unsigned long blocksize,
                                    unsigned long blockno);

namespace qb::test {
namespace {

// One sample and what must come out of it: rows is the full row count, row the zero-based index of
// the one row compared value by value, so row must stay below rows.
struct ParadoxCase {
    const char* file;
    const char* table;
    QStringList columns;
    size_t rows;
    int row;
    QStringList values; // the whole row
};

class ParadoxSourceTest : public TestEnv, public ::testing::WithParamInterface<ParadoxCase> {};

TEST_P(ParadoxSourceTest, SampleTableGivesItsColumnsRowsAndValues) {
    QB_REQUIRE_FIXTURES("paradox");
    const ParadoxCase& c = GetParam();
    auto source = OpenExternalSource(ExternalFormat::Paradox, fixtures + "/paradox/" + c.file);
    ASSERT_EQ(source->tableNames(), QStringList{c.table});
    source->openTable(c.table);
    EXPECT_EQ(source->columnNames(), c.columns);
    const auto rows = readAllRows(*source);
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows[c.row], c.values);
    // A second pass must give the same rows, so a reader that carries its position over from the
    // first pass fails here.
    source->rewind();
    EXPECT_EQ(readAllRows(*source), rows);
}

// The chosen rows include both ends of a table: index 0 in CONTACTS is the first row, index 52 of
// 53 in STATES and 2 of 3 in GENERAL are the last.
INSTANTIATE_TEST_SUITE_P(
    Samples, ParadoxSourceTest,
    ::testing::Values(ParadoxCase{"CONTACTS.DB",
                                  "CONTACTS",
                                  {"Last Name", "First Name", "Company", "Phone"},
                                  55,
                                  0,
                                  {"Pan", "Jerry", "Kauai Dive Shoppe", "808-555-0270"}},
                      ParadoxCase{"AREACODE.DB",
                                  "AREACODE",
                                  {"Area Code", "Country", "Full State", "State"},
                                  135,
                                  1,
                                  {"202", "United States", "Washington DC", "DC"}},
                      ParadoxCase{"STATES.DB",
                                  "STATES",
                                  {"Abv", "State", "Zip From", "Zip To"},
                                  53,
                                  52,
                                  {"WY", "Wyoming", "820", "831"}},
                      ParadoxCase{"GENERAL.DB",
                                  "GENERAL",
                                  {"ID", "NAME", "MONEYS"},
                                  3,
                                  2,
                                  {"333333333", "Elizabet", "75.00"}}));

TEST(ParadoxSourceValues, MemosAutoNumbersAndDates) {
    QB_REQUIRE_FIXTURES("paradox");
    auto source = OpenExternalSource(ExternalFormat::Paradox, fixtures + "/paradox/CUSTOMER.DB");
    source->openTable("CUSTOMER");
    const QStringList columns = source->columnNames();
    ASSERT_EQ(columns.size(), 10);
    EXPECT_EQ(columns[0], "CustNo");
    EXPECT_EQ(columns[8], "Comments");
    const auto rows = readAllRows(*source);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0].mid(0, 3), (QStringList{"1", "Luke", "Justice"}));
    // A memo kept whole in the record, one in a suballocated block, one in a block of its own.
    EXPECT_EQ(rows[0][8], "Small comment (less 100 symbols)");
    EXPECT_EQ(rows[1][8].size(), 518);
    EXPECT_TRUE(rows[1][8].startsWith("\tThe length of the leader may be zero"));
    EXPECT_EQ(rows[3][8].size(), 56864);
    EXPECT_TRUE(rows[3][8].endsWith("End.\r\n"));
    EXPECT_EQ(rows[5][8], "");
    EXPECT_EQ(rows[19][0], "20");
}

class ParadoxSourceFileTest : public TestEnv {
protected:
    // Puts a copy of the sample into root() under the same name and returns its path; without an
    // edit the copy is exact. A second call for the same sample overwrites the earlier copy, so
    // each pass of a loop starts from undamaged bytes.
    QString copyOf(const char* sample, const std::function<void(QByteArray&)>& edit = {}) {
        QByteArray bytes = readBytes(fixturesDir() + "/paradox/" + sample);
        if (edit)
            edit(bytes);
        const QString path = root() + "/" + sample;
        writeBytes(path, bytes);
        return path;
    }
};

TEST_F(ParadoxSourceFileTest, TruncatedAndDamagedTablesAreNotValid) {
    QB_REQUIRE_FIXTURES("paradox");
    for (const char* sample : {"CONTACTS.DB", "AREACODE.DB", "STATES.DB", "GENERAL.DB"}) {
        const QByteArray whole = readBytes(fixturesDir() + "/paradox/" + sample);
        for (const qsizetype keep : {qsizetype(0), qsizetype(20), qsizetype(0x60), qsizetype(0x7A),
                                     whole.size() / 2, whole.size() - 1}) {
            const QString path = copyOf(sample, [&](QByteArray& b) { b.truncate(keep); });
            EXPECT_EQ(readEverything(ExternalFormat::Paradox, path), err::UnrecognizedFormat)
                << sample << " cut to " << keep;
        }
    }
    // Each edit breaks one header field and leaves the rest as it was. For example, 0xF0 in the
    // low byte of the used blocks claims at least 240 blocks, which at 2048 bytes each come to
    // 491520 bytes.
    const std::pair<const char*, std::function<void(QByteArray&)>> damages[] = {
        {"file type", [](QByteArray& b) { b[4] = 5; }},
        {"block size", [](QByteArray& b) { b[5] = 7; }},
        {"record size", [](QByteArray& b) { b[0] = char(b[0] + 1); }},
        {"row count", [](QByteArray& b) { b[9] = 0x40; }},
        {"version", [](QByteArray& b) { b[0x39] = 0x55; }},
        {"column type", [](QByteArray& b) { b[0x78] = 0x33; }},
        {"column width", [](QByteArray& b) { b[0x79] = char(b[0x79] + 4); }},
        {"used blocks", [](QByteArray& b) { b[0x0C] = char(0xF0); }},
    };
    for (const auto& [what, damage] : damages) {
        const QString path = copyOf("CONTACTS.DB", damage);
        EXPECT_EQ(readEverything(ExternalFormat::Paradox, path), err::UnrecognizedFormat) << what;
    }
    // Data blocks overwritten: pxlib may fail in any way; the answer is an
    // error or rows, and this process goes on.
    for (int block = 0; block < 3; ++block) {
        // Overwrites the first 64 bytes of one 2048-byte block and leaves the 2048-byte header
        // alone: block 0 covers bytes 2048 to 2111, block 2 bytes 6144 to 6207.
        const QString path = copyOf("CONTACTS.DB", [&](QByteArray& b) {
            for (qsizetype i = 2048 + block * 2048; i < 2048 + block * 2048 + 64; ++i)
                b[i] = char(0xFF);
        });
        const int result = readEverything(ExternalFormat::Paradox, path);
        EXPECT_TRUE(result == 0 || result == err::UnrecognizedFormat) << block << ": " << result;
    }
    const QString text = root() + "/notes.db";
    writeBytes(text, QByteArray("Paradox? No, just a note.\n").repeated(100));
    EXPECT_EQ(readEverything(ExternalFormat::Paradox, text), err::UnrecognizedFormat);
}

// A table saved with a password: its header holds a key and each data block
// is encrypted; pxlib decrypts the blocks as it reads them, and the header
// check follows the list of blocks decrypted the same way.
TEST_F(ParadoxSourceFileTest, EncryptedTableIsReadLikeThePlainOne) {
    QB_REQUIRE_FIXTURES("paradox");
    const QString plain = fixturesDir() + "/paradox/CONTACTS.DB";
    const QString path = copyOf("CONTACTS.DB", [](QByteArray& b) {
        const quint32 key = 0x62513A7Cu;
        qToLittleEndian<quint32>(key, b.data() + 0x5C); // Paradox 7: the data header's key
        const int headerSize = qFromLittleEndian<quint16>(b.constData() + 2);
        const int blockSize = uchar(b[5]) * 1024;
        const int blocks = qFromLittleEndian<quint16>(b.constData() + 0x0C);
        // Block numbers count from 1 and go into the encryption, while offsets count from 0: block
        // 1 starts right at headerSize, block 3 two block sizes later. Source and destination are
        // the same buffer, so each block is replaced in place.
        for (int block = 1; block <= blocks; ++block) {
            auto* data = reinterpret_cast<uchar*>(b.data() + headerSize + (block - 1) * blockSize);
            px_encrypt_db_block(data, data, key, blockSize, block);
        }
    });
    ASSERT_NE(readBytes(path), readBytes(plain));
    ParadoxSource encrypted(path);
    encrypted.openTable("CONTACTS");
    ParadoxSource original(plain);
    original.openTable("CONTACTS");
    const auto rows = readAllRows(encrypted);
    // The fixed count keeps two empty results from passing as equal.
    EXPECT_EQ(rows.size(), 55u);
    EXPECT_EQ(rows, readAllRows(original));
}

// The entry length is damaged at 0x1000 + 12 + 63 * 5 + 1 = 0x1148: past a 12-byte block head and
// 63 entries of five bytes, the second byte of entry 63. The cut at 0x3000 leaves 4096 bytes of
// the big memo that starts at 0x2000.
TEST_F(ParadoxSourceFileTest, DamagedMemoFileAndPointers) {
    QB_REQUIRE_FIXTURES("paradox");
    // CUSTOMER.DB's first block: the second row's memo in entry 63 of the block
    // at 0x1000, the fourth's in the block of its own at 0x2000.
    const std::pair<const char*, std::function<void(QByteArray&)>> mbDamages[] = {
        {"cut in its header", [](QByteArray& m) { m.truncate(100); }},
        {"cut before the blocks", [](QByteArray& m) { m.truncate(0x1000); }},
        {"cut inside the big memo", [](QByteArray& m) { m.truncate(0x3000); }},
        {"suballocated block type", [](QByteArray& m) { m[0x1000] = 9; }},
        {"entry length", [](QByteArray& m) { m[0x1000 + 12 + 63 * 5 + 1] = char(0xFF); }},
        {"own block type", [](QByteArray& m) { m[0x2000] = 4; }},
        {"own block length", [](QByteArray& m) { m[0x2000 + 6] = 0x7F; }},
    };
    for (const auto& [what, damage] : mbDamages) {
        // The reader is given the table's path alone, so the memo file has to lie beside it under
        // the same base name.
        copyOf("CUSTOMER.MB", damage);
        const QString path = copyOf("CUSTOMER.DB");
        EXPECT_EQ(readEverything(ExternalFormat::Paradox, path), err::UnrecognizedFormat) << what;
    }
    // Puts the whole memo file back, so the failures that follow come from the pointers alone.
    copyOf("CUSTOMER.MB");
    // Memo pointers of the second row (offset 2048 + 6 + 394 + 380).
    const qsizetype pointer = 2048 + 6 + 394 + 380;
    // The low byte of a pointer picks the entry: 0x1000 | 0x80 asks for entry 128 of the block at
    // 0x1000. The first value keeps entry 63 but places its block 15728640 bytes into the file.
    const std::pair<const char*, quint32> offsets[] = {{"past the end", 0x00F00000u | 63},
                                                       {"not on a block", 0x1010u | 0xFF},
                                                       {"entry 64 and more", 0x1000u | 0x80}};
    for (const auto& [what, offset] : offsets) {
        const QString path = copyOf(
            "CUSTOMER.DB", [&](QByteArray& b) { qToLittleEndian(offset, b.data() + pointer); });
        EXPECT_EQ(readEverything(ExternalFormat::Paradox, path), err::UnrecognizedFormat) << what;
    }
    // The memo file is gone.
    QFile::remove(root() + "/CUSTOMER.MB");
    // A missing memo file is told apart from a damaged one by its number, and readEverything()
    // still checks that the message contains CUSTOMER.DB, the table's file name.
    EXPECT_EQ(readEverything(ExternalFormat::Paradox, copyOf("CUSTOMER.DB")), err::CannotOpen);
}

} // namespace
} // namespace qb::test
