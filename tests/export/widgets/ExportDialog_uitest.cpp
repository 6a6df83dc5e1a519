/*
 * Tests the export dialog through its own widgets, found by object name, and checks the lists,
 * messages and files that result. Tests of the widgets alone build the dialog and work it
 * directly. Tests of a whole export go through the menu: SetUp connects the window's request to
 * ExportDialog::run, whenModal registers what to do in the dialog, and only then does trigger open
 * it. What the script sees is copied to locals and checked once trigger has returned.
 */
#include "export/widgets/ExportDialog.h"

#include "support/ModalDriver.h"
#include "ui/main/MainWindowFixture.h"
#include "widgets/LayoutListEditor.h"
#include "widgets/ProgressStrip.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace qb::test {
namespace {

// A wrong name is logged here and yields null; EXPECT is used because gtest's ASSERT macros need a
// function that returns void. Nested children are searched too.
template <typename T> T* childOf(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList itemsOf(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Adds to whatever is selected already. A caption that matches no item or several ends this helper
// only: the calling test goes on with the failure recorded.
void select(QListWidget* list, const QStringList& captions) {
    for (const QString& c : captions) {
        const auto found = list->findItems(c, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << qPrintable(c);
        found.first()->setSelected(true);
    }
}

class ExportDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this the
        // window could be used before it exists.
        if (HasFatalFailure())
            return;
        QObject::connect(window.get(), &MainWindow::exportRequested,
                         [this] { ExportDialog::run(ops(), dialogs, window.get()); });
        window->updateMenuStates();
    }
};

TEST_F(ExportDialogTest, FieldListByCountryWithTheExtraFieldsInUse) {
    ExportDialog dialog(ops(), dialogs);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Export"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Data"));
    EXPECT_EQ(itemsOf(childOf<QListWidget>(&dialog, "List1")),
              (QStringList{"Title", "First Name", "Surname", "Initials", "Fullname",
                           "Address Line 1", "Address Line 2", "Address Line 3", "City", "State",
                           "Zipcode", "Country", "Telephone", "Fax", "Mobile Telephone",
                           "Company Name", "Company Telephone", "Birthday", "Account"}));
    EXPECT_TRUE(childOf<QRadioButton>(&dialog, "Option2")->isChecked());
    // text() keeps the ampersand, so the access keys are checked along with the words.
    EXPECT_EQ(childOf<QRadioButton>(&dialog, "Option2")->text(), QStringLiteral("Text &Delimited"));
    EXPECT_EQ(childOf<QRadioButton>(&dialog, "Option1")->text(), QStringLiteral("&Fixed Length"));
    EXPECT_EQ(childOf<QPushButton>(&dialog, "Command6")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(childOf<QPushButton>(&dialog, "Command5")->text(), QStringLiteral("&Cancel"));
}

TEST_F(ExportDialogTest, EveryButtonHasItsOwnAccessKey) {
    ExportDialog dialog(ops(), dialogs);
    dialog.show();
    QApplication::setActiveWindow(&dialog); // the fixture's main window has it
    // Qt matches access keys against the active window, so the presses below would find no button
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QStringList keys;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        EXPECT_FALSE(key.isEmpty()) << b->objectName().toStdString();
        EXPECT_FALSE(keys.contains(key.toString())) << b->text().toStdString();
        keys << key.toString();
    }
    // One entry is added for each button, even after a failed check, so this counts the buttons.
    EXPECT_EQ(keys.size(), 10);
    // The keys work: add two fields, remove one, choose a format, clear. A
    // button's access key presses it as a click that shows, so a moment later.
    auto* list1 = childOf<QListWidget>(&dialog, "List1");
    auto* list2 = childOf<QListWidget>(&dialog, "List2");
    auto press = [&](Qt::Key key, const std::function<bool()>& done) {
        QTest::keyClick(&dialog, key, Qt::AltModifier);
        return QTest::qWaitFor(done, 2000);
    };
    select(list1, {"Surname", "Fax"});
    EXPECT_TRUE(press(Qt::Key_A, [&] { return list2->count() == 2; }));
    EXPECT_EQ(itemsOf(list2), (QStringList{"Field 01 - Surname", "Field 02 - Fax"}));
    list2->setCurrentRow(0);
    EXPECT_TRUE(press(Qt::Key_R, [&] { return list2->count() == 1; }));
    // The number is the place in the layout: Fax was 02 and becomes 01 when Surname goes.
    EXPECT_EQ(itemsOf(list2), QStringList{"Field 01 - Fax"});
    auto* fixedLength = childOf<QRadioButton>(&dialog, "Option1");
    EXPECT_TRUE(press(Qt::Key_F, [&] { return fixedLength->isChecked(); }));
    EXPECT_TRUE(press(Qt::Key_L, [&] { return list2->count() == 0; }));
}

