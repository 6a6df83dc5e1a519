// The Trash window and "&Undo Last Save Or Delete" in the real main window:
// a deleted record waits in the trash, comes back from it, and the trash is
// emptied after asking.
#include "data/RecordHistory.h"
#include "maintenance/widgets/TrashWindow.h"
#include "support/ModalDriver.h"
#include "ui/main/MainWindowFixture.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

// Fixture that connects the window's trash request to the real Trash window, so the menu command
// runs the whole path from request to restored record.
class TrashWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fatal failure in the base set-up returns only from that function; without this check
        // the connect below could use a window that was not made.
        if (HasFatalFailure())
            return;
        // The result goes back through the pointer. This works because sender and receiver are the
        // same object, so the lambda runs before the emit returns.
        QObject::connect(
            window.get(), &MainWindow::trashRequested, window.get(),
            [this](int* restored) { *restored = TrashWindow::run(state, window.get()); });
    }
    static QStringList rowTexts(QTreeWidget* list, int row) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->topLevelItem(row)->text(c);
        return texts;
    }
    // Reads the record count off the card: 1 after the deletion, 2 again after the restore.
    int count() { return label("Label21").toInt(); }
};

TEST_F(TrashWindowTest, ADeletedRecordComesBackFromTheTrash) {
    const int adams = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
    const int brown = addRecord(QStringLiteral("Brown"), QStringLiteral("Bob"));
    show(adams);
    trigger("addressmenu_4");
    // An invalid QVariant means the row is gone; the rest of the test is pointless otherwise.
    ASSERT_EQ(stored(adams, QStringLiteral("Surname")), QVariant());
    EXPECT_EQ(count(), 1);

    QStringList listed;
    whenModal("Trash", [&](QWidget* trash) {
        auto* list = trash->findChild<QTreeWidget*>(QStringLiteral("TrashList"));
        ASSERT_EQ(list->topLevelItemCount(), 1);
        listed = rowTexts(list, 0);
        // The row is already current when the window opens, so Restore can be clicked without
        // selecting anything.
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        trash->findChild<QPushButton*>(QStringLiteral("Restore"))->click();
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_FALSE(trash->findChild<QPushButton*>(QStringLiteral("Empty"))->isEnabled());
        trash->findChild<QPushButton*>(QStringLiteral("Close"))->click();
    });
    trigger("Specialmenu_trash");
    // Guards the comparison of the first four columns; the fifth is not compared.
    ASSERT_EQ(listed.size(), 5);
    EXPECT_EQ(listed.mid(0, 4), QStringList({QString::number(adams), "Ann Adams", "", "alice"}));
    EXPECT_EQ(stored(adams, QStringLiteral("Surname")).toString(), "Adams");
    EXPECT_EQ(shown(QStringLiteral("Surname")), "Adams"); // the card shows it
    EXPECT_EQ(count(), 2);

    // Emptying asks first; "No" keeps the records.
    show(brown);
    trigger("addressmenu_4");
    // The order matters: No leaves Brown in the trash (1 record), so that Yes still has something
    // to remove (0 left).
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        prompter.setNextAnswer(answer);
        whenModal("Trash", [](QWidget* trash) {
            trash->findChild<QPushButton*>(QStringLiteral("Empty"))->click();
            trash->findChild<QPushButton*>(QStringLiteral("Close"))->click();
        });
        trigger("Specialmenu_trash");
        EXPECT_EQ(trash::records(*state.db).size(), answer == Answer::No ? 1 : 0);
    }
    // Both rounds ask about one record, which also shows that No removed nothing.
    EXPECT_EQ(prompter.texts(), QStringList(2, TrashWindow::emptyQuestion(1)));
}

TEST_F(TrashWindowTest, UndoFromTheMenuPutsTheLastSaveBack) {
    const int adams = addRecord(QStringLiteral("Adams"));
    window->updateMenuStates();
    show(adams);
    // Typed as real key events, so the card sees an edit made by a user before the save.
    QTest::keyClicks(child<QWidget>("Text2"), QStringLiteral("Dr"));
    trigger("addressmenu_3");
    ASSERT_EQ(stored(adams, QStringLiteral("Title")).toString(), "Dr");
    trigger("addressmenu_undo");
    EXPECT_EQ(stored(adams, QStringLiteral("Title")).toString(), "");
    EXPECT_EQ(shown(QStringLiteral("Title")), "");
    window->updateMenuStates();
    // After one undo there is nothing further to take back, so the refreshed menu disables the
    // entry.
    EXPECT_FALSE(menuAction(QStringLiteral("addressmenu_undo"))->isEnabled());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join("|").toStdString();
}

} // namespace
} // namespace qb::test
