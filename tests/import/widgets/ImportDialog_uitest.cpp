// The "Import Data" dialog: format from the file name, the checks of "&Ok",
// the hand-over to the three follow-on windows, and real sample files of
// every format through to the records they give.
#include "data/RecordTestFixture.h"
#include "engine/EngineError.h"
#include "import/widgets/ImportDialog.h"
#include "support/ModalDriver.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace qb::test {
namespace {

// Works the dialogs through their object names, which are used again from window to window:
// Command2 is "&Ok" in the import dialog but closes a follow-on window, where Command4 runs the
// import. The fixture's prompter collects the messages, and the records are read back from the
// database.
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
        // Focus moves only within an active window, so a test shows and activates the dialog
        // before it calls this. Tests that set the text directly do not go through this change of
        // focus.
        text1(d)->setFocus();
        text1(d)->setText(path);
        combo1(d)->setFocus();
    }
    // The column list serves both as SQL and, split at ", ", as the names to read back, so the
    // names must be parted by exactly a comma and one space. Each record becomes one line joined
    // by "|", in the order of the record numbers.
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
    // Gives an empty text when the samples are absent; the tests that use it check fixturesDir()
    // first and skip.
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
    EXPECT_EQ(formats,
              (QStringList{"Fixed Length", "Text Delimited", "Microsoft Access",
                           "FoxPro version 2.0", "FoxPro version 2.5", "dBASE III", "dBASE IV",
                           "Paradox", "vCard (*.vcf)", "Comma Separated Values with Headings"}));
    EXPECT_EQ(combo1(d)->currentText(), "Fixed Length");
    // In a combo that is not editable, setCurrentText picks the item with that exact text and does
    // nothing when there is none. The format names used in the tests below must therefore match
    // this list.
    EXPECT_FALSE(combo1(d)->isEditable());
    // The result of saving the picture is not checked, so a folder that cannot be written does not
    // fail the test.
    d.grab().save("/tmp/quillbox-import.png");
}

TEST_F(ImportDialogTest, FormatFollowsTheFileNameEnding) {
    // Case does not matter in the ending, and "/data/mdb" has no dot, so it has no ending at all.
    // A ".dbf" file could be one of several formats in the list; the dialog proposes dBASE IV and
    // leaves the rest to the user.
    const struct {
        const char* path;
        const char* format;
    } cases[] = {
        {"/data/Clients.MDB", "Microsoft Access"}, {"/data/clients.mdb", "Microsoft Access"},
        {"/data/people.Dbf", "dBASE IV"},          {"/data/phone.VCF", "vCard (*.vcf)"},
        {"/data/people.txt", "Fixed Length"},      {"/data/mdb", "Fixed Length"},
    };
    for (const auto& c : cases) {
        // A new dialog for each path starts again at "Fixed Length", so the two rows that expect
        // it cannot pass or fail on what an earlier path left behind.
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
    // A folder exists but cannot be read as a file, so it must be refused in the same words as a
    // missing path.
    text1(d)->setText(root());
    click(d, "Command2");
    EXPECT_EQ(prompter.texts(),
              (QStringList{"You Must Select A File To Import Data From",
                           "Unable To Open " + missing + "\nPlease Re-Enter Filename",
                           "Unable To Open " + root() + "\nPlease Re-Enter Filename"}));
    // The dialog stays open with the refused path selected, so that typing replaces it.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(text1(d)->selectedText(), root());
}

// A file whose first line is 20 MB of "A," is no file of headings: the
// dialog refuses it at once, without a window listing ten million headings.
TEST_F(ImportDialogTest, AHugeHeadingRowIsRefusedBeforeTheWindow) {
    // 10,000,000 times two bytes with no line end is one row of 20 MB, far over both limits in the
    // message, 1000 columns and 65536 bytes.
    const QString path = writeFile("huge.csv", QByteArray("A,").repeated(10 * 1000 * 1000));
    // Had the window been shown, it would be noted and closed from its own
    // event loop.
    bool windowShown = false;
    // A modal window holds up the click until it is closed, so nothing after the click could close
    // it. The timer is started before and keeps running inside the window's event loop, which
    // turns a failure into a failed check and not into a hang.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&windowShown] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == "Import_Csv") {
            windowShown = true;
            w->close();
        }
    });
    watch.start();
    ImportDialog d(*ops, dialogs);
    d.show();
    text1(d)->setText(path);
    combo1(d)->setCurrentText("Comma Separated Values with Headings");
    // The clock starts after the file is written and the dialog is filled in, so it measures the
    // click alone.
    QElapsedTimer timer;
    timer.start();
    click(d, "Command2");
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(windowShown);
    EXPECT_EQ(prompter.texts(),
              QStringList{"The First Row Of " + path +
                          " Is Too Long For A Row Of Headings\nIt May Hold At Most 1000 Columns "
                          "And 65536 Bytes"});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(text1(d)->selectedText(), path);
}

