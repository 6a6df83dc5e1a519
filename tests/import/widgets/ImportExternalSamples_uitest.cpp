// Real files of every external format through the whole import path: the
// "Import Data" dialog, the external import window and the records they give;
// damaged copies of them, which are refused before anything is written; and
// an import that fills the disk.
#include "data/RecordTestFixture.h"
#include "import/ReaderTestSupport.h"
#include "import/widgets/ImportDialog.h"
#include "import/widgets/ImportExternalDialog.h"
#include "support/ModalDriver.h"
#include "support/SmallDisk.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qb::test {
namespace {

// Targets of the mapping combos, in the window's order.
enum Target { FirstName = 1, Surname = 2, Address1 = 5, Comments = 17 };

struct SampleCase {
    const char* file;   // under the sample folder
    const char* format; // as the format list names it
    const char* table;  // chosen in the table list (Access) or implied by the file name
    int rows;
    std::vector<std::pair<int, const char*>> mapping; // target -> column of the table
    // A stored column and a text one of its values must contain.
    std::vector<std::pair<const char*, const char*>> holds;
    // Records whose values held line breaks or other control characters
    // outside the comments, mended and counted in the final message.
    int mended = 0;
};

void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.file;
}

bool samplesPresent() {
    const QString dir = fixturesDir();
    if (dir.isEmpty())
        return false;
    for (const char* sub : {"/mdb", "/dbase", "/foxpro", "/paradox"})
        if (!QFile::exists(dir + QLatin1String(sub)))
            return false;
    return true;
}

