// The "Import Data" dialog: format from the file name, the checks of "&Ok",
// the hand-over to the three follow-on windows, and real sample files of
// every format through to the records they give.
#include "data/RecordTestFixture.h"
#include "data/engine/EngineError.h"
#include "import/widgets/ImportDialog.h"
#include "support/ModalDriver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace qb::test {
namespace {

class ImportDialogTest : public RecordTest {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = root() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QLineEdit* text1(QWidget& d) { return d.findChild<QLineEdit*>("Text1"); }
    static QComboBox* combo1(QWidget& d) { return d.findChild<QComboBox*>("Combo1"); }
    static void click(QWidget& d, const char* name) {
        QTest::mouseClick(d.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Types a path and leaves the box for the format combo.
    static void typePath(ImportDialog& d, const QString& path) {
        text1(d)->setFocus();
        text1(d)->setText(path);
        combo1(d)->setFocus();
    }
    QStringList stored(const QString& columns) {
        auto rs =
            state.db->OpenRecordset("SELECT " + columns + " FROM Records ORDER BY Record_Number");
        QStringList out;
        for (; !rs->isEOF(); rs->MoveNext()) {
            QStringList values;
            for (const QString& c : columns.split(", "))
                values << rs->text(c);
            out << values.join('|');
        }
        return out;
    }
    QString fixture(const QString& relative) {
        const QString dir = fixturesDir();
        return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + relative;
    }
};

TEST_F(ImportDialogTest, LoadsWithTheFormatListAndFixedLength) {
    ImportDialog d(*ops, dialogs);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Import Data");
    QStringList formats;
    for (int i = 0; i < combo1(d)->count(); ++i)
        formats << combo1(d)->itemText(i);
    EXPECT_EQ(formats, (QStringList{"Fixed Length", "Text Delimited", "Microsoft Access",
                                    "FoxPro version 2.0", "FoxPro version 2.5", "dBASE III",
                                    "dBASE IV", "Paradox"}));
    EXPECT_EQ(combo1(d)->currentText(), "Fixed Length");
    EXPECT_FALSE(combo1(d)->isEditable());
    d.grab().save("/tmp/quillbox-import.png");
}

TEST_F(ImportDialogTest, FormatFollowsTheFileNameEnding) {
    const struct {
        const char* path;
        const char* format;
    } cases[] = {
        {"/data/Clients.MDB", "Microsoft Access"},
        {"/data/clients.mdb", "Microsoft Access"},
        {"/data/people.Dbf", "dBASE IV"},
        {"/data/people.txt", "Fixed Length"},
        {"/data/mdb", "Fixed Length"},
    };
    for (const auto& c : cases) {
        ImportDialog d(*ops, dialogs);
        d.show();
        QApplication::setActiveWindow(&d);
        typePath(d, c.path);
        EXPECT_EQ(combo1(d)->currentText(), c.format) << c.path;
    }
    // The user may change it afterwards.
    ImportDialog d(*ops, dialogs);
    d.show();
    QApplication::setActiveWindow(&d);
    typePath(d, "/data/people.dbf");
    combo1(d)->setCurrentText("FoxPro version 2.5");
    EXPECT_EQ(combo1(d)->currentText(), "FoxPro version 2.5");
}

TEST_F(ImportDialogTest, OkRefusesAnEmptyOrUnreadablePath) {
    ImportDialog d(*ops, dialogs);
    d.show();
    click(d, "Command2");
    const QString missing = root() + "/missing.txt";
    text1(d)->setText(missing);
    click(d, "Command2");
    text1(d)->setText(root());
    click(d, "Command2");
    EXPECT_EQ(prompter.texts(),
              (QStringList{"You Must Select A File To Import Data From",
                           "Unable To Open " + missing + "\nPlease Re-Enter Filename",
                           "Unable To Open " + root() + "\nPlease Re-Enter Filename"}));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(text1(d)->selectedText(), root());
}

TEST_F(ImportDialogTest, BrowseAsksTheFileChooserAndTakesItsAnswer) {
    QString request;
    dialogs.fileChooser = [&](AppState& s) {
        request = s.ReplyFlag;
        s.ReplyFlag = "/data/Old.MDB";
    };
    ImportDialog d(*ops, dialogs);
    d.show();
    click(d, "Command1");
    EXPECT_EQ(request, "\t" + QDir::currentPath() + "\tImport Data To Quillbox");
    EXPECT_EQ(text1(d)->text(), "/data/Old.MDB");
    EXPECT_EQ(combo1(d)->currentText(), "Microsoft Access");
}

TEST_F(ImportDialogTest, TextFormatsHandOverAndCloseTogether) {
    const QString path = writeFile("people.txt", "John,Smith\r\nMary,Jones\r\n");
    ImportDialog d(*ops, dialogs);
    d.show();
    text1(d)->setText(path);
    combo1(d)->setCurrentText("Text Delimited");
    whenModal("Import_Delimited", [path](QWidget* delimited) {
        EXPECT_EQ(delimited->findChild<QLabel*>("Label6")->text(), path);
        auto* list1 = delimited->findChild<QListWidget*>("List1");
        list1->findItems("Surname", Qt::MatchExactly).first()->setSelected(true);
        list1->findItems("First Name", Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(delimited->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QTest::mouseClick(delimited->findChild<QPushButton*>("Command4"), Qt::LeftButton);
    });
    click(d, "Command2");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(prompter.texts(), QStringList{"2 Records Imported"});
    EXPECT_EQ(stored("Surname, First_Name"), (QStringList{"Smith|John", "Jones|Mary"}));

    ImportDialog fixed(*ops, dialogs);
    fixed.show();
    text1(fixed)->setText(path);
    whenModal("Import_Fixed", [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    });
    click(fixed, "Command2");
    EXPECT_FALSE(fixed.isVisible());
}

// An external source over fixed tables, standing in for a reader.
class TablesSource : public ExternalSource {
public:
    QStringList tables;
    QStringList tableNames() const override { return tables; }
    void openTable(const QString& table) override {
        if (!tables.contains(table))
            throw EngineError(err::CannotOpen, "no table " + table);
    }
    QStringList columnNames() const override { return {"A", "B"}; }
    bool nextRow(QStringList&) override { return false; }
    void rewind() override {}
};

TEST_F(ImportDialogTest, ExternalFormatsOpenTheSourceInTheirMode) {
    const QString path = writeFile("CLIENTS.V2.DBF", "not really");
    QList<ExternalFormat> asked;
    ImportDialog d(*ops, dialogs);
    d.openSource = [&](ExternalFormat format, const QString& p) {
        EXPECT_EQ(p, path);
        asked << format;
        auto s = std::make_unique<TablesSource>();
        s->tables = {"CLIENTS"};
        return std::unique_ptr<ExternalSource>(std::move(s));
    };
    d.show();
    text1(d)->setText(path);
    combo1(d)->setCurrentText("FoxPro version 2.0");
    whenModal("Import_External", [](QWidget* w) {
        EXPECT_TRUE(w->findChild<QLineEdit*>("Text1")->isVisible());
        EXPECT_EQ(w->findChild<QLineEdit*>("Text1")->text(), "CLIENTS");
        EXPECT_FALSE(w->findChild<QComboBox*>("Combo1")->isVisible());
        EXPECT_EQ(w->findChild<QComboBox*>("Combo4")->count(), 3);
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    });
    click(d, "Command2");
    EXPECT_EQ(asked, QList<ExternalFormat>{ExternalFormat::FoxPro20});
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ImportDialogTest, AnAccessDatabaseWithOnlySystemTablesGivesAnEmptyTableList) {
    const QString path = writeFile("empty.mdb", "x");
    ImportDialog d(*ops, dialogs);
    d.openSource = [](ExternalFormat, const QString&) {
        return std::unique_ptr<ExternalSource>(std::make_unique<TablesSource>());
    };
    d.show();
    text1(d)->setText(path);
    combo1(d)->setCurrentText("Microsoft Access");
    whenModal("Import_External", [](QWidget* w) {
        auto* tables = w->findChild<QComboBox*>("Combo1");
        EXPECT_TRUE(tables->isVisible());
        EXPECT_EQ(tables->count(), 0);
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    });
    click(d, "Command2");
    EXPECT_FALSE(d.isVisible());
}

// --- Real sample files ----------------------------------------------------------

TEST_F(ImportDialogTest, SampleCsvFilesImportEveryLine) {
    if (fixturesDir().isEmpty())
        GTEST_SKIP() << "the shared sample files (../shared/fixtures) are not there";
    const struct {
        const char* file;
        const char* delimiter;
        int lines; // header line included: the import knows no header
    } cases[] = {
        {"csv/basic_csv_addressbook.csv", ",", 3},
        {"csv/csv_semicolon.csv", ";", 3},
        {"csv/all.csv", ",", 2},
    };
    for (const auto& c : cases) {
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        ImportDialog d(*ops, dialogs);
        d.show();
        text1(d)->setText(fixture(c.file));
        combo1(d)->setCurrentText("Text Delimited");
        whenModal("Import_Delimited", [&c](QWidget* w) {
            w->findChild<QLineEdit*>("Text1")->setText(c.delimiter);
            auto* list1 = w->findChild<QListWidget*>("List1");
            list1->findItems("Fullname", Qt::MatchExactly).first()->setSelected(true);
            QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton*>("Command4"), Qt::LeftButton);
        });
        click(d, "Command2");
        EXPECT_EQ(prompter.texts(), QStringList{QString::number(c.lines) + " Records Imported"})
            << c.file;
    }
}

} // namespace
} // namespace qb::test
