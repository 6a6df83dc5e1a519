/*
 * Reads dBASE and FoxPro tables through OpenExternalSource and checks names, columns, rows, memo
 * texts and code pages against sample files. A source is opened on a path, then openTable picks
 * its table, and after that columns and rows can be read. The first suite uses the samples as they
 * are; the second mostly works on copies in the test's own folder, patched at fixed byte offsets
 * of the DBF format. Damaged copies must end in a definite error number rather than in wrong rows.
 */
#include "import/DbfSource.h"

#include "import/ReaderTestSupport.h"

#include <QDir>
#include <QtEndian>

namespace qb::test {
namespace {

struct DbfCase {
    const char* file;  // under the sample folder
    const char* table; // the one table's name
    int columns;
    size_t rows;
    // Counts from 0, so 13 is the last of the 14 rows of dbase_03.
    int row;            // a row to look into
    const char* column; // one of its columns
    // Values are compared as text: dates as year-month-day, numbers with their decimals ("0.00"),
    // a true logical as "Yes" and a blank field as an empty string.
    const char* value;  // what it holds
};

class DbfSourceTest : public TestEnv, public ::testing::WithParamInterface<DbfCase> {};

TEST_P(DbfSourceTest, SampleFileGivesItsTableColumnsRowsAndValues) {
    QB_REQUIRE_FIXTURES("dbase");
    const DbfCase& c = GetParam();
    auto source = OpenExternalSource(ExternalFormat::DBase4, fixtures + "/" + c.file);
    ASSERT_EQ(source->tableNames(), QStringList{c.table});
    source->openTable(c.table);
    const QStringList columns = source->columnNames();
    EXPECT_EQ(columns.size(), c.columns);
    const auto rows = readAllRows(*source);
    // This has to stop the test on a mismatch, because rows[c.row] below would otherwise index
    // past the end.
    ASSERT_EQ(rows.size(), c.rows);
    for (const QStringList& r : rows)
        ASSERT_EQ(r.size(), columns.size());
    const qsizetype col = columns.indexOf(c.column);
    // indexOf gives -1 for a column that is not there, which must not reach the lookup below.
    ASSERT_GE(col, 0) << c.column;
    EXPECT_EQ(rows[c.row][col].toStdString(), std::string(c.value));

    // Rewind starts again at the first row.
    source->rewind();
    EXPECT_EQ(readAllRows(*source), rows);
}

// Several entries share a file, each looking at another column type or at the first or last row;
// each one opens the file anew as a test of its own.
INSTANTIATE_TEST_SUITE_P(
    Samples, DbfSourceTest,
    ::testing::Values(
        DbfCase{"dbase/dbase_03.dbf", "dbase_03", 31, 14, 0, "Point_ID", "0507121"},
        DbfCase{"dbase/dbase_03.dbf", "dbase_03", 31, 14, 0, "Date_Visit", "2005-07-12"},
        DbfCase{"dbase/dbase_03.dbf", "dbase_03", 31, 14, 13, "Max_PDOP", "3.3"},
        DbfCase{"dbase/dbase_83.dbf", "dbase_83", 15, 67, 0, "NAME", "Assorted Petits Fours"},
        DbfCase{"dbase/dbase_83.dbf", "dbase_83", 15, 67, 0, "TAXABLE", "Yes"},
        DbfCase{"dbase/dbase_83.dbf", "dbase_83", 15, 67, 66, "PRICE", "29.75"},
        DbfCase{"dbase/dbase_8b.dbf", "dbase_8b", 6, 10, 0, "MEMO", "First memo\r\n"},
        DbfCase{"dbase/dbase_8b.dbf", "dbase_8b", 6, 10, 1, "DATE", "1970-12-31"},
        DbfCase{"dbase/dbase_8b.dbf", "dbase_8b", 6, 10, 2, "LOGICAL", ""},
        DbfCase{"dbase/dbase_8b.dbf", "dbase_8b", 6, 10, 9, "MEMO", ""},
        DbfCase{"foxpro/contacts.dbf", "contacts", 29, 5, 0, "ADDRESS",
                "507 - 20th Ave. E.\r\nApt. 2A"},
        DbfCase{"foxpro/contacts.dbf", "contacts", 29, 5, 0, "CONTACT_ID", "1"},
        DbfCase{"foxpro/contacts.dbf", "contacts", 29, 5, 1, "LAST_NAME", "Leverling"},
        DbfCase{"foxpro/contacts.dbf", "contacts", 29, 5, 0, "BIRTHDATE", "1963-04-08"},
        DbfCase{"foxpro/contacts.dbf", "contacts", 29, 5, 0, "LAST_MEETI", ""},
        DbfCase{"foxpro/dbase_30.dbf", "dbase_30", 145, 34, 0, "ACCESSNO", "1999.1"},
        DbfCase{"foxpro/dbase_30.dbf", "dbase_30", 145, 34, 1, "ACQVALUE", "0.00"}));

// Lets a test damage or rename a sample without touching the original.
class DbfSourceFileTest : public TestEnv {
protected:
    // A copy of a sample under the test's own folder, changed by `edit`.
    QString copyOf(const QString& sample, const std::function<void(QByteArray&)>& edit = {},
                   const QString& name = {}) {
        QByteArray bytes = readBytes(fixturesDir() + "/" + sample);
        if (edit)
            edit(bytes);
        // Without a name the copy keeps the last part of the sample's path: "dbase/dbase_8b.dbf"
        // becomes "dbase_8b.dbf". Table and memo copies thus land side by side under matching
        // names, and a second copy of the same sample replaces the first.
        const QString path = root() + "/" + (name.isEmpty() ? sample.section('/', -1) : name);
        writeBytes(path, bytes);
        return path;
    }
};

TEST_F(DbfSourceFileTest, MemoTextsComeWhole) {
    QB_REQUIRE_FIXTURES("foxpro");
    auto source = OpenExternalSource(ExternalFormat::FoxPro25, fixtures + "/foxpro/contacts.dbf");
    source->openTable("contacts");
    const qsizetype notes = source->columnNames().indexOf("NOTES");
    const auto rows = readAllRows(*source);
    EXPECT_TRUE(rows[0][notes].startsWith("Education includes a B.A. in Psychology"));
    // 0xA3 is 163 characters. The exact size shows that the text is neither cut short nor followed
    // by padding from its block.
    EXPECT_EQ(rows[0][notes].size(), 0xA3);
    EXPECT_EQ(rows[2][notes], ""); // block 0: no memo

    auto dbt = OpenExternalSource(ExternalFormat::DBase3, fixtures + "/dbase/dbase_83.dbf");
    dbt->openTable("dbase_83");
    const qsizetype desc = dbt->columnNames().indexOf("DESC");
    const auto products = readAllRows(*dbt);
    EXPECT_TRUE(products[0][desc].startsWith("Our Original assortment...a little taste of heaven"));
    EXPECT_TRUE(products[0][desc].contains("Let us\r\nselect a special assortment"));
}

TEST_F(DbfSourceFileTest, LanguageDriverByteChoosesTheCodePage) {
    QB_REQUIRE_FIXTURES("dbase");
    struct Case {
        quint8 driver;
        QByteArray bytes;
        QString text;
    };
    // The last two literals are split before "e" because e is a hex digit and would be taken into
    // the \x escape. Both use driver 0, where the bytes themselves decide between UTF-8 and
    // Windows-1252.
    const Case cases[] = {
        {0x01, "M\x81ller", QString::fromUtf8("Müller")},      // DOS 437
        {0x02, "S\x9Bren \xD1", QString::fromUtf8("Søren Ð")}, // DOS 850
        {0x03, "Caf\xE9 \x80", QString::fromUtf8("Café €")},   // Windows 1252
        {0xC9, "\xC8\xE2\xE0\xED", QString::fromUtf8("Иван")}, // Windows 1251
        {0x00,
         "Stra\xC3\x9F"
         "e",
         QString::fromUtf8("Straße")}, // none: valid UTF-8
        {0x00,
         "Stra\xDF"
         "e",
         QString::fromUtf8("Straße")}, // none: else 1252
    };
    for (const Case& c : cases) {
        const QString path = copyOf("dbase/dbase_03.dbf", [&](QByteArray& b) {
            // Byte 29 of a DBF header holds the language driver.
            b[29] = char(c.driver);
            // Bytes 8 and 9 hold the header length, little-endian, which is also where the first
            // row starts. The 1 added below steps over that row's deletion mark. Replacing as many
            // bytes as are put in keeps the file size and every later offset.
            const int header = qFromLittleEndian<quint16>(b.constData() + 8);
            b.replace(header + 1, c.bytes.size(), c.bytes); // Point_ID of the first row
        });
        auto source = OpenExternalSource(ExternalFormat::DBase3, path);
        source->openTable("dbase_03");
        QStringList values;
        ASSERT_TRUE(source->nextRow(values));
        // Only the start is compared, since a shorter text leaves the end of the old value
        // standing: six bytes of "Müller" over "0507121" leave the final "1".
        EXPECT_EQ(values[0].left(c.text.size()), c.text) << "driver " << int(c.driver);
    }
}

TEST_F(DbfSourceFileTest, DeletedRowsAreSkipped) {
    QB_REQUIRE_FIXTURES("dbase");
    const QString path = copyOf("dbase/dbase_03.dbf", [](QByteArray& b) {
        const int header = qFromLittleEndian<quint16>(b.constData() + 8);
        // Bytes 10 and 11 hold the row length, counting the deletion mark.
        const int length = qFromLittleEndian<quint16>(b.constData() + 10);
        // A row begins with its deletion mark, a blank for a live row and '*' for a deleted one.
        // The marks go on the first and the fourth row, so that skipping is tested both at the
        // start and between live rows.
        b[header] = '*';
        b[header + 3 * length] = '*';
    });
    auto source = OpenExternalSource(ExternalFormat::DBase3, path);
    source->openTable("dbase_03");
    const auto rows = readAllRows(*source);
    ASSERT_EQ(rows.size(), 12u);
    // The former second row now comes first, and 14 rows less 2 leave 12.
    EXPECT_EQ(rows[0][0], "0507122");
}

TEST_F(DbfSourceFileTest, TableNameIsTheFileNameUpToItsFirstDot) {
    QB_REQUIRE_FIXTURES("dbase");
    const QString twoDots = copyOf("dbase/dbase_03.dbf", {}, "people.2024.dbf");
    EXPECT_EQ(OpenExternalSource(ExternalFormat::DBase4, twoDots)->tableNames(),
              QStringList{"people"});
    const QString noDot = copyOf("dbase/dbase_03.dbf", {}, "PEOPLE");
    auto source = OpenExternalSource(ExternalFormat::DBase4, noDot);
    EXPECT_EQ(source->tableNames(), QStringList{"PEOPLE"});
    // The table name is matched without regard to letter case, although tableNames gives it as the
    // file spells it.
    EXPECT_NO_THROW(source->openTable("people"));
    // Caught by hand because the error number matters, not just the exception's type.
    try {
        source->openTable("others");
        FAIL() << "a table the file does not hold opened";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), err::CannotOpen);
    }
}

