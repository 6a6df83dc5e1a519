/*
 * Drives the main window through its menu items and checks captions, enabled states, messages and
 * the record shown afterwards. The tests share a fixture that supplies the window, its state, a
 * recording prompter and helpers such as trigger, show and addRecord. Many commands are handed on
 * as signals of the window, so a test connects a small lambda in place of the real dialog and
 * counts or records what arrives. A signal's receiver also decides whether its menu item can be
 * used, so tests connect their lambdas before they trigger the items.
 */
#include "help/widgets/HelpWindow.h"
#include "ui/main/MainWindowFixture.h"

#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

using namespace qb;
using qb::test::MainWindowTest;

namespace {

// One expected menu entry, compared field by field with the QAction at the same position.
struct MenuItem {
    // Object name of the action, the key by which the tests look items up.
    const char* name;
    // Caption with its "&" mnemonic, or "-" for a separator.
    const char* caption;
    // Shortcut in the form QKeySequence::toString() gives, such as "Ctrl+F"; an empty string means
    // that the item must have none.
    const char* shortcut;
};

// The whole menu tree: every item of every menu array, in order.
const std::vector<std::pair<const char*, std::vector<MenuItem>>> MenuTree{
    {"&File",
     {{"filemenu_1", "&Preferences", ""},
      {"filemenu_2", "&Import Data", ""},
      {"filemenu_3", "&Export Data", ""},
      {"filemenu_4", "-", ""},
      {"filemenu_5", "&Enhance Data", ""},
      {"filemenu_6", "-", ""},
      {"filemenu_7", "E&xit", ""}}},
    {"&Edit",
     {{"addressmenu_0", "&Find A Record", ""},
      {"addressmenu_1", "-", ""},
      {"addressmenu_2", "&Add A New Record", ""},
      {"addressmenu_3", "&Save Current Record", ""},
      {"addressmenu_4", "&Delete Current Record", ""},
      {"addressmenu_undo", "&Undo Last Save Or Delete", ""},
      {"addressmenu_5", "&Print Current Record", ""},
      {"addressmenu_6", "-", ""},
      {"addressmenu_7", "Move To &First Record", "Ctrl+F"},
      {"addressmenu_8", "Move To &Last Record", "Ctrl+L"},
      {"addressmenu_9", "Move To &Next Record", "Ctrl+N"},
      {"addressmenu_10", "Move To P&revious Record", "Ctrl+P"}}},
    {"&Special",
     {{"Specialmenu_0", "Create A &Mailmerge File", ""},
      {"Specialmenu_1", "&Clear Lock(s)", ""},
      {"Specialmenu_2", "&Report Generator", ""},
      {"Specialmenu_3", "-", ""},
      {"Specialmenu_4", "&Backup Database", ""},
      {"Specialmenu_5", "R&estore Database", ""},
      {"Specialmenu_toserver", "Copy To &Server...", ""},
      {"Specialmenu_tofile", "Copy To &File...", ""},
      {"Specialmenu_separator", "-", ""},
      {"Specialmenu_trash", "&Trash", ""},
      {"Specialmenu_duplicates", "Find &Duplicates", ""},
      {"Specialmenu_carddav_separator", "-", ""},
      {"Specialmenu_carddav", "CardDAV S&ync", ""},
      {"Specialmenu_carddav_settings", "CardDAV Sync Setti&ngs...", ""}}},
    {"&Help",
     {{"helpmenu_0", "&Contents", ""},
      {"helpmenu_1", "&Search For Help On...", ""},
      {"helpmenu_2", "-", ""},
      {"helpmenu_3", "&About Quillbox", ""}}},
};

// Turns separators into "-" so that a whole menu compares with a plain list of strings, in the
// notation MenuTree uses.
QStringList captionsOf(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

TEST_F(MainWindowTest, MenuTreeHasItsCaptionsNamesAndShortcuts) {
    EXPECT_EQ(window->objectName(), QStringLiteral("Quillbox"));
    const QList<QAction*> titles = window->menuBar()->actions();
    // Fatal on a mismatch, because the loop below indexes titles by the positions of MenuTree.
    ASSERT_EQ(titles.size(), static_cast<qsizetype>(MenuTree.size()));
    for (size_t m = 0; m < MenuTree.size(); ++m) {
        const auto& [title, items] = MenuTree[m];
        QMenu* menu = titles[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(titles[m]->text(), QString::fromLatin1(title));
        // Menus are named by their position from 0, so "&Special", the third, is "menu_2"; another
        // test finds it by that name.
        EXPECT_EQ(menu->objectName(), QStringLiteral("menu_%1").arg(m));
        const QList<QAction*> actions = menu->actions();
        // The item count must match before actions[i] is read; the menu's title is added to the
        // failure text.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size())) << title;
        for (size_t i = 0; i < items.size(); ++i) {
            // Adds the item's name to each failure inside the loop, where the line number alone
            // would not tell which item failed.
            SCOPED_TRACE(items[i].name);
            QAction* a = actions[i];
            EXPECT_EQ(a->objectName(), QString::fromLatin1(items[i].name));
            // A separator is recognised by its flag and not by its text, so an ordinary item
            // captioned "-" would also pass here, but a separator with another expected caption
            // would not.
            EXPECT_EQ(a->isSeparator() ? QStringLiteral("-") : a->text(),
                      QString::fromLatin1(items[i].caption));
            EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(items[i].shortcut));
        }
    }
    // "&Preferences" opens a submenu, which the table above doesn't describe, so its two items are
    // checked separately.
    QMenu* prefs = menuAction(QStringLiteral("filemenu_1"))->menu();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(captionsOf(prefs->actions()),
              QStringList({"&Quillbox Preferences", "&Modify Extra Fields"}));
    EXPECT_EQ(prefs->actions()[0]->objectName(), QStringLiteral("fileprefmenu_0"));
    EXPECT_EQ(prefs->actions()[1]->objectName(), QStringLiteral("fileprefmenu_1"));
}

// An item whose command has no receiver is disabled, and connecting any receiver is enough to
// enable it. The test checks the same list before and after the connections.
TEST_F(MainWindowTest, ItemsOfMissingCommandsAreDisabledUntilInstalled) {
    // Sixteen items, each waiting for a signal that nobody has connected yet. Together with
    // "Specialmenu_tofile" they match the seventeen signals connected below.
    const QStringList later{"fileprefmenu_0",      "fileprefmenu_1",
                            "filemenu_2",          "filemenu_3",
                            "addressmenu_5",       "Specialmenu_0",
                            "Specialmenu_1",       "Specialmenu_2",
                            "Specialmenu_4",       "Specialmenu_5",
                            "Specialmenu_trash",   "Specialmenu_duplicates",
                            "helpmenu_3",          "Specialmenu_toserver",
                            "Specialmenu_carddav", "Specialmenu_carddav_settings"};
    // No menu has been opened here, so the states are refreshed by hand.
    window->updateMenuStates();
    for (const QString& name : later)
        EXPECT_FALSE(menuAction(name)->isEnabled()) << name.toStdString();
    // "&Enhance Data" is the window's own command.
    for (const char* name :
         {"filemenu_5", "filemenu_7", "addressmenu_0", "addressmenu_2", "addressmenu_3",
          "addressmenu_4", "addressmenu_9", "helpmenu_0", "helpmenu_1"})
        EXPECT_TRUE(menuAction(QString::fromLatin1(name))->isEnabled()) << name;

    MainWindow* w = window.get();
    // Signals without parameters share one pointer type and can go through a loop; those with
    // parameters need a connect of their own. The lambdas are empty because only the connection
    // counts.
    for (void (MainWindow::*command)() :
         {&MainWindow::preferencesRequested, &MainWindow::importRequested,
          &MainWindow::exportRequested, &MainWindow::printRecordRequested,
          &MainWindow::mailMergeRequested, &MainWindow::reportRequested,
          &MainWindow::cardDavSettingsRequested})
        QObject::connect(w, command, [] {});
    // The bool is left unset, which does no harm here because no command that would ask for a
    // reservation is run.
    QObject::connect(w, &MainWindow::reserveRequested, [](const QString&, bool*) {});
    QObject::connect(w, &MainWindow::locksClearRequested, [](const QStringList&) {});
    QObject::connect(w, &MainWindow::backupRequested, [](const QString&) {});
    QObject::connect(w, &MainWindow::restoreRequested, [](const QString&) {});
    QObject::connect(w, &MainWindow::trashRequested, [](int*) {});
    QObject::connect(w, &MainWindow::duplicatesRequested,
                     [](const QList<DuplicateGroup>&, int*) {});
    QObject::connect(w, &MainWindow::cardDavSyncRequested, [](bool, bool*) {});
    QObject::connect(w, &MainWindow::aboutRequested, [] {});
    QObject::connect(w, &MainWindow::copyToServerRequested, [](const QString&) {});
    QObject::connect(w, &MainWindow::copyToFileRequested, [](const QString&) {});
    // Opening a menu brings its items up to date.
    window->findChild<QMenu*>(QStringLiteral("menu_2"))->aboutToShow();
    // The list includes items of the File, Edit and Help menus, although only "menu_2" announced
    // itself: opening one menu refreshes the others too.
    for (const QString& name : later)
        EXPECT_TRUE(menuAction(name)->isEnabled()) << name.toStdString();
    // A copy to a file needs a server's database open; this one is a file.
    EXPECT_FALSE(menuAction(QStringLiteral("Specialmenu_tofile"))->isEnabled());
}

TEST_F(MainWindowTest, ListViewDisablesTheRecordViewItemsAndTheirShortcuts) {
    // Two records are needed, so that a move to the next one has somewhere to go.
    for (const char* s : {"Smith", "Jones"})
        addRecord(QString::fromLatin1(s));
    trigger("addressmenu_7");
    // The record number as text. Comparing it later shows whether a move took place, whichever of
    // the two records comes first.
    const QString first = window->card().Label22();
    // With receivers connected, backup, restore and print can only be disabled because of the list
    // view, and not for want of a handler.
    QObject::connect(window.get(), &MainWindow::backupRequested, [](const QString&) {});
    QObject::connect(window.get(), &MainWindow::restoreRequested, [](const QString&) {});
    QObject::connect(window.get(), &MainWindow::printRecordRequested, [] {});

    window->setListView(true);
    EXPECT_TRUE(List1()->isVisible());
    EXPECT_FALSE(child("Text4")->isVisible());
    for (const char* name :
         {"filemenu_1", "addressmenu_2", "addressmenu_3", "addressmenu_7", "addressmenu_8",
          "addressmenu_9", "addressmenu_10", "Specialmenu_4", "Specialmenu_5", "addressmenu_5"})
        EXPECT_FALSE(menuAction(QString::fromLatin1(name))->isEnabled()) << name;
    // Delete stays available in the list view, unlike new, save and the moves.
    for (const char* name : {"filemenu_7", "addressmenu_0", "addressmenu_4", "helpmenu_0"})
        EXPECT_TRUE(menuAction(QString::fromLatin1(name))->isEnabled()) << name;
    // Ctrl+N belongs to "addressmenu_9", which is disabled now, so the key must leave the card
    // where it is.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(window->card().Label22(), first);

    window->setListView(false);
    EXPECT_TRUE(child("Text4")->isVisible());
    EXPECT_TRUE(menuAction(QStringLiteral("addressmenu_9"))->isEnabled());
    // The counterpart of the key press above: the same shortcut does move in the record view, so
    // the earlier standstill was due to the disabled item.
    QTest::keyClick(child("Text4"), Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(window->card().Label22(), first);
}

// Export, mail merge and report must refuse with their own message and keep their signal back
// while the card shows no stored record.
TEST_F(MainWindowTest, NoRecordGuardsRefuseOnABlankCard) {
    struct Guard {
        const char* item;
        const char* message;
        void (MainWindow::*command)();
    };
    int called = 0;
    const std::vector<Guard> guards{
        {"filemenu_3", "There Are No Records To Export", &MainWindow::exportRequested},
        {"Specialmenu_0", "There Are No Records With Which To Create A Mailmerge File",
         &MainWindow::mailMergeRequested},
        {"Specialmenu_2", "There Are No Records To Report On", &MainWindow::reportRequested},
    };
    // The receivers share one counter, so any command that slips past its guard shows up in it.
    for (const Guard& g : guards)
        QObject::connect(window.get(), g.command, [&] { ++called; });
    // An empty database, then a blank new record while the database holds one.
    for (bool withRecords : {false, true}) {
        // The second pass stores a record and then chooses "&Add A New Record". The database is no
        // longer empty, so the refusal must come from the blank card.
        if (withRecords) {
            addRecord(QStringLiteral("Smith"));
            trigger("addressmenu_2");
        }
        for (const Guard& g : guards) {
            SCOPED_TRACE(g.item);
            // Cleared for each guard, so that messages[0] is the message of the item just
            // triggered.
            prompter.messages.clear();
            trigger(g.item);
            ASSERT_EQ(prompter.messages.size(), 1);
            EXPECT_EQ(prompter.messages[0].text, QString::fromLatin1(g.message));
            EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
            EXPECT_EQ(prompter.messages[0].buttons, Buttons::Ok);
            EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Quillbox"));
        }
        // The counter is never reset, so it must still be 0 after the second pass as well.
        EXPECT_EQ(called, 0);
    }
    // With a stored record shown, each command runs.
    trigger("addressmenu_7");
    prompter.messages.clear();
    for (const Guard& g : guards)
        trigger(g.item);
    // One call from each of the three guards, counted from the 0 checked above.
    EXPECT_EQ(called, 3);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowTest, MoveCommandsOnAnEmptyDatabaseAndPastTheEnd) {
    // On an empty database "next" and "first" give different messages: "next" answers as it does
    // at the end of the list, "first" says that there are no records at all.
    trigger("addressmenu_9");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("There Are No More Records"));
    trigger("addressmenu_7");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("There Are No Records Within This Database"));
    EXPECT_TRUE(window->card().Label22().isEmpty());

    addRecord(QStringLiteral("Adams"));
    // addRecord returns the record number, kept to prove that the failed move below stays on this
    // record.
    const int last = addRecord(QStringLiteral("Young"));
    trigger("addressmenu_8");
    prompter.messages.clear();
    trigger("addressmenu_9");
    // Comparing the whole list also proves that only one message came up.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("There Are No More Records")});
    EXPECT_EQ(window->card().Label22().toInt(), last);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Young"));
    EXPECT_EQ(focused(), child("Text2"));
}

TEST_F(MainWindowTest, ClearLocksGathersTheLocksAndComesBack) {
    QStringList lines;
    int locksDialogs = 0;
    // The lines are copied out, since the list is only a reference during the call.
    QObject::connect(window.get(), &MainWindow::locksClearRequested, [&](const QStringList& l) {
        lines = l;
        ++locksDialogs;
    });
    const int a = addRecord(QStringLiteral("Adams"));
    const int b = addRecord(QStringLiteral("Brown"));
    const int c = addRecord(QStringLiteral("Clark"));
    // The record in the middle is shown and stays unlocked, so coming back to it can't be confused
    // with landing on the first, the last or a locked record.
    show(b);

    // No locks: the message, and back to the record shown.
    trigger("Specialmenu_1");
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("There Are No Record Locks Set At Present")});
    EXPECT_EQ(locksDialogs, 0);
    EXPECT_EQ(window->card().Label22().toInt(), b);

    // Two records claimed by other users (and left behind).
    auto other = otherConnection();
    // Written through a second connection, as another program would do it, so the window has to
    // read the locks from the database.
    other->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ?"),
                   {QStringLiteral("bob"), a});
    other->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ?"),
                   {QStringLiteral("carol"), c});
    prompter.messages.clear();
    trigger("Specialmenu_1");
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(locksDialogs, 1);
    // Each line is the user, a tab and the record number: for record 1 locked by bob, "bob", a tab
    // and "1". The unlocked record b must not appear.
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("bob\t%1").arg(a), QStringLiteral("carol\t%1").arg(c)}));
    EXPECT_EQ(window->card().Label22().toInt(), b);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));

    // From a blank new record it comes back to a blank new record.
    trigger("addressmenu_2");
    trigger("Specialmenu_1");
    // The receiver only records the lines and clears nothing, so both locks are still set and the
    // signal comes a second time instead of the message.
    EXPECT_EQ(locksDialogs, 2);
    EXPECT_TRUE(window->card().Label22().isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("Surname")).isEmpty());
}