TEST_F(ImportDialogTest, BrowseAsksTheFileChooserAndTakesItsAnswer) {
    QString request;
    // Stands in for the file window: it notes what was asked and answers at once with a path.
    dialogs.fileChooser = [&](const FileChoiceRequest& r) {
        request = requestLine(r);
        return QStringLiteral("/data/Old.MDB");
    };
    ImportDialog d(*ops, dialogs);
    d.show();
    click(d, "Command1");
    EXPECT_EQ(request, "\t" + QDir::currentPath() + "\tImport Data To Quillbox");
    EXPECT_EQ(text1(d)->text(), "/data/Old.MDB");
    // The path came from the chooser and not through a change of focus, so the format must follow
    // the file name on this way too.
    EXPECT_EQ(combo1(d)->currentText(), "Microsoft Access");
}

TEST_F(ImportDialogTest, TextFormatsHandOverAndCloseTogether) {
    const QString path = writeFile("people.txt", "John,Smith\r\nMary,Jones\r\n");
    ImportDialog d(*ops, dialogs);
    d.show();
    text1(d)->setText(path);
    combo1(d)->setCurrentText("Text Delimited");
    // The steps for the follow-on window are set up before the click, because that window opens
    // and closes while the click is still running.
    whenModal("Import_Delimited", [path](QWidget* delimited) {
        EXPECT_EQ(delimited->findChild<QLabel*>("Label6")->text(), path);
        auto* list1 = delimited->findChild<QListWidget*>("List1");
        // "Surname" is selected first, yet the first column, "John", must land in First_Name. The
        // fields therefore enter the layout in another order than they were selected in.
        list1->findItems("Surname", Qt::MatchExactly).first()->setSelected(true);
        list1->findItems("First Name", Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(delimited->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QTest::mouseClick(delimited->findChild<QPushButton*>("Command4"), Qt::LeftButton);
    });
    click(d, "Command2");
    EXPECT_FALSE(d.isVisible());
    // Unlike the format with headings, this one takes every line as data, so both lines count.
    EXPECT_EQ(prompter.texts(), QStringList{"2 Records Imported"});
    EXPECT_EQ(stored("Surname, First_Name"), (QStringList{"Smith|John", "Jones|Mary"}));

    // No format is chosen here: a dialog that has just opened stands at "Fixed Length". Closing
    // the follow-on window closes the import dialog with it, as a finished import does.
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
    // Filled by the test before the source is handed over. Left empty, it makes openTable throw
    // for every name.
    QStringList tables;
    QStringList tableNames() const override { return tables; }
    void openTable(const QString& table) override {
        if (!tables.contains(table))
            throw EngineError(err::CannotOpen, "no table " + table);
    }
    QStringList columnNames() const override { return {"A", "B"}; }
    // There are no rows, so the source serves only to open the follow-on window and cannot give a
    // record.
    bool nextRow(QStringList&) override { return false; }
    void rewind() override {}
};

TEST_F(ImportDialogTest, ExternalFormatsOpenTheSourceInTheirMode) {
    // The content does not matter because openSource is replaced below. The name has two dots, and
    // the window has to show "CLIENTS", not "CLIENTS.V2".
    const QString path = writeFile("CLIENTS.V2.DBF", "not really");
    QList<ExternalFormat> asked;
    ImportDialog d(*ops, dialogs);
    d.openSource = [&](ExternalFormat format, const QString& p) {
        EXPECT_EQ(p, path);
        asked << format;
        // The source is held by its own type first so that its tables can be set, then passed on
        // as the base type, which hands ownership to the dialog.
        auto s = std::make_unique<TablesSource>();
        s->tables = {"CLIENTS"};
        return std::unique_ptr<ExternalSource>(std::move(s));
    };
    d.show();
    text1(d)->setText(path);
    combo1(d)->setCurrentText("FoxPro version 2.0");
    whenModal("Import_External", [](QWidget* w) {
        // For FoxPro the table stands in a text box and the table list is hidden; for Access, in
        // the next test, the list is what is shown.
        EXPECT_TRUE(w->findChild<QLineEdit*>("Text1")->isVisible());
        EXPECT_EQ(w->findChild<QLineEdit*>("Text1")->text(), "CLIENTS");
        EXPECT_FALSE(w->findChild<QComboBox*>("Combo1")->isVisible());
        EXPECT_EQ(w->findChild<QComboBox*>("Combo4")->count(), 3);
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    });
    click(d, "Command2");
    // One entry means that the source was opened once. The format is the one chosen in the combo,
    // not dBASE IV, which the ".DBF" ending alone would propose.
    EXPECT_EQ(asked, QList<ExternalFormat>{ExternalFormat::FoxPro20});
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ImportDialogTest, AnAccessDatabaseWithOnlySystemTablesGivesAnEmptyTableList) {
    const QString path = writeFile("empty.mdb", "x");
    ImportDialog d(*ops, dialogs);
    // A source without tables stands for a database whose tables are all system tables. The window
    // must open even so, with nothing in its list.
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
    // The same files give one record fewer in the test with headings: csv_semicolon.csv counts 3
    // here and 2 there, all.csv 2 here and 1 there.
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
        // The table and the message list are shared by all rounds, so both are emptied first;
        // otherwise a count or a text of the file before would mix in.
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        ImportDialog d(*ops, dialogs);
        d.show();
        text1(d)->setText(fixture(c.file));
        combo1(d)->setCurrentText("Text Delimited");
        // The case can be captured by reference because the window is opened and closed within the
        // click below, while the case still exists.
        whenModal("Import_Delimited", [&c](QWidget* w) {
            w->findChild<QLineEdit*>("Text1")->setText(c.delimiter);
            auto* list1 = w->findChild<QListWidget*>("List1");
            // One field in the layout is enough, since only the number of records is checked.
            list1->findItems("Fullname", Qt::MatchExactly).first()->setSelected(true);
            QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton*>("Command4"), Qt::LeftButton);
        });
        click(d, "Command2");
        EXPECT_EQ(prompter.texts(), QStringList{QString::number(c.lines) + " Records Imported"})
            << c.file;
    }
}