class ImportExternalSamplesTest : public RecordTest {
protected:
    static QLineEdit* text1(QWidget& d) { return d.findChild<QLineEdit*>("Text1"); }
    static QComboBox* combo1(QWidget& d) { return d.findChild<QComboBox*>("Combo1"); }
    static void click(QWidget& d, const char* name) {
        QTest::mouseClick(d.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Every value of `column`, by record number.
    QStringList values(const QString& column) {
        auto rs =
            state.db->OpenRecordset("SELECT " + column + " FROM Records ORDER BY Record_Number");
        QStringList out;
        for (; !rs->isEOF(); rs->MoveNext())
            out << rs->text(column);
        return out;
    }
    // Names the file and format in the "Import Data" dialog and presses "&Ok".
    void importThroughDialog(ImportDialog& d, const QString& path, const QString& format) {
        d.openSource = &OpenExternalSource;
        d.show();
        text1(d)->setText(path);
        combo1(d)->setCurrentText(format);
        ASSERT_EQ(combo1(d)->currentText(), format);
        click(d, "Command2");
    }
};

class ImportExternalSampleTest : public ImportExternalSamplesTest,
                                 public ::testing::WithParamInterface<SampleCase> {};

TEST_P(ImportExternalSampleTest, ImportsEveryRowWithItsTextAndMemo) {
    if (!samplesPresent())
        GTEST_SKIP() << "sample files not found (../shared/fixtures/{mdb,dbase,foxpro,paradox}); "
                        "set QUILLBOX_FIXTURES";
    const SampleCase& c = GetParam();
    bool windowShown = false;
    whenModal("Import_External", [&](QWidget* w) {
        windowShown = true;
        auto* external = qobject_cast<ImportExternalDialog*>(w);
        if (QByteArray(c.format) == "Microsoft Access")
            combo1(*external)->setCurrentText(c.table);
        else
            EXPECT_EQ(text1(*external)->text(), c.table);
        for (const auto& [target, column] : c.mapping) {
            QComboBox* combo = external->mappingCombo(target);
            const int index = combo->findText(column);
            if (index < 0) {
                ADD_FAILURE() << column << " is not offered";
                external->reject();
                return;
            }
            combo->setCurrentIndex(index);
        }
        click(*external, "Command1");
    });
    ImportDialog d(*ops, dialogs);
    importThroughDialog(d, fixturesDir() + "/" + c.file, c.format);

    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(d.isVisible());
    const QString mended =
        c.mended ? QString("\n%1 Records Had Control Characters, Which Were Removed").arg(c.mended)
                 : QString();
    EXPECT_EQ(prompter.texts(),
              QStringList{QString::number(c.rows) + " Records Imported OK" + mended});
    EXPECT_EQ(rowCount(), c.rows);
    EXPECT_EQ(header("Record_Count"), c.rows);
    EXPECT_EQ(state.header.Record_Count, c.rows);
    EXPECT_FALSE(state.db->inTransaction());
    for (const auto& [column, text] : c.holds) {
        const QString wanted = QString::fromUtf8(text);
        const QStringList stored = values(column);
        EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                                [&](const QString& v) { return v.contains(wanted); }))
            << column << " holds no \"" << text << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ImportExternalSampleTest,
    ::testing::Values(
        // Jet 4 with compressed Unicode text: Finnish and Cyrillic.
        SampleCase{"mdb/testUnicodeCompV2003.mdb",
                   "Microsoft Access",
                   "Table",
                   8,
                   {{Surname, "Unicode"}, {Comments, "Unicode"}},
                   {{"Surname", "Мир"}, {"Comments", "ääkkösiä"}},
                   2},
        // dBASE III+ with its .dbt memo, code page byte 0: Windows-1252 text;
        // apostrophes are dropped as from every imported value.
        SampleCase{"dbase/dbase_83.dbf",
                   "dBASE III",
                   "dbase_83",
                   67,
                   {{Surname, "NAME"}, {Comments, "DESC"}},
                   {{"Surname", "Assorted Petits Fours"},
                    {"Comments", "Gift wrap you dont have to do…Petits fours"}}},
        // dBASE IV with the block size in the .dbt header.
        SampleCase{"dbase/dbase_8b.dbf",
                   "dBASE IV",
                   "dbase_8b",
                   10,
                   {{Surname, "CHARACTER"}, {Comments, "MEMO"}},
                   {{"Comments", "First memo"}}},
        // FoxPro table with its .FPT memo and a two-line address.
        SampleCase{"foxpro/contacts.dbf",
                   "FoxPro version 2.5",
                   "contacts",
                   5,
                   {{FirstName, "FIRST_NAME"},
                    {Surname, "LAST_NAME"},
                    {Address1, "ADDRESS"},
                    {Comments, "NOTES"}},
                   {{"Surname", "Leverling"},
                    {"Address_Line_1", "507 - 20th Ave. E."},
                    {"Address_Line_2", "Apt. 2A"},
                    {"Comments", "Janet has a B.S. degree in Chemistry from State University"}}},
        // Paradox 7 with memos kept in the record and in sub-blocks of the .MB.
        SampleCase{"paradox/CUSTOMER.DB",
                   "Paradox",
                   "CUSTOMER",
                   20,
                   {{FirstName, "FirstName"}, {Surname, "LastName"}, {Comments, "Comments"}},
                   {{"Surname", "Justice"},
                    {"Comments", "Small comment (less 100 symbols)"},
                    {"Comments", "\tThe length of the leader may be zero"}}}));

struct DamagedCase {
    const char* format = nullptr;
    const char* name = nullptr; // of the damaged file
    const char* sample =
        nullptr; // copied, cut to `keep` bytes (-1: whole) and one byte overwritten
    qsizetype keep = -1;
    qsizetype at = -1; // where `byte` is written over the copy (-1: nowhere)
    char byte = 0;
    const char* text = nullptr; // without a sample: the file holds this text
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportDamagedFileTest : public ImportExternalSamplesTest,
                              public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(ImportDamagedFileTest, IsNotAValidDatabaseAndNothingIsWritten) {
    if (!samplesPresent())
        GTEST_SKIP() << "sample files not found (../shared/fixtures/{mdb,dbase,foxpro,paradox}); "
                        "set QUILLBOX_FIXTURES";
    const DamagedCase& c = GetParam();
    const QString path = root() + "/" + c.name;
    if (c.sample) {
        QByteArray bytes = readBytes(fixturesDir() + "/" + c.sample);
        ASSERT_GT(bytes.size(), std::max(c.keep, c.at));
        if (c.keep >= 0)
            bytes.truncate(c.keep);
        if (c.at >= 0)
            bytes[c.at] = c.byte;
        writeBytes(path, bytes);
    } else {
        writeBytes(path, QByteArray(c.text).repeated(100));
    }
    addRecord("Existing", "Eve");
    prompter.messages.clear();
    const QStringList before = values("Record_Number || ' ' || Surname");
    const int countBefore = header("Record_Count");

    // The external window must not open; should it, it is closed and the test fails.
    QTimer guard;
    guard.setInterval(10);
    QObject::connect(&guard, &QTimer::timeout, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == "Import_External") {
            ADD_FAILURE() << "the damaged file was opened for import";
            qobject_cast<QDialog*>(w)->reject();
        }
    });
    guard.start();
    ImportDialog d(*ops, dialogs);
    importThroughDialog(d, path, c.format);
    guard.stop();

