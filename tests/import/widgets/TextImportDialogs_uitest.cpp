// The delimited and fixed-length import windows, driven as a user would.
#include "data/RecordTestFixture.h"
#include "import/TextFieldCutting.h"
#include "import/widgets/FieldLenDialog.h"
#include "import/widgets/ImportCsvDialog.h"
#include "import/widgets/ImportDelimitedDialog.h"
#include "import/widgets/ImportFixedDialog.h"
#include "support/ModalDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace qb::test {
namespace {

// Widgets are found by object name, so these tests depend on names such as List1 and Command4
// staying as they are. Outcomes are read back from list texts, the messages the prompter recorded
// and the Records table.
class TextImportDialogTest : public RecordTest {
protected:
    // The path is the same on each call, so a second call replaces the first file. The local QFile
    // closes on return, which puts the bytes on disk before a window reads them.
    QString writeFile(const QByteArray& bytes) {
        const QString path = root() + "/contacts.txt";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A missing widget and one of another type both give null, and the name is printed with the
    // failure.
    template <typename T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void click(QWidget& w, const char* name) {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }
    static QStringList items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Selects the targets with these captions in List1 and presses "Add ->".
    static void addTargets(QWidget& d, const QStringList& captions) {
        auto* list1 = child<QListWidget>(d, "List1");
        for (const QString& caption : captions) {
            // ASSERT needs a function returning void, and a failure leaves this helper alone, not
            // the calling test. The exact match keeps a caption from finding a longer one that
            // contains it.
            const auto found = list1->findItems(caption, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << caption.toStdString();
            found.first()->setSelected(true);
        }
        click(d, "Command1");
    }
    // Gives one string per record in record number order, for example "Smith|John" for "Surname,
    // First_Name". The same text serves as the SQL column list and, once split, as the field
    // names, so the separator must be a comma followed by one space.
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
};

// The CSV window shows the file's headings and the proposed layout, which the
// user may change before the import.
TEST_F(TextImportDialogTest, CsvProposedLayoutCanBeChangedBeforeTheImport) {
    // One record spread over two lines: the quoted surname holds the delimiter and the quoted
    // notes hold a line break. Splitting at line ends would give two records instead of the one
    // expected below.
    const QString path = writeFile("Given Name,Family Name,E-mail 1 - Value,Notes\r\n"
                                   "Ann,\"O'Hara, Jr\",ann@example.com,\"two\r\nlines\"\r\n");
    ImportCsvDialog d(*ops, path);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Import From Comma Separated Values With Headings");
    EXPECT_EQ(items(child<QListWidget>(d, "List3")),
              (QStringList{"01 Given Name", "02 Family Name", "03 E-mail 1 - Value", "04 Notes"}));
    auto* list2 = child<QListWidget>(d, "List2");
    // Known headings are matched to targets under other names, Family Name to Surname and Notes to
    // Comments. A heading without a match starts as discarded, and its row names the column whose
    // data is lost.
    EXPECT_EQ(items(list2),
              (QStringList{"Field 01 - First Name", "Field 02 - Surname",
                           "Field 03 - {Discard Field}   (E-mail 1 - Value: Data Discarded)",
                           "Field 04 - Comments"}));
    // The user keeps the names, sends the e-mail address to the comments and
    // drops the notes.
    list2->setCurrentRow(3);
    click(d, "Command2");
    list2->setCurrentRow(2);
    click(d, "Command2");
    // Each press appends after the rows already there. Position 3, the e-mail column, therefore
    // gets Comments, and position 4, the notes, is discarded.
    addTargets(d, {"Comments"});
    addTargets(d, {"{Discard Field}"});
    EXPECT_EQ(items(list2),
              (QStringList{"Field 01 - First Name", "Field 02 - Surname", "Field 03 - Comments",
                           "Field 04 - {Discard Field}   (Notes: Data Discarded)"}));
    click(d, "Command4");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(prompter.texts(), QStringList{"1 Records Imported"});
    EXPECT_EQ(stored("First_Name, Surname, Comments"),
              QStringList{"Ann|O'Hara, Jr|ann@example.com"});
}

TEST_F(TextImportDialogTest, DelimitedLayoutAddRemoveAndRenumber) {
    // The file need not exist here: the path is merely shown, and no import is started.
    ImportDelimitedDialog d(*ops, "/nowhere/x.txt");
    d.show();
    EXPECT_EQ(d.windowTitle(), "Import From Text Delimited File");
    EXPECT_EQ(child<QLabel>(d, "Label6")->text(), "/nowhere/x.txt");
    EXPECT_EQ(child<QLineEdit>(d, "Text1")->text(), ",");
    EXPECT_EQ(child<QLineEdit>(d, "Text2")->text(), "\"");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    auto* list2 = child<QListWidget>(d, "List2");

    addTargets(d, {"Surname", "{Discard Field}"});
    // Surname is already in the layout, so this press adds nothing, while the discard target may
    // recur. The three presses therefore give Surname, discard, then Suburb and discard, four rows
    // in all.
    addTargets(d, {"Surname"});
    addTargets(d, {"{Discard Field}", "Suburb"});
    // Selected targets are added in list order.
    EXPECT_EQ(items(list2), (QStringList{"Field 01 - Surname", "Field 02 - {Discard Field}",
                                         "Field 03 - Suburb", "Field 04 - {Discard Field}"}));
    // A press must clear the selection, or the next press would add the earlier targets again.
    EXPECT_TRUE(child<QListWidget>(d, "List1")->selectedItems().isEmpty());

    // Index 1 is the first of two discard rows. Just that one goes, and the rows below move up, so
    // Suburb changes from Field 03 to Field 02.
    list2->setCurrentRow(1);
    click(d, "Command2");
    EXPECT_EQ(items(list2), (QStringList{"Field 01 - Surname", "Field 02 - Suburb",
                                         "Field 03 - {Discard Field}"}));
    d.grab().save("/tmp/quillbox-import-delimited.png");
    click(d, "Command3");
    EXPECT_EQ(list2->count(), 0);
}

TEST_F(TextImportDialogTest, DelimitedImportThroughTheDialog) {
    // The country has to be set before the window is built, since the captions offered depend on
    // it: City and Zipcode here.
    state.settingsStore.setInMemory([](Settings& s) { s.Country = "USA"; });
    // The blank line between the records must not count as a record. The fourth column is empty in
    // one record and "x" in the other, and the layout discards it in both.
    const QString path = writeFile("Smith,John,\"12 High St\",,Springfield\r\n\r\n"
                                   "O'Brien,Pat,\"1 Elm Rd\",x,Shelbyville\r\n");
    ImportDelimitedDialog d(*ops, path);
    d.show();
    const QStringList targets = items(child<QListWidget>(d, "List1"));
    EXPECT_TRUE(targets.contains("City"));
    EXPECT_TRUE(targets.contains("Zipcode"));
    EXPECT_EQ(targets.last(), "{Discard Field}");
    // One press per target keeps the columns in the order of the file. A joint press would add
    // them in the order of the list.
    addTargets(d, {"Surname"});
    addTargets(d, {"First Name"});
    addTargets(d, {"Address Line 1"});
    addTargets(d, {"{Discard Field}"});
    addTargets(d, {"City"});
    click(d, "Command4");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(prompter.texts(), QStringList{"2 Records Imported"});
    EXPECT_EQ(child<QLabel>(d, "Label4")->text(), "2");
    // The City target fills the Suburb column, so the country changes the caption and not the
    // storage. The apostrophe of O'Brien is dropped by this import, whereas the CSV import above
    // keeps the one in O'Hara.
    EXPECT_EQ(
        stored("Surname, First_Name, Address_Line_1, Suburb"),
        (QStringList{"Smith|John|12 High St|Springfield", "OBrien|Pat|1 Elm Rd|Shelbyville"}));
    // The main window's copy of the count follows.
    EXPECT_EQ(state.header.Record_Count, 2);
}

// A UTF-8 file with one line of Windows-1252 keeps its UTF-8 names whole;
// the final message says how many lines were read the other way.
TEST_F(TextImportDialogTest, DelimitedImportDecidesTheEncodingLineByLine) {
    // In the second line the byte E7 is followed by a plain letter, which is not valid UTF-8, so
    // that whole line is read as Windows-1252. In the literals, a hex escape must be followed by a
    // character that is no hex digit, or the compiler would take it into the escape.
    const QString path = writeFile("M\xC3\xBCller,Spa\xC3\x9Flund\r\n"
                                   "Fran\xE7ois,Ren\xE9\r\n"
                                   "\xE6\x9D\xB1\xE4\xBA\xAC,Tokyo\r\n");
    ImportDelimitedDialog d(*ops, path);
    d.show();
    addTargets(d, {"Surname"});
    addTargets(d, {"First Name"});
    click(d, "Command4");
    // The message counts lines, not bytes: the second line has two such bytes and counts once.
    EXPECT_EQ(prompter.texts(), QStringList{"3 Records Imported\n1 Lines Had Bytes That Were Not "
                                            "UTF-8 And Were Read As Windows-1252"});
    EXPECT_EQ(stored("Surname, First_Name"),
              (QStringList{QString::fromUtf8("Müller|Spaßlund"), QString::fromUtf8("François|René"),
                           QString::fromUtf8("東京|Tokyo")}));
}

TEST_F(TextImportDialogTest, FieldLenRefusesEmptyAndZeroAndTakesTheTextAsTyped) {
    // An empty message means that the entry is accepted. "12ab" is handed back whole and not cut
    // to 12, while zero, a negative number and plain letters are refused.
    const struct {
        const char* typed;
        const char* message;
        const char* reply;
    } cases[] = {
        {"", "A Number Must Be Entered", ""},
        {"0", "Enter A Numeric Value Only", ""},
        {"abc", "Enter A Numeric Value Only", ""},
        {"-3", "Enter A Numeric Value Only", ""},
        {"12ab", "", "12ab"},
        {"7", "", "7"},
    };
    for (const auto& c : cases) {
        // Without this, an accepted entry would still show the refusal of the case before it as
        // the last message.
        prompter.messages.clear();
        // ReplyFlag carries data both ways: the caption goes in, and the typed length comes out.
        // The constructor takes the caption and empties the flag, so a refused entry leaves it
        // empty.
        state.ReplyFlag = "Surname";
        FieldLenDialog d(state);
        EXPECT_EQ(state.ReplyFlag, "");
        EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Enter Length Of Surname Field");
        d.show();
        child<QLineEdit>(d, "Text1")->setText(c.typed);
        click(d, "Command2");
        EXPECT_EQ(prompter.lastText(), c.message) << c.typed;
        EXPECT_EQ(state.ReplyFlag, c.reply) << c.typed;
        EXPECT_EQ(d.isVisible(), QString(c.reply).isEmpty()) << c.typed;
        // A refused text is wiped so that the user can type afresh.
        if (QString(c.message) == "Enter A Numeric Value Only") {
            EXPECT_EQ(child<QLineEdit>(d, "Text1")->text(), "");
        }
    }
    // The discard caption changes the question from a field's length to a number of characters to
    // skip.
    state.ReplyFlag = "{Discard}";
    FieldLenDialog skip(state);
    EXPECT_EQ(child<QLabel>(skip, "Label1")->text(), "Enter The Number Of Characters To Skip");
    EXPECT_EQ(child<QLineEdit>(skip, "Text1")->maxLength(), 4);
}

TEST_F(TextImportDialogTest, FixedLayoutChecksAndImport) {
    // Each line has a surname padded to 15 characters, a first name padded to 10 and the two line
    // end characters, 27 in all.
    const QString path = writeFile("SMITH          JOHN      \r\nJONES          MARY      \r\n");
    ImportFixedDialog d(*ops, path);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Import From Fixed Length File");
    auto* list1 = child<QListWidget>(d, "List1");
    // The answer to the length window is arranged before pickField, which opens that window and
    // waits for it. An empty width arranges no answer, for picks that should be refused before a
    // length is asked.
    auto pick = [&](const QString& caption, const QString& width) {
        if (!width.isEmpty())
            whenModal("Field_Len", [width](QWidget* fieldLen) {
                fieldLen->findChild<QLineEdit*>("Text1")->setText(width);
                QTest::mouseClick(fieldLen->findChild<QPushButton*>("Command2"), Qt::LeftButton);
            });
        d.pickField(list1->row(list1->findItems(caption, Qt::MatchExactly).first()));
    };
    pick("Surname", "15");
    pick("First Name", "10");
    pick("{Discard}", "2");
    prompter.messages.clear();
    // Here the discard entry can be taken once only, unlike in the delimited window.
    pick("Surname", "");
    pick("{Discard}", "");
    EXPECT_EQ(prompter.texts(),
              (QStringList{"This Has Already Been Selected", "This Has Already Been Selected"}));
    EXPECT_EQ(d.layoutEntries(),
              (QStringList{"1\tSurname\t15", "2\tFirst Name\t10", "3\t{Discard}\t2"}));
    d.grab().save("/tmp/quillbox-import-fixed.png");

    prompter.messages.clear();
    auto* length = child<QLineEdit>(d, "Text1");
    // Three presses meet the three checks in turn: no length, a length that is not a number, and
    // 26 against a field sum of 15 + 10 + 2 = 27.
    click(d, "Command1");
    length->setText("abc");
    click(d, "Command1");
    EXPECT_EQ(length->text(), "");
    length->setText("26");
    click(d, "Command1");
    EXPECT_EQ(prompter.texts(),
              (QStringList{"A Record Length Must Be Entered", "The Record Length Must Be Numeric",
                           "Field Lengths Must Equal Record Lengths"}));
    EXPECT_TRUE(d.isVisible());

    prompter.messages.clear();
    // The record length includes the line end, which the two discarded characters cover.
    length->setText("27");
    click(d, "Command1");
    EXPECT_EQ(prompter.texts(), QStringList{"2 Records Imported"});
    // The padding is trimmed from the names, and Initials is filled from the first name although
    // the layout has no such field.
    EXPECT_EQ(stored("Surname, First_Name, Initials"),
              (QStringList{"SMITH|JOHN|J", "JONES|MARY|M"}));
    EXPECT_FALSE(d.isVisible());
}

// The layout list shows position, caption and width as three columns: for
// every caption the list offers, a clear gap parts the caption from its
// width ("Suburb" and "12" never run together as "Suburb12").
TEST_F(TextImportDialogTest, FixedLayoutListKeepsCaptionAndWidthApart) {
    ImportFixedDialog d(*ops, "x");
    d.show();
    auto* list2 = child<QListWidget>(d, "List2");
    const QStringList captions = items(child<QListWidget>(d, "List1"));
    const int gapPixels = 8;
    for (const QString& caption : captions) {
        // The entry goes straight into the list instead of through pickField, so each caption is
        // drawn alone with the same position and width.
        list2->clear();
        list2->addItem(FixedLayoutEntry(1, caption, "12"));
        // The layout is forced so that the item's rectangle is valid when it is read below.
        list2->doItemsLayout();
        QCoreApplication::processEvents();
        const QImage image = list2->viewport()->grab().toImage();
        const QRect row = list2->visualItemRect(list2->item(0));
        // Sampled near the right edge, where the row is expected to be blank; a pixel that differs
        // from it counts as ink.
        const QRgb background = image.pixel(row.right() - 1, row.center().y());
        // Inked columns of the row, and the gaps between them.
        QList<int> gaps;
        // Minus one means no ink yet, so the left margin is not taken for a gap. Ink at 10 and
        // next at 20 leaves 9 blank columns and counts; ink at 10 and 18 leaves 7, which passes as
        // letter spacing.
        int lastInk = -1;
        for (int x = row.left(); x < row.right(); ++x) {
            bool ink = false;
            for (int y = row.top(); y <= row.bottom() && !ink; ++y)
                ink = image.pixel(x, y) != background;
            if (!ink)
                continue;
            if (lastInk >= 0 && x - lastInk - 1 >= gapPixels)
                gaps << x - lastInk - 1;
            lastInk = x;
        }
        // Between the position and the caption, and between the caption and
        // the width.
        EXPECT_EQ(gaps.size(), 2) << caption.toStdString();
    }
}

TEST_F(TextImportDialogTest, FixedListFollowsTheCountry) {
    // Settings and header are changed before the window is built, because its constructor fills
    // the list; the window is never shown here.
    state.settingsStore.setInMemory([](Settings& s) { s.Country = "USA"; });
    state.header.XF[2] = "Member No";
    ImportFixedDialog d(*ops, "x");
    const QStringList targets = items(child<QListWidget>(d, "List1"));
    // In this window the United States setting changes the postcode caption but leaves Suburb,
    // where the delimited window offers City. A field the user has named comes just before the
    // discard entry.
    EXPECT_EQ(targets.mid(8, 3), (QStringList{"Suburb", "State", "Zipcode"}));
    EXPECT_EQ(targets.mid(targets.size() - 2), (QStringList{"Member No", "{Discard}"}));
}

} // namespace
} // namespace qb::test