TEST_F(DbfSourceFileTest, MemoFileIsFoundWithoutRegardToLetterCase) {
    QB_REQUIRE_FIXTURES("dbase");
    // The memo copy differs from the table in the case of both name and extension. On a file
    // system that ignores case the plain name would be found anyway, so the search itself is
    // exercised only where case counts.
    copyOf("dbase/dbase_8b.dbt", {}, "PRODUCTS.DBT");
    const QString path = copyOf("dbase/dbase_8b.dbf", {}, "products.dbf");
    auto source = OpenExternalSource(ExternalFormat::DBase4, path);
    source->openTable("products");
    QStringList values;
    ASSERT_TRUE(source->nextRow(values));
    EXPECT_EQ(values[5], "First memo\r\n");
}

TEST_F(DbfSourceFileTest, MissingFilesCannotBeOpened) {
    QB_REQUIRE_FIXTURES("dbase");
    EXPECT_EQ(readEverything(ExternalFormat::DBase4, root() + "/nothing.dbf"), err::CannotOpen);
    // A table with memo columns whose memo file is gone.
    const QString path = copyOf("dbase/dbase_8b.dbf");
    // readEverything hands back the error number, or 0 when all was read. Only the table was
    // copied, so its memo file is absent from the folder.
    EXPECT_EQ(readEverything(ExternalFormat::DBase4, path), err::CannotOpen);
}

