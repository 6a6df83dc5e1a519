/*
 * Drives the mail merge dialog the way a user would, from the menu item to the written file. The
 * fixture connects the main window's request signal to MMergeDialog::run, and trigger() starts it.
 * The dialog is modal, so a test first hands its steps to whenModal, and trigger() returns once
 * those steps have closed the dialog. Results are copied into local variables inside the steps and
 * checked afterwards.
 */
#include "print/widgets/MMergeDialog.h"

#include "support/ModalDriver.h"
#include "ui/main/MainWindowFixture.h"
#include "widgets/ProgressStrip.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qb::test {
namespace {

// Finds a child widget by type and object name. It uses EXPECT because gtest's ASSERT macros work
// just in functions that return void.
template <typename T> T* childOf(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The file is opened without text mode, so the CR LF line ends can be compared as written. The
// marker tells a file that was not created from one that is empty.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class MMergeDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, not this one. Without this
        // check the code below could use a window that was never made.
        if (HasFatalFailure())
            return;
        state.settingsStore.setInMemory([](Settings& s) {
            s.NameFormat = QStringLiteral("1111");
            s.AddressFormat = QStringLiteral("1110");
            s.Country = QStringLiteral("UK");
        });
        QObject::connect(window.get(), &MainWindow::mailMergeRequested,
                         [this] { MMergeDialog::run(ops(), dialogs, window.get()); });
        window->updateMenuStates();
    }
    QString path() const { return root() + QStringLiteral("/Letters.txt"); }
};

TEST_F(MMergeDialogTest, ControlsAsTheUserSeesThem) {
    // The dialog is built directly and not through run(), so the test needs no records.
    MMergeDialog dialog(ops(), dialogs);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("MMerge"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create A Mailmerge File"));
    EXPECT_EQ(childOf<QRadioButton>(&dialog, "Option1")->text(),
              QStringLiteral("Word For Windows"));
    EXPECT_TRUE(childOf<QRadioButton>(&dialog, "Option1")->isChecked());
    EXPECT_EQ(childOf<QRadioButton>(&dialog, "Option2")->text(),
              QStringLiteral("Word Perfect/Comma Delimited"));
    EXPECT_EQ(childOf<QPushButton>(&dialog, "Command1")->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(childOf<QPushButton>(&dialog, "Command2")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(childOf<QPushButton>(&dialog, "Command3")->text(), QStringLiteral("&Browse..."));
    EXPECT_NE(childOf<ProgressStrip>(&dialog, "Picture1"), nullptr);
}

TEST_F(MMergeDialogTest, MenuItemWritesTheFileAndTheDialogCloses) {
    const int smith = addRecord(QStringLiteral("Smith"), QStringLiteral("John"));
    addRecord(QStringLiteral("Adams"));
    show(smith);
    // These are filled in while the dialog exists, because its widgets cannot be relied on after
    // trigger() returns.
    QString progressText;
    bool closed = false;
    whenModal(QStringLiteral("MMerge"), [&](QWidget* d) {
        childOf<QRadioButton>(d, "Option2")->click();
        auto* text1 = childOf<QLineEdit>(d, "Text1");
        text1->setText(path());
        QTest::keyClick(text1, Qt::Key_Return); // Enter acts as "&Ok"
        progressText = childOf<ProgressStrip>(d, "Picture1")->text();
        // The dialog is hidden by now but not yet destroyed, so it can still be asked.
        closed = !d->isVisible();
    });
    trigger("Specialmenu_0");
    EXPECT_TRUE(closed);
    EXPECT_EQ(progressText, QStringLiteral("100%"));
    // Records are written in surname order although Smith is the one shown. Each row has seven
    // fields, the name and six empty ones, and the empty ones keep their commas.
    EXPECT_EQ(bytesOf(path()), QByteArray("Adams,,,,,,\r\nJohn Smith,,,,,,\r\n"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("2 Records Written To Letters.txt")});
    // Writing the file goes through the records, so the card has to be back on Smith afterwards.
    EXPECT_EQ(window->card().Label22().toInt(), smith);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Smith"));
}

TEST_F(MMergeDialogTest, MissingNameKeepsTheDialogOpenWithThePathSelected) {
    addRecord(QStringLiteral("Smith"));
    bool stillOpen = false;
    QWidget* focus = nullptr;
    QLineEdit* text1 = nullptr;
    whenModal(QStringLiteral("MMerge"), [&](QWidget* d) {
        text1 = childOf<QLineEdit>(d, "Text1");
        // A path that ends in a slash names a folder and no file, which counts as a missing
        // filename.
        text1->setText(root() + QLatin1Char('/'));
        childOf<QPushButton>(d, "Command1")->click();
        stillOpen = d->isVisible();
        focus = d->focusWidget();
        EXPECT_EQ(text1->selectedText(), text1->text());
        // The dialog stayed open, so the test has to close it or trigger() would not return.
        childOf<QPushButton>(d, "Command2")->click();
    });
    trigger("Specialmenu_0");
    EXPECT_TRUE(stillOpen);
    // The two pointers are just compared here. The widgets may be gone by now and must not be
    // used.
    EXPECT_EQ(focus, text1);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("An Output Filename Must Be Specified")});
}

TEST_F(MMergeDialogTest, BrowseAsksTheFileChooserAndFillsThePath) {
    addRecord(QStringLiteral("Smith"));
    QString request;
    // Stands in for the file chooser: it notes what was asked for and returns a path at once, with
    // no second window.
    dialogs.fileChooser = [&](const FileChoiceRequest& r) {
        request = requestLine(r);
        return QStringLiteral("/tmp/chosen.txt");
    };
    QString filled;
    whenModal(QStringLiteral("MMerge"), [&](QWidget* d) {
        childOf<QPushButton>(d, "Command3")->click();
        filled = childOf<QLineEdit>(d, "Text1")->text();
        // Leaves through Cancel, so nothing is written to the chosen path.
        childOf<QPushButton>(d, "Command2")->click();
    });
    trigger("Specialmenu_0");
    EXPECT_EQ(request, QStringLiteral("\t") + QDir::currentPath() +
                           QStringLiteral("\tSelect Mailmerge File"));
    EXPECT_EQ(filled, QStringLiteral("/tmp/chosen.txt"));
}

TEST_F(MMergeDialogTest, NoRecordShownRefusesBeforeTheDialog) {
    // No steps are set up with whenModal, since the refusal must come before a dialog opens.
    trigger("Specialmenu_0");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral(
                                    "There Are No Records With Which To Create A Mailmerge File")});
}

} // namespace
} // namespace qb::test
