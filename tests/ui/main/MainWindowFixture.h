#pragma once

#include "core/AppState.h"
#include "data/Card.h"
#include "data/CreateAddressDatabase.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "support/ScriptedDialogHost.h"
#include "support/TestEnv.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecordListPanes.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <memory>

namespace qb::test {

// The real main window over a fresh database in the test's folder, created
// and opened as the program does it (extra field 1 "Birthday" of 12
// characters and extra field 10 "Account" of 8, the others unused), shown
// offscreen, for user "alice".
class MainWindowTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        state.DatabaseFolder = dbFolder();
        state.UserLockName = QStringLiteral("alice");
        state.settingsStore.setInMemory([](Settings& s) {
            s.SortSequence = QStringLiteral("Surname");
            s.Country = QStringLiteral("USA");
        });
        state.endProgram = [this](int code) { endedWith = code; };
        dialogs.createDialog = [](AppState& s, ExtraFieldsMode) {
            s.extraFields = {};
            s.extraFields[0] = {QStringLiteral("Birthday"), QStringLiteral("12")};
            s.extraFields[9] = {QStringLiteral("Account"), QStringLiteral("8")};
        };
        ASSERT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);
        window = std::make_unique<MainWindow>(state, dialogs);
        ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
        ops().ShowCurrentRecord();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        prompter.messages.clear();
    }
    void TearDown() override {
        window.reset();
        state.mainRs.reset();
        state.db.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        TestEnv::TearDown();
    }

    RecordOperations& ops() { return window->recordOperations(); }
    template <class T = QWidget> T* child(const char* name) const {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString label(const char* name) const { return child<QLabel>(name)->text(); }
    // Element `index` (0..15) of the caption array Label5.
    QLabel* Label5(int index) const {
        return child<QLabel>(QStringLiteral("Label5_%1").arg(index).toLatin1().constData());
    }
    // A menu item by its name ("addressmenu_9").
    QAction* menuAction(const QString& name) const { return window->findChild<QAction*>(name); }
    // The record list's panes and their lines (List1), whatever dialog with a
    // List1 of its own is open over the window.
    RecordListPanes* listPanes() const { return child<RecordListPanes>("listPanes"); }
    QListView* List1() const { return listPanes()->findChild<QListView*>(QStringLiteral("List1")); }
    QString shown(const QString& column) const {
        return window->card().text(cardIndexOfColumn(column));
    }
    void trigger(const char* item) {
        QAction* a = menuAction(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        window->updateMenuStates();
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }
    QWidget* focused() const { return window->focusWidget(); }

    // Saves a new record through the window's card and returns its number.
    int addRecord(const QString& surname, const QString& firstName = QString()) {
        trigger("addressmenu_2");
        window->card().setText(cardIndexOfColumn(QStringLiteral("Surname")), surname);
        window->card().setText(cardIndexOfColumn(QStringLiteral("First_Name")), firstName);
        trigger("addressmenu_3");
        return window->card().Label22().toInt();
    }
    void show(int number) {
        state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {number});
        ops().ShowCurrentRecord();
    }
    QVariant stored(int number, const QString& column) {
        return state.db->scalar(QStringLiteral("SELECT ") + column +
                                    QStringLiteral(" FROM Records WHERE Record_Number = ?"),
                                {number});
    }
    // Another program's connection to the same file.
    std::unique_ptr<Database> otherConnection() { return Database::open(dbPath()); }

    AppState state{prompter};
    ScriptedDialogHost dialogs;
    std::unique_ptr<MainWindow> window;
    int endedWith = -1;
};

} // namespace qb::test
