/*
 * Starts the whole application object inside the test process, against a database file and
 * settings written beforehand, and ends it through its exit command or by closing the main window.
 * Prompts go to a scripted prompter: a test queues the answers first and compares the texts
 * afterwards. Settings must be written before start(), which applies them, and stored positions
 * are read back once the program has ended. The windows are looked up by object name, since the
 * tests get them from the running program rather than create them.
 */
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "support/IniValues.h"
#include "support/ModalDriver.h"
#include "support/PeerProcess.h"
#include "support/TestEnv.h"
#include "support/TopLevelWidget.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MiniWindow.h"
#include "ui/main/QuillboxApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qb;
using test::ReadIniValue;
using test::WriteIniValue;

// The program's life driven in-process: start-up, E&xit and the close of the
// main window, with a real database file and settings file.
class QuillboxAppTest : public test::TestEnv {
protected:
    // Gives each test a database with one record and header counters that agree with it: one
    // record, next number 2. NetworkPath32 then points the program at that folder.
    void SetUp() override {
        test::TestEnv::SetUp();
        auto db = Database::create(dbPath());
        createAddressSchema(*db, std::array<ExtraFieldDefinition, 10>{});
        db->Execute("INSERT INTO Records (Record_Number, Surname, First_Name) VALUES (1, 'Smith', "
                    "'Ann')");
        db->Execute("UPDATE Header SET Record_Count = 1, Next_Record_Number = 2");
        WriteIniValue("Options", "NetworkPath32", dbFolder());
    }
    void TearDown() override {
        // Override cursors form a stack on the one QApplication the tests share, so they are
        // popped until none is left; otherwise a wait cursor would carry over into the next test.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        test::TestEnv::TearDown();
    }
    QString ini(const QString& key) { return ReadIniValue("Options", key); }
    // The running program's windows, found by name.
    static MainWindow* mainWindow() { return test::topLevelWidget<MainWindow>("Quillbox"); }
    static MiniWindow* miniWindow() { return test::topLevelWidget<MiniWindow>("Abook"); }
};

TEST_F(QuillboxAppTest, StartsShowingTheFirstRecordAndExitStoresPositions) {
    // Auto Backup is on so that the empty message list after the exit means something: closing the
    // window with this setting does ask.
    WriteIniValue("Options", "Auto Backup", "1");
    QuillboxApp app(&prompter);
    ASSERT_TRUE(app.start());
    MainWindow* main = mainWindow();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(miniWindow()->isVisible());
    EXPECT_EQ(main->windowTitle(), "Quillbox v1.4c (32 Bit)");
    EXPECT_EQ(main->findChild<QLabel*>("Label5_7")->text(), "City");
    EXPECT_EQ(main->findChild<QLabel*>("Label5_9")->text(), "Zipcode");
    EXPECT_EQ(main->findChild<QLineEdit*>("Text4")->text(), "Smith");
    EXPECT_EQ(app.state().UserLockName.size() <= 10, true);
    EXPECT_TRUE(app.state().FontListReady);
    ASSERT_NE(main->findChild<QListWidget*>("List3"), nullptr);
    // The trial claim of the first record was released again.
    EXPECT_FALSE(app.state().RecordClaimed);
    // Reads the stored flag through the program's own connection, to confirm the release in the
    // database as well as in the program's state.
    auto lockOf = [&] {
        return app.state().db->scalar("SELECT Locked_Flag FROM Records WHERE Record_Number = 1");
    };
    EXPECT_EQ(lockOf().toString(), "");

    main->move(300, 200);
    miniWindow()->move(40, 60);
    app.exitCommand();
    EXPECT_TRUE(app.ended());
    // E&xit asks no backup question.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join("|").toStdString();
    // Positions are stored as top,left at 15 units to a pixel. The mini window at x 40, y 60 gives
    // 60 * 15 = 900 and 40 * 15 = 600. The main window is asked for its actual place after the
    // exit, so its object must still exist then.
    EXPECT_EQ(ini("QuillboxPos"), QString("%1,%2").arg(main->y() * 15).arg(main->x() * 15));
    EXPECT_EQ(ini("AbookPos"), "900,600");
}