// Damaged copies of every sample: each must give a clear EngineError (or,
// where the damage hits only data, read), never a crash, a hang or a read
// out of bounds.
TEST_F(DbfSourceFileTest, TruncatedFilesAreNotValid) {
    QB_REQUIRE_FIXTURES("dbase");
    const char* samples[] = {"dbase/dbase_03.dbf", "dbase/dbase_83.dbf", "dbase/dbase_8b.dbf",
                             "foxpro/contacts.dbf", "foxpro/dbase_30.dbf"};
    for (const char* sample : samples) {
        const QByteArray whole = readBytes(fixturesDir() + "/" + sample);
        const int header = qFromLittleEndian<quint16>(whole.constData() + 8);
        // The cuts fall in turn at nothing, one byte, just short of the 32-byte fixed header,
        // inside the first column's entry, just short of the full header, inside the first row,
        // halfway and near the end. Two bytes go at the end because the last one may be just the
        // end-of-file mark. The casts give the list a single element type.
        for (const qsizetype keep :
             {qsizetype(0), qsizetype(1), qsizetype(31), qsizetype(40), qsizetype(header - 1),
              qsizetype(header + 5), whole.size() / 2, whole.size() - 2}) {
            const QString path = root() + "/cut.dbf";
            writeBytes(path, whole.left(keep));
            // No memo file lies beside cut.dbf, so for tables with memo columns the cut must be
            // noticed before the memo file is looked for; otherwise the result would be
            // err::CannotOpen.
            EXPECT_EQ(readEverything(ExternalFormat::DBase4, path), err::UnrecognizedFormat)
                << sample << " cut to " << keep;
        }
    }
}

