/*
 * Tests the dialog that asks for the database folder, first by itself and at the end as
 * OpenAddressDatabase brings it up. Pressing a button can open a further modal dialog, and the
 * click then doesn't return until that one closes, so its handler is registered with whenModal
 * beforehand. Outcomes are read from the dialog, state, the settings file and the prompter; a
 * failed attempt must leave the old folder in place.
 */
#include "core/AppState.h"
#include "data/OpenAddressDatabase.h"
#include "engine/Database.h"
#include "setup/widgets/NetLocnDialog.h"
#include "support/IniValues.h"
#include "support/ModalDriver.h"
#include "support/TestEnv.h"
#include "ui/WidgetDialogHost.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qb::test {
namespace {

class NetLocnDialogTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        state.DatabaseFolder = dbFolder();
        // Notes the exit code instead of ending the process, so a test can check whether the
        // program was asked to end.
        state.endProgram = [this](int code) { exitCodes << code; };
    }
    // The current folder belongs to the whole process and would otherwise carry over into the next
    // test.
    void TearDown() override {
        // Creating a database makes its folder the current one.
        QDir::setCurrent(QDir::tempPath());
        TestEnv::TearDown();
    }
    static QPushButton* button(QWidget& d, const char* name) {
        return d.findChild<QPushButton*>(QLatin1String(name));
    }
    static QLineEdit* text1(QWidget& d) { return d.findChild<QLineEdit*>(QStringLiteral("Text1")); }
    // Presses "&Create Database" in the Create dialog once it is up.
    static void confirmCreateDialog() {
        // Must be called before the click that opens the Create dialog. It fills in no rows, so
        // the new database gets no extra fields.
        whenModal(QStringLiteral("Create"), [](QWidget* create) {
            QTest::mouseClick(button(*create, "Command1"), Qt::LeftButton);
        });
    }

    AppState state{prompter};
    WidgetDialogHost host;
    QList<int> exitCodes;
};

