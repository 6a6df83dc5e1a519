/*
 * Runs the Access reader over sample databases and over copies damaged on purpose. A source comes
 * from OpenExternalSource; once a table is opened by name, its column names and rows can be taken,
 * the values as text already formatted. One source serves several tables in turn and can be
 * rewound. The samples stay as they are, since damaged bytes go to a file in the test's own root
 * folder.
 */
#include "import/AccessSource.h"

#include "import/ReaderTestSupport.h"

#include <algorithm>

namespace qb::test {
namespace {

class AccessSourceTest : public TestEnv {
protected:
    QString sample(const char* name) { return fixturesDir() + "/mdb/" + name; }
};

TEST_F(AccessSourceTest, UserTablesInDefinitionOrderWithoutSystemTables) {
    QB_REQUIRE_FIXTURES("mdb");
    const std::pair<const char*, QStringList> cases[] = {
        {"testV1997.mdb", {"Table1", "Table2", "Table3", "Table4"}},
        {"test2V1997.mdb", {"MSP_PROJECTS"}},
        {"test2V2000.mdb", {"MSP_PROJECTS"}},
        {"overflowTestV1997.mdb", {"Table1"}},
        {"overflowTestV2000.mdb", {"Table1"}},
        {"fixedTextTestV2000.mdb", {"users"}},
        {"testUnicodeCompV2003.mdb", {"Table"}},
    };
    // The lists are compared in order, so Table1 to Table4 must come exactly so, and an extra
    // system table fails the case as well.
    for (const auto& [file, tables] : cases)
        EXPECT_EQ(OpenExternalSource(ExternalFormat::Access, sample(file))->tableNames(), tables)
            << file;
}

TEST_F(AccessSourceTest, ColumnsRowsAndFormattedValues) {
    QB_REQUIRE_FIXTURES("mdb");
    auto source = OpenExternalSource(ExternalFormat::Access, sample("testV1997.mdb"));
    source->openTable("Table1");
    EXPECT_EQ(source->columnNames(), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    const auto rows = readAllRows(*source);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"a", "b", "0", "0", "0", "0", "1981-12-12", "0.00", "No"}));
    EXPECT_EQ(rows[1], (QStringList{"abcdefg", "hijklmnop", "2", "222", "333333333", "444.555",
                                    "1974-09-21", "3.50", "Yes"}));
    // A table without rows gives no row and no error, and the source can still open another table
    // afterwards.
    source->openTable("Table2");
    EXPECT_TRUE(readAllRows(*source).empty());

    // Rewind reads the table again from its first row.
    source->openTable("Table1");
    // One row is taken first, so a rewind that did nothing would leave only the second row and
    // fail the comparison.
    QStringList first;
    ASSERT_TRUE(source->nextRow(first));
    source->rewind();
    EXPECT_EQ(readAllRows(*source), rows);
}

TEST_F(AccessSourceTest, Jet4TextTimesAndUnicodeCompression) {
    QB_REQUIRE_FIXTURES("mdb");
    auto users = OpenExternalSource(ExternalFormat::Access, sample("fixedTextTestV2000.mdb"));
    users->openTable("users");
    const auto rows = readAllRows(*users);
    ASSERT_EQ(rows.size(), 2u);
    const QStringList columns = users->columnNames();
    EXPECT_EQ(rows[0][columns.indexOf("c_user_name")], "Core User");
    EXPECT_EQ(rows[1][columns.indexOf("d_stamp_")], "2009-10-22 03:57:13");

    auto unicode = OpenExternalSource(ExternalFormat::Access, sample("testUnicodeCompV2003.mdb"));
    unicode->openTable("Table");
    const auto texts = readAllRows(*unicode);
    ASSERT_EQ(texts.size(), 8u);
    // Jet 4 can pack characters below U+0100 into one byte each. The Finnish word stays within
    // that range while the Cyrillic and Greek texts go beyond it, so the rows cover both sides.
    EXPECT_EQ(texts[1][1], QString::fromUtf8("ääkkösiä"));
    EXPECT_EQ(texts[2][1], QString::fromUtf8("Мир"));
    // The file holds the Greek with oxia (U+1F79), the same letter as tonos.
    EXPECT_EQ(texts[3][1].normalized(QString::NormalizationForm_C),
              QString::fromUtf8("ϰαὶ τότ' ἐγὼ Κύϰλωπα").normalized(QString::NormalizationForm_C));
}