TEST_F(DbfSourceFileTest, DamagedHeadersAreNotValid) {
    QB_REQUIRE_FIXTURES("dbase");
    // Offsets from 32 on belong to the first column's entry: type at 11, width at 16. One more
    // byte of row length, or three more of width, breaks the rule that the widths plus the
    // deletion mark make up the row length. 0x7F in byte 7, the top byte of the count, claims over
    // two billion rows.
    const std::pair<const char*, std::function<void(QByteArray&)>> damages[] = {
        {"version byte", [](QByteArray& b) { b[0] = 'N'; }},
        {"header length", [](QByteArray& b) { b[8] = char(0xFF), b[9] = char(0xFF); }},
        {"record length", [](QByteArray& b) { b[10] = char(b[10] + 1); }},
        {"record count", [](QByteArray& b) { b[7] = char(0x7F); }},
        {"column type", [](QByteArray& b) { b[32 + 11] = char(0x01); }},
        {"column width", [](QByteArray& b) { b[32 + 16] = char(b[32 + 16] + 3); }},
        {"column list end",
         [](QByteArray& b) {
             // The length is read before the loop changes anything. Overwriting each 0x0D from the
             // first column entry to the header's end leaves the column list without its end mark.
             const int header = qFromLittleEndian<quint16>(b.constData() + 8);
             for (int i = 32; i < header; ++i)
                 if (b[i] == '\x0D')
                     b[i] = 'X';
         }},
        {"deletion mark",
         [](QByteArray& b) { b[qFromLittleEndian<quint16>(b.constData() + 8)] = char(0x07); }},
    };
    for (const auto& [what, damage] : damages) {
        const QString path = copyOf("dbase/dbase_03.dbf", damage);
        EXPECT_EQ(readEverything(ExternalFormat::DBase3, path), err::UnrecognizedFormat) << what;
    }
    // A text file named .dbf.
    const QString text = root() + "/letter.dbf";
    writeBytes(text, "Dear Sir,\r\nplease find enclosed our new price list.\r\n");
    EXPECT_EQ(readEverything(ExternalFormat::DBase4, text), err::UnrecognizedFormat);
}