TEST_F(NetLocnDialogTest, LoadsTheFolderWhollySelected) {
    NetLocnDialog d(state, host);
    d.show();
    d.grab().save(QStringLiteral("/tmp/quillbox-net-locn.png"));

    EXPECT_EQ(d.objectName(), QStringLiteral("Net_Locn"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Network Drive Location"));
    QStringList labels;
    for (QLabel* l : d.findChildren<QLabel*>())
        labels << l->text();
    // Compares the whole list, so a further label or another order fails too.
    EXPECT_EQ(labels, (QStringList{"Please enter the network drive letter and path which",
                                   "contains the Quillbox database file QUILLBOX.MDB"}));
    EXPECT_EQ(text1(d)->text(), dbFolder());
    EXPECT_EQ(text1(d)->selectedText(), dbFolder());
    EXPECT_EQ(button(d, "Command1")->text(), QStringLiteral("&Create New"));
    EXPECT_EQ(button(d, "Command2")->text(), QStringLiteral("&Quit"));
    EXPECT_EQ(button(d, "Command3")->text(), QStringLiteral("&Browse..."));

    // Focus comes back with the whole text selected.
    text1(d)->setSelection(0, 0);
    // The focus event is sent straight to the box, so the test doesn't depend on the window
    // system. processEvents() then lets a selection that was queued for after the event take place
    // before it is checked.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(text1(d), &in);
    QApplication::processEvents();
    EXPECT_EQ(text1(d)->selectedText(), dbFolder());

    // Enter chooses nothing.
    QTest::keyClick(text1(d), Qt::Key_Return);
    // The dialog stays open with a single beep, so Enter did not press any of the three buttons.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompter.beeps, 1);
}

TEST_F(NetLocnDialogTest, QuitCloseBoxAndEscapeAllQuit) {
    // Each way gets a new dialog, since the one before is already closed: 0 presses Quit, 1 closes
    // the window, 2 presses Escape. All three must end as Rejected, without a question.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        NetLocnDialog d(state, host);
        d.show();
        if (way == 0)
            QTest::mouseClick(button(d, "Command2"), Qt::LeftButton);
        else if (way == 1)
            d.close();
        else
            QTest::keyClick(text1(d), Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(NetLocnDialogTest, BrowseKeepsOnlyTheFolderOfTheDatabaseFile) {
    NetLocnDialog d(state, host);
    d.show();
    QString request;
    // Only a file name is typed into the chooser. It is resolved in the folder the dialog started
    // with, and the box afterwards holds that folder without the name.
    whenModal(QStringLiteral("Filedlg"), [&](QWidget* chooser) {
        request = chooser->windowTitle();
        chooser->findChild<QLineEdit*>(QStringLiteral("Text1"))
            ->setText(QStringLiteral("quillbox.mdb"));
        QTest::mouseClick(button(*chooser, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(button(d, "Command3"), Qt::LeftButton);
    EXPECT_EQ(request, QStringLiteral("Set Quillbox Database Location"));
    EXPECT_EQ(text1(d)->text(), dbFolder());
    EXPECT_TRUE(d.isVisible());

    // Cancelling the chooser keeps the text.
    text1(d)->setText(QStringLiteral("/somewhere/"));
    // Registered anew for the second opening, this time pressing Cancel. The made-up path in the
    // box must survive, which shows that it is replaced only after a choice.
    whenModal(QStringLiteral("Filedlg"), [&](QWidget* chooser) {
        QTest::mouseClick(button(*chooser, "Command2"), Qt::LeftButton);
    });
    QTest::mouseClick(button(d, "Command3"), Qt::LeftButton);
    EXPECT_EQ(text1(d)->text(), QStringLiteral("/somewhere/"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(NetLocnDialogTest, CreateNewInNewFolderCreatesOpensAndRemembersIt) {
    // A long folder name: the setting must come back whole.
    const QString folder =
        root() + QStringLiteral("/Shared Office Data/Quillbox Address Book For Everyone");
    // Makes sure the path really is long, whatever the length of the test's root folder.
    ASSERT_GT(folder.size(), 60);
    // The folder has to exist already: the dialog creates the database in it but refuses a folder
    // that is missing.
    QDir().mkpath(folder);

    NetLocnDialog d(state, host);
    d.show();
    text1(d)->setText(folder); // no trailing "/": added
    confirmCreateDialog();
    QTest::mouseClick(button(d, "Command1"), Qt::LeftButton);

    // The added "/" must appear everywhere the folder is kept, as the file name is appended to it
    // directly.
    const QString expected = folder + QLatin1Char('/');
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(state.DatabaseFolder, expected);
    EXPECT_TRUE(QFile::exists(expected + QStringLiteral("QUILLBOX.MDB")));
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->path(), expected + QStringLiteral("QUILLBOX.MDB"));
    EXPECT_TRUE(state.mainRs);
    // Checked twice, in the settings held in memory and in the file, where the next start would
    // read it.
    EXPECT_EQ(state.settings.NetworkPath32, expected);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Options"), QStringLiteral("NetworkPath32")), expected);
}

TEST_F(NetLocnDialogTest, CreateNewInMissingFolderIsRefused) {
    NetLocnDialog d(state, host);
    d.show();
    text1(d)->setText(root() + QStringLiteral("/no such folder"));
    // No handler for the Create dialog is registered here, because the folder is refused before
    // that dialog comes up.
    QTest::mouseClick(button(d, "Command1"), Qt::LeftButton);

    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("Invalid drive or network location"));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    // A wrong folder is no reason to end the program; the user gets another try.
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_TRUE(d.isVisible());
    // The state and the box both go back to the earlier folder, selected so that typing replaces
    // it, and nothing has been written to the settings file.
    EXPECT_EQ(state.DatabaseFolder, dbFolder());
    EXPECT_EQ(text1(d)->text(), dbFolder());
    EXPECT_EQ(text1(d)->selectedText(), dbFolder());
    EXPECT_EQ(ReadIniValue(QStringLiteral("Options"), QStringLiteral("NetworkPath32")), QString());
}

TEST_F(NetLocnDialogTest, CreateNewStaysOpenWhenTheDatabaseCannotBeOpened) {
    // The folder holds a QUILLBOX.MDB that is no database: it is kept, and
    // opening it fails.
    const QString folder = root() + QStringLiteral("/broken/");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("QUILLBOX.MDB"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of the letter x: a file of some size that can't be read as a database.
    file.write(QByteArray(4096, 'x'));
    file.close();

    NetLocnDialog d(state, host);
    d.show();
    text1(d)->setText(folder);
    confirmCreateDialog();
    QTest::mouseClick(button(d, "Command1"), Qt::LeftButton);

    ASSERT_EQ(prompter.messages.size(), 1);
    // The message names the opening routine, so the failure came from opening the file and not
    // from the check of the folder.
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("Routine : Open_Database")));
    EXPECT_TRUE(d.isVisible());
    // The new folder was needed for the attempt, but once opening has failed the earlier one is
    // back in state and in the box.
    EXPECT_EQ(state.DatabaseFolder, dbFolder());
    EXPECT_EQ(text1(d)->text(), dbFolder());
    EXPECT_EQ(ReadIniValue(QStringLiteral("Options"), QStringLiteral("NetworkPath32")), QString());
    // The file is closed, so size() asks the disk; an unchanged 4096 shows that it was not
    // replaced by a new database.
    EXPECT_EQ(file.size(), 4096);
}

TEST_F(NetLocnDialogTest, PathNoLongerValidLeadsToANewDatabase) {
    // The whole way from a vanished folder to a new database, with the real
    // dialogs.
    state.DatabaseFolder = root() + QStringLiteral("/vanished/");
    const QString folder = root() + QStringLiteral("/new place/");
    QDir().mkpath(folder);
    // Answers the message about the vanished path; it has to be set before OpenAddressDatabase
    // asks.
    prompter.setNextAnswer(Answer::Ok);
    int headerChanges = 0;
    state.headerChanged = [&] { ++headerChanges; };

    // Two modal dialogs are nested here: this handler runs inside Net_Locn, registers the one for
    // Create, and its click returns only when the new database has been dealt with.
    whenModal(QStringLiteral("Net_Locn"), [&](QWidget* netLocn) {
        text1(*netLocn)->setText(folder);
        confirmCreateDialog();
        QTest::mouseClick(button(*netLocn, "Command1"), Qt::LeftButton);
    });
    // Returns only after the dialogs have closed, so everything below sees the final state.
    const bool opened = OpenAddressDatabase(state, host);

    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QStringLiteral("The path ") + root() +
                  QStringLiteral("/vanished/ is no longer valid. Please specify the new path"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(state.DatabaseFolder, folder);
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->path(), folder + QStringLiteral("QUILLBOX.MDB"));
    // At least one notice is required, not an exact number, so opening may report the header more
    // than once.
    EXPECT_GE(headerChanges, 1);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Options"), QStringLiteral("NetworkPath32")), folder);
}

} // namespace
} // namespace qb::test