TEST_F(QuillboxAppTest, ClosingTheMainWindowAsksTheBackupQuestionOnce) {
    WriteIniValue("Options", "Auto Backup", "1");
    QuillboxApp app(&prompter);
    ASSERT_TRUE(app.start());
    // One answer is queued for two closes: the first close ends the program, and the second must
    // pass without asking again.
    prompter.setNextAnswer(Answer::No);
    mainWindow()->close();
    mainWindow()->close();
    EXPECT_EQ(prompter.texts(), QStringList{"Do you wish to back up the Quillbox database?"});
    EXPECT_EQ(prompter.messages.first().buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.messages.first().icon, Icon::Question);
    EXPECT_TRUE(app.ended());
    EXPECT_EQ(app.state().db, nullptr);
    EXPECT_FALSE(ini("QuillboxPos").isEmpty());
}

TEST_F(QuillboxAppTest, StartMinimizedShowsTheMiniWindowWhosePositionRoundTrips) {
    WriteIniValue("Options", "Start Minimized", "1");
    WriteIniValue("Options", "AbookPos", "1500,3000");
    {
        // The inner scope destroys the first application before the second one starts, so the
        // instance lock is free and the lookup by name finds the new window.
        QuillboxApp app(&prompter);
        ASSERT_TRUE(app.start());
        EXPECT_FALSE(mainWindow()->isVisible());
        EXPECT_TRUE(miniWindow()->isVisible());
        // The stored text is top first: 1500 / 15 is y 100 and 3000 / 15 is x 200. On the way
        // back, 123 * 15 = 1845 and 321 * 15 = 4815.
        EXPECT_EQ(miniWindow()->pos(), QPoint(200, 100));
        miniWindow()->move(321, 123);
        mainWindow()->close();
    }
    EXPECT_EQ(ini("AbookPos"), "1845,4815");
    QuillboxApp again(&prompter);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(miniWindow()->pos(), QPoint(321, 123));
    // The restore area brings the main window back.
    auto* image3 = miniWindow()->findChild<QWidget*>("Image3");
    QTest::mousePress(image3, Qt::LeftButton);
    QTest::mouseRelease(image3, Qt::LeftButton);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_FALSE(miniWindow()->isVisible());
}

TEST_F(QuillboxAppTest, PositionsApplyOnlyValuesAboveZero) {
    QPoint designPlace;
    {
        // A stored 0 counts as no position, so the window stays where it is placed by default.
        // That place is the reference for the second start.
        WriteIniValue("Options", "QuillboxPos", "0,0");
        QuillboxApp app(&prompter);
        ASSERT_TRUE(app.start());
        designPlace = mainWindow()->pos();
        app.exitCommand();
    }
    // Exit stored the window's place; now move only its left edge.
    WriteIniValue("Options", "QuillboxPos", "-100,300");
    QuillboxApp app(&prompter);
    ASSERT_TRUE(app.start());
    // Each coordinate is judged alone: the top of -100 is ignored, while the left of 300 becomes
    // 300 / 15 = 20.
    EXPECT_EQ(mainWindow()->x(), 20);
    EXPECT_EQ(mainWindow()->y(), designPlace.y());
}