TEST_F(MainWindowTest, ExitCloseAboutAndEnhanceRunTheirHooks) {
    int exits = 0, closes = 0, enhancements = 0;
    QString replyDuringAbout;
    // Closing from inside the handler tests the order of events: the window must already know that
    // it is exiting, or its close would raise closeRequested too.
    QObject::connect(window.get(), &MainWindow::exitRequested, [&] {
        ++exits;
        window->close(); // what ending the program does to the window
    });
    QObject::connect(window.get(), &MainWindow::closeRequested, [&] { ++closes; });
    // ReplyFlag is read while the signal is being handled, because the command sets it to "1" only
    // for that time and empties it afterwards.
    QObject::connect(window.get(), &MainWindow::aboutRequested,
                     [&] { replyDuringAbout = state.ReplyFlag; });
    // In place of the window's own Enhance Data run.
    QObject::disconnect(window.get(), &MainWindow::enhanceRequested, nullptr, nullptr);
    QObject::connect(window.get(), &MainWindow::enhanceRequested, [&] { ++enhancements; });

    trigger("helpmenu_3");
    EXPECT_EQ(replyDuringAbout, QStringLiteral("1"));
    EXPECT_EQ(state.ReplyFlag, QString());

    // During the start-up list build the enhancement waits for the build.
    state.listBuildState = 2;
    trigger("filemenu_5");
    EXPECT_EQ(state.listBuildState, 99);
    EXPECT_EQ(enhancements, 0);
    state.listBuildState = 0;
    trigger("filemenu_5");
    EXPECT_EQ(enhancements, 1);

    // "E&xit" never runs the closing sequence.
    trigger("filemenu_7");
    EXPECT_EQ(exits, 1);
    // Still 0 although the exit handler called close() on the window.
    EXPECT_EQ(closes, 0);
}