    EXPECT_EQ(prompter.texts(),
              QStringList{path + " is not a valid " + QString::fromUtf8(c.format) + " Database"});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(values("Record_Number || ' ' || Surname"), before);
    EXPECT_EQ(header("Record_Count"), countBefore);
    EXPECT_FALSE(state.db->inTransaction());
}

const char* const kText = "Name,Address\r\nSmith,1 High St\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ImportDamagedFileTest,
    ::testing::Values(
        DamagedCase{.format = "Microsoft Access",
                    .name = "cut.mdb",
                    .sample = "mdb/testV1997.mdb",
                    .keep = 59492},
        DamagedCase{.format = "Microsoft Access", .name = "text.mdb", .text = kText},
        DamagedCase{.format = "dBASE III",
                    .name = "cut.dbf",
                    .sample = "dbase/dbase_83.dbf",
                    .keep = 27000},
        // The type of the first column overwritten.
        DamagedCase{.format = "dBASE IV",
                    .name = "type.dbf",
                    .sample = "dbase/dbase_8b.dbf",
                    .at = 32 + 11,
                    .byte = 'X'},
        DamagedCase{.format = "dBASE IV", .name = "text.dbf", .text = kText},
        DamagedCase{.format = "FoxPro version 2.5",
                    .name = "cut.dbf",
                    .sample = "foxpro/contacts.dbf",
                    .keep = 100},
        DamagedCase{.format = "FoxPro version 2.0", .name = "text.dbf", .text = kText},
        DamagedCase{
            .format = "Paradox", .name = "CUT.DB", .sample = "paradox/CUSTOMER.DB", .keep = 5120},
        // The file type byte of the header overwritten.
        DamagedCase{.format = "Paradox",
                    .name = "TYPE.DB",
                    .sample = "paradox/CONTACTS.DB",
                    .at = 4,
                    .byte = 5},
        DamagedCase{.format = "Paradox", .name = "TEXT.DB", .text = kText}));

// A memo file cut after its header: the table opens, the import stops at the
// first memo that lies beyond the cut, names the file and the cause, and as
// the rows before it were fewer than a batch, nothing is kept.
struct CutMemoCase {
    const char* format;
    const char* table; // sample copied whole
    const char* memo;  // sample copied and cut to `keep` bytes
    qsizetype keep;
    const char* memoColumn;
    const char* otherColumn; // a text column of every row
    int rows;
};

void PrintTo(const CutMemoCase& c, std::ostream* os) {
    *os << c.memo;
}

class ImportCutMemoFileTest : public ImportExternalSamplesTest,
                              public ::testing::WithParamInterface<CutMemoCase> {};