// Every card file of other programs comes in through the dialog: one record
// a card, names beyond ASCII intact, and a file with a card that cannot be
// read names it and imports the rest.
TEST_F(ImportDialogTest, SampleVCardFilesImportEveryCard) {
    if (fixturesDir().isEmpty())
        GTEST_SKIP() << "the shared sample files (../shared/fixtures) are not there";
    // A null problem means that the total is the only message. Otherwise the text is how the first
    // message must begin, cut off before the line number.
    const struct {
        const char* file;
        int records;
        const char* problem; // start of the message naming what was left out
    } cases[] = {
        {"eds_vcard_11.vcf", 1, nullptr},
        {"eds_vcard_13.vcf", 1, nullptr},
        {"ezvcard_John_Doe_ANDROID.vcf", 6, nullptr},
        {"ezvcard_John_Doe_BLACK_BERRY.vcf", 1, nullptr},
        {"ezvcard_John_Doe_EVOLUTION.vcf", 1, nullptr},
        {"ezvcard_John_Doe_MAC_ADDRESS_BOOK.vcf", 1, nullptr},
        {"ezvcard_John_Doe_MS_OUTLOOK.vcf", 1, nullptr},
        {"ezvcard_fullcontact.vcf", 1, nullptr},
        {"ezvcard_gmail-single2.vcf", 1, nullptr},
        {"ezvcard_issue114.vcf", 1, nullptr},
        {"ezvcard_outlook-2003.vcf", 1, nullptr},
        {"ezvcard_thunderbird-MoreFunctionsForAddressBook-extension.vcf", 1, nullptr},
        {"ical4j_4b62872a-849-0.vcf", 1, nullptr},
        {"kcontacts_testfullvcard.vcf", 1, nullptr},
        {"kcontacts_vcard10.vcf", 5, nullptr},
        {"kcontacts_vcard7.vcf", 1, nullptr},
        {"kcontacts_vcardwithitemasapplesupport.vcf", 1, nullptr},
        {"khard_photov4.vcf", 1, nullptr},
        {"khard_unparsable.vcf", 0,
         "These Cards Could Not Be Read And Were Left Out:\n"
         "khard_unparsable.vcf, line "},
        {"l0b0vcard_invalid_value_count_wp.vcf", 1, nullptr},
        {"radicale_broken-vcards.vcf", 2, nullptr},
        {"sabre_issue153.vcf", 1, nullptr},
        {"vcard4android_allfields-vcard3.vcf", 1, nullptr},
        {"vcard4android_strange-rev.vcf", 1, nullptr},
    };
    for (const auto& c : cases) {
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        ImportDialog d(*ops, dialogs);
        d.show();
        QApplication::setActiveWindow(&d);
        // The path goes in by way of the focus change, so the format is the dialog's own proposal
        // from ".vcf", checked before "&Ok".
        typePath(d, fixture(QStringLiteral("vcard/") + c.file));
        EXPECT_EQ(combo1(d)->currentText(), "vCard (*.vcf)") << c.file;
        click(d, "Command2");
        // The dialog closes even when no card could be read: khard_unparsable.vcf ends with "0
        // Records Imported" and not with a refusal.
        EXPECT_FALSE(d.isVisible()) << c.file;
        EXPECT_EQ(rowCount(), c.records) << c.file;
        const QStringList texts = prompter.texts();
        // Without a message, last() and first() below would read from an empty list.
        ASSERT_FALSE(texts.isEmpty()) << c.file;
        // An address line break in a box of one line is mended and counted.
        const QString mended = QByteArray(c.file) == "ezvcard_issue114.vcf"
                                   ? "\n1 Records Had Control Characters, Which Were Removed"
                                   : "";
        EXPECT_EQ(texts.last(), QString::number(c.records) + " Records Imported" + mended)
            << c.file;
        if (c.problem) {
            // The cards left out are named first and the total comes last, so a file with a
            // problem gives exactly two messages.
            ASSERT_EQ(texts.size(), 2) << c.file;
            EXPECT_TRUE(texts.first().startsWith(QString::fromUtf8(c.problem)))
                << texts.first().toStdString();
        } else {
            EXPECT_EQ(texts.size(), 1) << c.file << " " << texts.join('|').toStdString();
        }
        if (QByteArray(c.file) == "ezvcard_John_Doe_ANDROID.vcf") {
            EXPECT_TRUE(stored("Surname, Mobile_Telephone").contains("Ñ Ñ Ñ Ñ|123456789"));
        } else if (QByteArray(c.file) == "vcard4android_allfields-vcard3.vcf") {
            EXPECT_EQ(stored("Title, First_Name, Initials, Surname, Company_Name"),
                      QStringList{"DDDr.|Firstname|MM|Lastname|ABC, Inc."});
            const QString comments = stored("Comments").value(0);
            EXPECT_TRUE(comments.contains("Teststraße 22")) << comments.toStdString();
            EXPECT_TRUE(comments.contains("Mönchspfaffingen"));
        }
    }
}