TEST_F(DbfSourceFileTest, DamagedMemoPointersAreNotValid) {
    QB_REQUIRE_FIXTURES("foxpro");
    // contacts.dbf: NOTES of the first row points at block 8 of a 960-byte file.
    const std::pair<const char*, std::function<void(QByteArray&)>> fptDamages[] = {
        {"block size 0", [](QByteArray& m) { m[6] = 0, m[7] = 0; }},
        {"length past the end", [](QByteArray& m) { m[8 * 64 + 4] = char(0x7F); }},
        {"file cut in the block", [](QByteArray& m) { m.truncate(8 * 64 + 4); }},
        {"file cut before the block", [](QByteArray& m) { m.truncate(8 * 64); }},
        {"file cut in its header", [](QByteArray& m) { m.truncate(100); }},
    };
    for (const auto& [what, damage] : fptDamages) {
        // Only the memo file is damaged; the table is copied unchanged next to it. Blocks are 64
        // bytes, so block 8 starts at byte 512: four bytes of type, then the length with its high
        // byte first. 0x7F at byte 516 therefore makes the length huge, and a cut at 516 keeps the
        // type but loses the length.
        copyOf("foxpro/contacts.FPT", damage);
        const QString path = copyOf("foxpro/contacts.dbf");
        EXPECT_EQ(readEverything(ExternalFormat::FoxPro25, path), err::UnrecognizedFormat) << what;
    }
    // dBASE memo pointers: past the end, inside the header, not a number.
    const std::pair<const char*, QByteArray> pointers[] = {{"past the end", "    999999"},
                                                           {"block zero", "         0"},
                                                           {"not a number", "   12x4  "}};
    for (const auto& [what, pointer] : pointers) {
        // The memo file stays whole here, so an error can come only from the pointer in the table.
        copyOf("dbase/dbase_83.dbt");
        const QString path = copyOf("dbase/dbase_83.dbf", [&](QByteArray& b) {
            // The widths before DESC add up to 95 + 50 + 100 + 508 + 26 = 779 bytes after the
            // mark. Its pointer is ten characters wide, and padding to ten keeps the columns
            // behind it in place.
            const int header = qFromLittleEndian<quint16>(b.constData() + 8);
            // DESC is the 12th column: after the mark, 5 x N19, C50, C100, 2 x C254, 2 x N13.
            b.replace(header + 1 + 5 * 19 + 50 + 100 + 2 * 254 + 2 * 13, 10,
                      pointer.leftJustified(10, ' '));
        });
        const int result = readEverything(ExternalFormat::DBase3, path);
        // The one pointer that is no damage: it reads without error. The view compares the
        // characters, where == on two char pointers would compare addresses.
        if (QByteArrayView(what) == "block zero")
            EXPECT_EQ(result, 0) << "block 0 means no memo";
        else
            EXPECT_EQ(result, err::UnrecognizedFormat) << what;
    }
}

} // namespace
} // namespace qb::test