TEST_P(ImportCutMemoFileTest, StopsNamingTheMemoFileAndKeepsNothing) {
    if (!samplesPresent())
        GTEST_SKIP() << "sample files not found (../shared/fixtures/{mdb,dbase,foxpro,paradox}); "
                        "set QUILLBOX_FIXTURES";
    const CutMemoCase& c = GetParam();
    const QString path = root() + "/" + QString(c.table).section('/', -1);
    const QString memoName = QString(c.memo).section('/', -1);
    writeBytes(path, readBytes(fixturesDir() + "/" + c.table));
    const QByteArray memo = readBytes(fixturesDir() + "/" + c.memo);
    ASSERT_GT(memo.size(), c.keep);
    writeBytes(root() + "/" + memoName, memo.left(c.keep));
    addRecord("Existing", "Eve");
    prompter.messages.clear();

    whenModal("Import_External", [&c](QWidget* w) {
        auto* external = qobject_cast<ImportExternalDialog*>(w);
        external->mappingCombo(Comments)->setCurrentText(c.memoColumn);
        click(*external, "Command1");
    });
    ImportDialog d(*ops, dialogs);
    importThroughDialog(d, path, c.format);

    const QStringList texts = prompter.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].startsWith("The Import From " + path + " Stopped:\n"))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(memoName)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith("\n0 Records Imported OK")) << texts[0].toStdString();
    EXPECT_EQ(values("Surname"), QStringList{"Existing"});
    EXPECT_EQ(header("Record_Count"), 1);
    EXPECT_FALSE(state.db->inTransaction());
}

// The same damaged memo file, and one cut inside its header, with no memo
// column mapped: every row comes in with its other columns, and the final
// message names the memo file that could not be read.
TEST_P(ImportCutMemoFileTest, ImportsTheOtherColumnsWhenNoMemoIsMapped) {
    if (!samplesPresent())
        GTEST_SKIP() << "sample files not found (../shared/fixtures/{mdb,dbase,foxpro,paradox}); "
                        "set QUILLBOX_FIXTURES";
    const CutMemoCase& c = GetParam();
    const QString path = root() + "/" + QString(c.table).section('/', -1);
    const QString memoName = QString(c.memo).section('/', -1);
    writeBytes(path, readBytes(fixturesDir() + "/" + c.table));
    const QByteArray memo = readBytes(fixturesDir() + "/" + c.memo);
    for (const qsizetype keep : {c.keep, qsizetype(10)}) {
        writeBytes(root() + "/" + memoName, memo.left(keep));
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        whenModal("Import_External", [&c](QWidget* w) {
            auto* external = qobject_cast<ImportExternalDialog*>(w);
            external->mappingCombo(Surname)->setCurrentText(c.otherColumn);
            click(*external, "Command1");
        });
        ImportDialog d(*ops, dialogs);
        importThroughDialog(d, path, c.format);

        const QStringList texts = prompter.texts();
        ASSERT_EQ(texts.size(), 1) << keep << ": " << texts.join('|').toStdString();
        const QString count = QString::number(c.rows) + " Records Imported OK";
        if (keep == c.keep) {
            EXPECT_EQ(texts[0], count);
        } else {
            EXPECT_TRUE(texts[0].startsWith(
                count + "\nThe Memos Could Not Be Read And Were Not Imported: "))
                << texts[0].toStdString();
            EXPECT_TRUE(texts[0].contains(memoName)) << texts[0].toStdString();
        }
        EXPECT_EQ(rowCount(), c.rows) << keep;
        const QStringList surnames = values("Surname");
        EXPECT_FALSE(surnames.join(QString()).isEmpty()) << keep;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportCutMemoFileTest,
    ::testing::Values(CutMemoCase{"dBASE IV", "dbase/dbase_8b.dbf", "dbase/dbase_8b.dbt", 1024,
                                  "MEMO", "CHARACTER", 10},
                      CutMemoCase{"FoxPro version 2.5", "foxpro/contacts.dbf",
                                  "foxpro/contacts.FPT", 600, "NOTES", "LAST_NAME", 5},
                      CutMemoCase{"Paradox", "paradox/CUSTOMER.DB", "paradox/CUSTOMER.MB", 8192,
                                  "Comments", "LastName", 20}));

// A dBASE III table of `rows` rows of two text columns, SURNAME (30) and
// NOTE (254), as another program writes it.
QByteArray dbaseTable(int rows) {
    const struct {
        const char* name;
        int width;
    } columns[] = {{"SURNAME", 30}, {"NOTE", 254}};
    const int headerLength = 32 + 32 * 2 + 1;
    const int recordLength = 1 + 30 + 254;
    QByteArray bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[1] = char(124);
    bytes[2] = 5;
    bytes[3] = 17;
    qToLittleEndian<quint32>(quint32(rows), bytes.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), bytes.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), bytes.data() + 10);
    bytes[29] = 0x03; // Windows 1252
    for (const auto& c : columns) {
        QByteArray field(32, '\0');
        field.replace(0, qsizetype(qstrlen(c.name)), c.name);
        field[11] = 'C';
        field[16] = char(c.width);
        bytes += field;
    }
    bytes += '\x0D';
    for (int r = 0; r < rows; ++r) {
        bytes += ' ';
        bytes += ("Row" + QByteArray::number(r)).leftJustified(30, ' ');
        bytes += QByteArray("Note of row " + QByteArray::number(r) + " ").leftJustified(254, 'n');
    }
    bytes += '\x1A';
    return bytes;
}