// Files of Google Contacts, Outlook, Thunderbird and Roundcube come in with
// the proposed mapping as it stands, each value in its box.
TEST_F(ImportDialogTest, SampleCsvFilesWithHeadingsLandInTheirBoxes) {
    if (fixturesDir().isEmpty())
        GTEST_SKIP() << "the shared sample files (../shared/fixtures) are not there";
    // The records below list their values in this order, and stored() splits this text again, so a
    // column added here needs a value in each of them. Two bars side by side stand for an empty
    // field.
    const QString columns = "Title, First_Name, Surname, Company_Name, Address_Line_1, Suburb, "
                            "State, Postcode, Country, Telephone, Fax, Mobile_Telephone, "
                            "Company_Telephone, Comments";
    const struct {
        const char* file;
        QStringList records; // the columns above, joined by "|"
    } cases[] = {
        {"csv/gmail.csv",
         {"Prefix|Firstname|Lastname|company|home_street|home_city|home_state|home_zip|"
          "home_country|mainphone|homefax|mobile|workphone|note\"note"}},
        {"csv/gpcsolutions_outlook.csv",
         {"|Adam|Glacius|Acme Inc.|999 Super Way|Super|CA|94043||+1 555 3227 8545|"
          "+1 555 3227 8549|+1 555 3227 8544|+1 555 3227 8547|Has 2 kids",
          "|Daniel|Ireland|||||||||+1 555 3227 8543||", "|Duncan|Amey|||||||||+1 555 3227 8543||"}},
        {"csv/tb_plain.csv",
         {"|Firstname|Lastname|Organization|Priv address|City|region|xx-xxx|USA|phone home|fax|"
          "mobile|phone work|"}},
        {"csv/all.csv",
         {"Prefix|First Name|Last Name|Company|Home Street|Home City|Home State|Home Zip|"
          "Home Country|100|800|500|300|Notes"}},
        {"csv/csv_semicolon.csv", {"|John|Doe|||||||||||", "|Jane|Doe|||||||||||"}},
    };
    for (const auto& c : cases) {
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        ImportDialog d(*ops, dialogs);
        d.show();
        text1(d)->setText(fixture(c.file));
        combo1(d)->setCurrentText("Comma Separated Values with Headings");
        // Nothing is changed in the window: Command4 takes the proposed layout, so a heading that
        // was matched to the wrong field shows up in the records.
        whenModal("Import_Csv", [](QWidget* w) {
            QTest::mouseClick(w->findChild<QPushButton*>("Command4"), Qt::LeftButton);
        });
        click(d, "Command2");
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(prompter.texts(),
                  QStringList{QString::number(c.records.size()) + " Records Imported"})
            << c.file;
        // Both sides are joined to plain strings, so a failure prints the records as text and a
        // missing or extra record shows as well as a wrong value.
        EXPECT_EQ(stored(columns).join('\n').toStdString(), c.records.join('\n').toStdString())
            << c.file;
    }
}