TEST_F(AccessSourceTest, Jet3AndJet4OfTheSameDataAgree) {
    QB_REQUIRE_FIXTURES("mdb");
    for (const auto& [jet3, jet4, table] :
         {std::tuple{"test2V1997.mdb", "test2V2000.mdb", "MSP_PROJECTS"},
          std::tuple{"overflowTestV1997.mdb", "overflowTestV2000.mdb", "Table1"}}) {
        auto a = OpenExternalSource(ExternalFormat::Access, sample(jet3));
        auto b = OpenExternalSource(ExternalFormat::Access, sample(jet4));
        a->openTable(table);
        b->openTable(table);
        EXPECT_EQ(a->columnNames(), b->columnNames()) << jet3;
        // The same rows; the order of rows moved to other pages may differ.
        auto rowsA = readAllRows(*a);
        auto rowsB = readAllRows(*b);
        // Whole rows are sorted, field by field, and repeated rows still count: a row found twice
        // on one side must be there twice on the other.
        std::sort(rowsA.begin(), rowsA.end());
        std::sort(rowsB.begin(), rowsB.end());
        EXPECT_EQ(rowsA, rowsB) << jet3;
        // Two empty results would also be equal, so this makes sure rows were read.
        EXPECT_FALSE(rowsA.empty());
    }
}

TEST_F(AccessSourceTest, MissingFileAndTableCannotBeOpened) {
    QB_REQUIRE_FIXTURES("mdb");
    EXPECT_EQ(readEverything(ExternalFormat::Access, root() + "/none.mdb"), err::CannotOpen);
    auto source = OpenExternalSource(ExternalFormat::Access, sample("testV1997.mdb"));
    try {
        // The file itself opens; the refusal comes from openTable, with the same error number as a
        // missing file and a description that names the database.
        source->openTable("MSysObjects");
        FAIL() << "a system table opened";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), err::CannotOpen);
        EXPECT_TRUE(e.description().contains("testV1997.mdb"));
    }
}

// Damaged copies: a clear EngineError or (where the damage hits only data)
// rows, never a crash of this process, a hang or a read out of bounds.
TEST_F(AccessSourceTest, TruncatedAndCorruptFilesNeverTakeTheProgramDown) {
    QB_REQUIRE_FIXTURES("mdb");
    const QString path = root() + "/damaged.mdb";
    for (const char* file : {"testV1997.mdb", "testUnicodeCompV2003.mdb"}) {
        const QByteArray whole = readBytes(sample(file));
        // Cut anywhere but at a page boundary: refused before libmdb reads it.
        for (const qsizetype keep : {qsizetype(0), qsizetype(10), qsizetype(2047),
                                     whole.size() / 2 + 100, whole.size() - 1}) {
            // If the sample is made of whole pages, none of these lengths is: 2047 is one byte
            // short of a Jet 3 page, and half the size is a multiple of 1024, so 100 more falls
            // inside a page.
            writeBytes(path, whole.left(keep));
            EXPECT_EQ(readEverything(ExternalFormat::Access, path), err::UnrecognizedFormat)
                << file << " cut to " << keep;
        }
        // Cut at page boundaries and pages overwritten: libmdb may fail in any
        // way; the answer is an error or rows.
        for (const qsizetype keep : {qsizetype(4096 * 3), qsizetype(4096 * 8), whole.size() / 2}) {
            // Rounds down to a multiple of 4096, a boundary for Jet 3 pages (2048 bytes) and Jet 4
            // pages (4096) alike: 50,000 would become 49,152. A length past the end keeps the
            // whole file, for which 0 is an accepted result.
            writeBytes(path, whole.left(keep - keep % 4096));
            const int result = readEverything(ExternalFormat::Access, path);
            EXPECT_TRUE(result == 0 || result == err::UnrecognizedFormat) << result;
        }
        for (int page = 1; page < 12; ++page) {
            QByteArray bytes = whole;
            // Changes every seventh byte of one 2048-byte block, sparing its first 8: for page 1
            // the offsets are 2056, 2063 and so on up to 4093. Block 0 is left alone; in a Jet 4
            // file block 1 is the second half of the first page. The last block ends at 24,576, so
            // a shorter sample would be indexed past its end.
            for (qsizetype i = page * 2048 + 8; i < page * 2048 + 2048; i += 7)
                bytes[i] = char(bytes[i] ^ 0xA5);
            writeBytes(path, bytes);
            const int result = readEverything(ExternalFormat::Access, path);
            EXPECT_TRUE(result == 0 || result == err::UnrecognizedFormat) << page << ": " << result;
        }
    }
    // Not an Access file at all.
    writeBytes(path, QByteArray("Name,Address\r\nSmith,1 High St\r\n").repeated(200));
    EXPECT_EQ(readEverything(ExternalFormat::Access, path), err::UnrecognizedFormat);
}

} // namespace
} // namespace qb::test