// The database on a small disk of its own: an import that fills it stops
// with the disk-full message, keeps the batches committed before and leaves
// no transaction open, and the program saves again once there is room.
class ImportOnAFullDiskTest : public ImportExternalSamplesTest {
protected:
    void SetUp() override {
        disk_.emplace(dbFolder(), 512 * 1024);
        QB_REQUIRE_SMALL_DISK(*disk_);
        ImportExternalSamplesTest::SetUp();
    }
    void TearDown() override {
        ImportExternalSamplesTest::TearDown();
        disk_.reset();
    }
    std::optional<SmallDisk> disk_;
};

TEST_F(ImportOnAFullDiskTest, StopsWithTheMessageAndKeepsTheCommittedBatches) {
    const int rows = 5000; // some 1.5 MB of text for a disk of 512 KB
    const QString path = root() + "/many.dbf";
    writeBytes(path, dbaseTable(rows));
    // Room kept aside on the small disk, given back after the import.
    const QString reserve = dbFolder() + "reserve";
    writeBytes(reserve, QByteArray(64 * 1024, 'r'));
    whenModal("Import_External", [](QWidget* w) {
        auto* external = qobject_cast<ImportExternalDialog*>(w);
        external->mappingCombo(Surname)->setCurrentText("SURNAME");
        external->mappingCombo(Comments)->setCurrentText("NOTE");
        click(*external, "Command1");
    });
    ImportDialog d(*ops, dialogs);
    importThroughDialog(d, path, "dBASE III");

    EXPECT_FALSE(d.isVisible());
    const int kept = rowCount();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, rows);
    EXPECT_EQ(kept % 100, 0) << "only whole batches are kept";
    EXPECT_EQ(prompter.texts(),
              QStringList{"The Import From " + path +
                          " Stopped:\nThere Is Insufficient Disk Space\nTo Perform This "
                          "Operation\n" +
                          QString::number(kept) + " Records Imported OK"});
    EXPECT_EQ(header("Record_Count"), kept);
    EXPECT_EQ(state.header.Record_Count, kept);
    EXPECT_FALSE(state.db->inTransaction());
    const QStringList surnames = values("Surname");
    EXPECT_EQ(surnames.first(), "Row0");
    EXPECT_EQ(surnames.last(), "Row" + QString::number(kept - 1));

    // With room again the program goes on: the next record is saved after the kept ones.
    ASSERT_TRUE(QFile::remove(reserve));
    prompter.messages.clear();
    EXPECT_EQ(addRecord("After"), kept + 1);
    EXPECT_EQ(prompter.texts(), QStringList{});
}

} // namespace
} // namespace qb::test