TEST_F(ImportDialogTest, AVCardFileWithABrokenCardImportsTheOthersAndNamesTheLine) {
    const QString path =
        writeFile("mixed.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:O'Brien;Siobhán;;;\r\n"
                               "EMAIL:s@example.ie\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Broken;Bob\r\nno colon here\r\n"
                               "END:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Żółć;Ewa;;;\r\nEND:VCARD\r\n");
    ImportDialog d(*ops, dialogs);
    d.show();
    text1(d)->setText(path);
    combo1(d)->setCurrentText("vCard (*.vcf)");
    click(d, "Command2");
    EXPECT_EQ(
        prompter.texts(),
        (QStringList{"These Cards Could Not Be Read And Were Left Out:\n"
                     "mixed.vcf, line 9: a line of the card begun at line 6 is not a property",
                     "2 Records Imported"}));
    // The record has no box for an e-mail address in this set-up, so the address the reader hands
    // on under the caption "E-mail" ends in the comments with that caption. The apostrophe and the
    // Polish letters must reach the database unchanged.
    EXPECT_EQ(stored("Surname, First_Name, Comments"),
              (QStringList{"O'Brien|Siobhán|E-mail: s@example.ie", "Żółć|Ewa|"}));
    // The count kept in the header must agree with the records stored, so the broken card must not
    // be counted.
    EXPECT_EQ(header("Record_Count"), 2);
}

} // namespace
} // namespace qb::test