// Alice types a Fax while another user saves a different Fax; she answers
// Yes to the update and No to the refresh: the program stays open and says
// why, for E&xit and for the window's close alike.
TEST_F(QuillboxAppTest, ExitStoppedByAnUnsavedRecordSaysSo) {
    const QString refresh = "The current record has changed since you\ndisplayed it.\n"
                            "Before changing this record it need to be refreshed.\n\n"
                            "Do you which to refresh this record now";
    QuillboxApp app(&prompter);
    ASSERT_TRUE(app.start());
    RecordOperations& ops = mainWindow()->recordOperations();
    // setText() goes past the keyboard, so the claim that a key press makes on the record is
    // called for directly before the field changes.
    ASSERT_FALSE(ops.claimForKeyPress('5'));
    mainWindow()->card().setText(cardIndexOfColumn("Fax"), "555 0199");
    // A second connection changes the stored Fax after the window loaded the record, which is what
    // brings up the refresh question.
    Database::open(dbPath())->Execute("UPDATE Records SET Fax = 'other' WHERE Record_Number = 1");
    const std::function<void()> ways[] = {[&] { app.exitCommand(); },
                                          [&] { mainWindow()->close(); }};
    // Both ways out run from the same state: a stopped exit leaves the typed Fax unsaved and the
    // program running, so the second round meets the same questions. Answers are used in the order
    // they are queued.
    for (const auto& leave : ways) {
        prompter.messages.clear();
        prompter.setNextAnswer(Answer::Yes); // update the changes
        prompter.setNextAnswer(Answer::No);  // no refresh
        leave();
        EXPECT_EQ(prompter.texts(), (QStringList{"Do You Wish To Update Your Changes", refresh,
                                                 NotClosedWhileUnsaved}));
        EXPECT_EQ(prompter.messages.last().icon, Icon::Exclamation);
        EXPECT_FALSE(app.ended());
        EXPECT_TRUE(mainWindow()->isVisible());
    }
    // Answering No to the update leaves the typed Fax and ends the program.
    prompter.messages.clear();
    // The change is still pending after both rounds, so the update question comes once more; No
    // skips the save and with it the refresh question.
    prompter.setNextAnswer(Answer::No);
    app.exitCommand();
    EXPECT_EQ(prompter.texts(), QStringList{"Do You Wish To Update Your Changes"});
    EXPECT_TRUE(app.ended());
}

TEST_F(QuillboxAppTest, ASecondInstanceIsRefusedAndTheFirstKeepsRunning) {
    // The first instance is a separate process. Waiting for its "ready" line makes sure it holds
    // the lock before start() tries for it.
    test::PeerProcess first(QUILLBOX_PEER_PATH, {"hold-instance"});
    ASSERT_EQ(first.line(), "ready");
    QuillboxApp app(&prompter);
    EXPECT_FALSE(app.start());
    EXPECT_EQ(prompter.texts(),
              QStringList{"Only One Instance Of Quillbox Can\nBe Running At A Time."});
    EXPECT_EQ(prompter.messages.first().icon, Icon::Exclamation);
    // The refusal leaves no main window behind.
    EXPECT_EQ(mainWindow(), nullptr);
    // The first program still holds its lock and ends normally when told.
    first.send();
    EXPECT_EQ(first.finish(), 0);
}

TEST_F(QuillboxAppTest, NoDatabaseEndsStartUpAfterTheGiveUpMessage) {
    WriteIniValue("Options", "NetworkPath32", root() + "/empty/");
    // The folder exists but holds no database, so start-up gets as far as offering to create one.
    QDir().mkpath(root() + "/empty");
    prompter.setNextAnswer(Answer::No); // "Do you wish to create one?"
    QuillboxApp app(&prompter);
    EXPECT_FALSE(app.start());
    EXPECT_EQ(
        prompter.texts(),
        (QStringList{"Database does not exist in " + root() + "/empty/\nDo you wish to create one?",
                     "Without a database Quillbox is unable to continue."}));
}

TEST_F(QuillboxAppTest, PreferencesCommandOpensThePreferencesOverTheFontList) {
    QuillboxApp app(&prompter);
    ASSERT_TRUE(app.start());
    int fonts = -1;
    // The handler must be set before trigger(), which doesn't return until the modal dialog
    // closes. It reads the count while the dialog is open and then clicks Command2 to end it. If
    // it never ran, fonts would stay -1 and match no list.
    test::whenModal("Pref", [&](QWidget* pref) {
        fonts = pref->findChild<QListWidget*>("List1")->count();
        QTest::mouseClick(pref->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    });
    // A disabled QAction ignores trigger(), so the menu states are brought up to date first.
    mainWindow()->updateMenuStates();
    mainWindow()->findChild<QAction*>("fileprefmenu_0")->trigger();
    EXPECT_EQ(fonts, mainWindow()->findChild<QListWidget*>("List3")->count());
    app.exitCommand();
}