TEST_F(ExportDialogTest, LayoutButtonsAddOnceRemoveAndRenumber) {
    ExportDialog dialog(ops(), dialogs);
    auto* list1 = childOf<QListWidget>(&dialog, "List1");
    auto* list2 = childOf<QListWidget>(&dialog, "List2");
    // Surname is named before Title here, yet the layout below starts with Title: fields are added
    // in the order of List1, not of selection.
    select(list1, {"Surname", "Title", "Fax"});
    childOf<QPushButton>(&dialog, "Command2")->click();
    // Adding clears the selection, so the next select() leaves Surname alone selected.
    EXPECT_TRUE(list1->selectedItems().isEmpty());
    select(list1, {"Surname"});
    // Surname is in the layout already, so this second add must change nothing: still three
    // entries.
    childOf<QPushButton>(&dialog, "Command2")->click();
    EXPECT_EQ(itemsOf(list2),
              (QStringList{"Field 01 - Title", "Field 02 - Surname", "Field 03 - Fax"}));
    list2->item(1)->setSelected(true);
    childOf<QPushButton>(&dialog, "Command3")->click();
    EXPECT_EQ(itemsOf(list2), (QStringList{"Field 01 - Title", "Field 02 - Fax"}));
    childOf<QPushButton>(&dialog, "Command4")->click();
    EXPECT_EQ(list2->count(), 0);
}

TEST_F(ExportDialogTest, OkWritesTheFileShowsTheCountAndTheSameRecord) {
    const int smith = addRecord(QStringLiteral("Smith"), QStringLiteral("John"));
    addRecord(QStringLiteral("Adams"));
    show(smith);
    const QString path = root() + QStringLiteral("/clients.dat");
    bool closed = false;
    QString typed;
    whenModal(QStringLiteral("Export"), [&](QWidget* d) {
        select(childOf<QListWidget>(d, "List1"), {"Title", "Surname"});
        childOf<QPushButton>(d, "Command2")->click();
        childOf<QRadioButton>(d, "Option1")->click();
        childOf<QLineEdit>(d, "Text1")->setText(path);
        childOf<QPushButton>(d, "Command6")->click();
        typed = childOf<QLineEdit>(d, "Text1")->text();
        closed = !d->isVisible();
    });
    trigger("filemenu_3");
    EXPECT_TRUE(closed);
    EXPECT_EQ(typed, path); // the path keeps its letter case
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Title takes 10 bytes and Surname 30, blank-filled, with nothing between fields or records: 2
    // x 40 = 80 bytes. Adams comes first although Smith was added first.
    EXPECT_EQ(f.readAll(), QByteArray(10, ' ') + QByteArray("Adams").leftJustified(30) +
                               QByteArray(10, ' ') + QByteArray("Smith").leftJustified(30));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("2 Records Written To clients.dat")});
    EXPECT_EQ(window->card().Label22().toInt(), smith);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Smith"));
}

// vCard and CSV with headings write whole records: no layout is asked for.
TEST_F(ExportDialogTest, VCardAndCsvChoicesWriteWholeRecordsWithoutALayout) {
    addRecord(QStringLiteral("Müller"), QStringLiteral("Jürgen"));
    // start holds just the head of each file: enough to show the vCard's CR LF line ends, the byte
    // order mark before the CSV headings and UTF-8 umlauts.
    const struct {
        const char* option;
        const char* file;
        QByteArray start;
    } cases[] = {
        {"Option3", "/people.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jürgen Müller\r\n"},
        {"Option4", "/people.csv", "\xEF\xBB\xBFTitle,First Name,Surname,Initials,"},
    };
    for (const auto& c : cases) {
        // The messages pile up over the cases; without this the second comparison would find two
        // texts.
        prompter.messages.clear();
        const QString path = root() + QLatin1String(c.file);
        bool layoutDisabled = false;
        whenModal(QStringLiteral("Export"), [&](QWidget* d) {
            childOf<QRadioButton>(d, c.option)->click();
            layoutDisabled = !childOf<QListWidget>(d, "List1")->isEnabled();
            childOf<QLineEdit>(d, "Text1")->setText(path);
            childOf<QPushButton>(d, "Command6")->click();
        });
        trigger("filemenu_3");
        EXPECT_TRUE(layoutDisabled) << c.option;
        // mid(1) drops the slash: /people.vcf is reported as people.vcf.
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("1 Records Written To ") +
                                                QString::fromLatin1(c.file).mid(1)});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_TRUE(f.readAll().startsWith(c.start)) << c.file;
    }
}

TEST_F(ExportDialogTest, EmptyLayoutKeepsTheDialogOpenWithTheFieldListFocused) {
    addRecord(QStringLiteral("Smith"));
    bool stillOpen = false;
    // Kept for comparing addresses only: the widgets may be gone once trigger returns.
    QWidget* focus = nullptr;
    QWidget* list1 = nullptr;
    whenModal(QStringLiteral("Export"), [&](QWidget* d) {
        list1 = childOf<QListWidget>(d, "List1");
        childOf<QLineEdit>(d, "Text1")->setText(root() + QStringLiteral("/out.txt"));
        childOf<QPushButton>(d, "Command6")->click();
        stillOpen = d->isVisible();
        focus = d->focusWidget();
        // The refused OK leaves the dialog running, so it must be cancelled for trigger to return.
        childOf<QPushButton>(d, "Command5")->click();
    });
    trigger("filemenu_3");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focus, list1);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("No Fields Have Been Specified For Output")});
}

TEST_F(ExportDialogTest, NoRecordShownRefusesBeforeTheDialog) {
    // No record was added and no script is registered: the refusal has to arrive as a message,
    // with no dialog to answer.
    trigger("filemenu_3");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("There Are No Records To Export")});
}

} // namespace
} // namespace qb::test