// The contrast to "E&xit": a window closed directly raises closeRequested, and exactly once.
TEST_F(MainWindowTest, ClosingTheWindowRunsTheShutdownHook) {
    int closes = 0;
    QObject::connect(window.get(), &MainWindow::closeRequested, [&] { ++closes; });
    window->close();
    EXPECT_EQ(closes, 1);
}

// The command asks for a reservation through the bool pointer and opens the dialog only if it is
// granted; either way it ends on the record shown before.
TEST_F(MainWindowTest, ModifyExtraFieldsSettlesReservesAndReturnsToTheRecord) {
    const int a = addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Brown"));
    show(a);
    QStringList purposes;
    // Captured by reference, so changing it later changes the answer of the receiver already
    // connected.
    bool grant = false;
    QObject::connect(window.get(), &MainWindow::reserveRequested,
                     [&](const QString& purpose, bool* reserved) {
                         purposes << purpose;
                         *reserved = grant;
                     });
    // Only the difference from this starting count is checked, so earlier calls don't matter.
    const int createCalls = dialogs.createDialogCalls;
    // Stays empty unless the dialog is opened, and then holds the mode it was given.
    std::optional<ExtraFieldsMode> modeInDialog;
    dialogs.createDialog = [&](AppState&, ExtraFieldsMode mode) { modeInDialog = mode; };

    // Refused: no dialog, the record is shown again.
    trigger("fileprefmenu_1");
    // One entry that is an empty string, not an empty list: the reservation was asked for once,
    // with no purpose text.
    EXPECT_EQ(purposes, QStringList{QString()});
    EXPECT_EQ(dialogs.createDialogCalls, createCalls);
    EXPECT_EQ(window->card().Label22().toInt(), a);

    grant = true;
    trigger("fileprefmenu_1");
    EXPECT_EQ(dialogs.createDialogCalls, createCalls + 1);
    EXPECT_EQ(modeInDialog, ExtraFieldsMode::Modify);
    // The database must be open again by the time the command returns, since the record is then
    // read from it.
    EXPECT_TRUE(state.db);
    EXPECT_EQ(window->card().Label22().toInt(), a);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adams"));
    // A null cursor means that each override cursor set on the way was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, HelpCommandsOpenContentsAndSearch) {
    trigger("helpmenu_0");
    HelpWindow* help = child<HelpWindow>("HelpWindow");
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentPage(), QStringLiteral("index.html"));
    // Looked up once and used again after the search command, so both commands must work on the
    // same help window: tab 0 for the contents, tab 1 for the search.
    auto* tabs = help->findChild<QTabWidget*>(QStringLiteral("helpTabs"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    trigger("helpmenu_1");
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Closing the main window must hide the help window as well; the object is still read
    // afterwards, so it must outlive the close.
    window->close();
    EXPECT_FALSE(help->isVisible());
}
