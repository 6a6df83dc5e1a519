// The toolbar and its tooltips in the real main window: the buttons run the
// window's commands in the views they work in, and a tooltip shows over a
// button.
#include "MainWindowFixture.h"
#include "data/RecordList.h"
#include "data/RecordListFormat.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/RecordListPanes.h"
#include "ui/main/ToolTipController.h"
#include "ui/main/ToolTipWindow.h"
#include "ui/main/ToolbarButton.h"

#include <QAction>
#include <QCursor>
#include <QListView>
#include <QTimer>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

class MainWindowToolbarTest : public MainWindowTest {
protected:
    void press(ToolId id) {
        QTest::mousePress(window->toolbar()->button(id), Qt::LeftButton);
        QTest::mouseRelease(window->toolbar()->button(id), Qt::LeftButton);
    }
    QString number() const { return window->card().Label22(); }
};

TEST_F(MainWindowToolbarTest, ButtonsRunTheWindowsCommandsInTheirViews) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const int baker = addRecord(QStringLiteral("Baker"));
    const int clark = addRecord(QStringLiteral("Clark"));
    int prints = 0, listings = 0, minimised = 0;
    QObject::connect(window.get(), &MainWindow::printRecordRequested, [&] { ++prints; });
    QObject::connect(window.get(), &MainWindow::printListingRequested, [&] { ++listings; });
    QObject::connect(window.get(), &MainWindow::minimiseRequested, [&] { ++minimised; });
    window->updateMenuStates(); // the print buttons trigger the menu's print item

    // Record view: the moves, new, save, print.
    const std::pair<ToolId, int> moves[] = {{ToolId::First, adams},
                                            {ToolId::Next, baker},
                                            {ToolId::Last, clark},
                                            {ToolId::Previous, baker}};
    for (const auto& [id, expected] : moves) {
        press(id);
        EXPECT_EQ(number(), QString::number(expected)) << int(id);
    }
    press(ToolId::New);
    EXPECT_EQ(number(), QString());
    EXPECT_TRUE(child("Text2")->hasFocus());
    QTest::keyClicks(child("Text4"), QStringLiteral("Dunn"));
    press(ToolId::Save);
    const int dunn = number().toInt();
    EXPECT_GT(dunn, clark);
    EXPECT_EQ(stored(dunn, QStringLiteral("Surname")).toString(), QStringLiteral("Dunn"));
    press(ToolId::Print);
    EXPECT_EQ(prints, 1);
    // Refresh and record details do nothing in the record view.
    press(ToolId::Refresh);
    press(ToolId::Details);
    EXPECT_EQ(listPanes()->lineCount(), 0);
    EXPECT_FALSE(window->isListView());

    // List view: print lists, delete removes the selected line's record,
    // refresh reads the file again, the record view's buttons do nothing.
    window->recordList().RebuildList();
    press(ToolId::List);
    ASSERT_TRUE(window->isListView());
    EXPECT_TRUE(window->toolbar()->isListView());
    press(ToolId::Print);
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(prints, 1);
    const int bakerRow = FindRecordLine(*listPanes(), baker);
    ASSERT_GE(bakerRow, 0);
    listPanes()->selectRow(bakerRow);
    press(ToolId::Delete);
    EXPECT_TRUE(stored(baker, QStringLiteral("Surname")).isNull());
    EXPECT_EQ(List1()->model()->rowCount(), 3);
    EXPECT_EQ(label("Label21"), QStringLiteral("3"));
    for (ToolId id : {ToolId::New, ToolId::Save, ToolId::Next, ToolId::List})
        press(id);
    EXPECT_TRUE(window->isListView());
    EXPECT_EQ(List1()->model()->rowCount(), 3);
    otherConnection()->Execute(QStringLiteral(
        "INSERT INTO Records (Record_Number, Surname, Locked_Flag) VALUES (90, 'Evans', '')"));
    press(ToolId::Refresh);
    EXPECT_EQ(List1()->model()->rowCount(), 4);
    EXPECT_FALSE(window->toolbar()->button(ToolId::Refresh)->pressedPicture()->isVisible());

    listPanes()->selectRow(FindRecordLine(*listPanes(), adams));
    press(ToolId::Details);
    EXPECT_FALSE(window->isListView());
    EXPECT_EQ(number(), QString::number(adams));

    press(ToolId::Minimise);
    EXPECT_EQ(minimised, 1);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
}

// A button held down keeps its picture while the mouse stays down, unless
// its command stopped short (refused, declined or failed): then the window
// lets go of it at once. A list build shows Image18 in the list view and
// keeps "&Preferences" off while it runs.
TEST_F(MainWindowToolbarTest, TheWindowShowsWhatTheCommandsAndTheListBuildDid) {
    const int adams = addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Baker"));
    const auto heldAfterPress = [&](ToolId id) {
        ToolbarButton* b = window->toolbar()->button(id);
        QTest::mousePress(b, Qt::LeftButton);
        const bool held = b->pressedPicture()->isVisible();
        QTest::mouseRelease(b, Qt::LeftButton);
        return held;
    };
    show(adams);
    EXPECT_TRUE(heldAfterPress(ToolId::Next));
    EXPECT_FALSE(heldAfterPress(ToolId::Next)); // "There Are No More Records"
    EXPECT_TRUE(heldAfterPress(ToolId::First));
    otherConnection()->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = 'bob'"));
    EXPECT_FALSE(heldAfterPress(ToolId::Save)); // locked by bob
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("There Are No More Records"),
                           QStringLiteral("This record is currently locked by bob.\n"
                                          "No modifications are allowed.")}));

    // Enough rows for the build to let window events through while it runs.
    otherConnection()->Execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 160) "
        "INSERT INTO Records (Record_Number, Surname, Locked_Flag) SELECT i, 'Row' || i, '' "
        "FROM n"));
    otherConnection()->Execute(
        QStringLiteral("UPDATE Header SET Record_Count = (SELECT COUNT(*) FROM Records), "
                       "Next_Record_Number = (SELECT MAX(Record_Number) + 1 FROM Records)"));
    ops().refreshHeaderCounters();

    QAction* preferences = menuAction(QStringLiteral("filemenu_1"));
    ToolbarButton* refresh = window->toolbar()->button(ToolId::Refresh);
    QList<std::pair<bool, bool>> during; // Image18 shown, "&Preferences" enabled
    auto* watch = new QTimer(window.get());
    watch->setInterval(0);
    QObject::connect(watch, &QTimer::timeout, watch, [&] {
        if (state.listBuilding)
            during << std::pair(refresh->pressedPicture()->isVisible(), preferences->isEnabled());
    });
    watch->start();
    // (The build's last events run after it showed that it ended.)
    window->recordList().RebuildList(); // in the record view
    ASSERT_FALSE(during.isEmpty());
    EXPECT_EQ(during.first(), std::pair(false, false));
    EXPECT_FALSE(refresh->pressedPicture()->isVisible());
    EXPECT_TRUE(preferences->isEnabled());

    press(ToolId::List);
    during.clear();
    window->recordList().RebuildList(); // in the list view
    ASSERT_FALSE(during.isEmpty());
    EXPECT_EQ(during.first(), std::pair(true, false));
    EXPECT_FALSE(refresh->pressedPicture()->isVisible());
    EXPECT_FALSE(preferences->isEnabled());
    delete watch;
}

TEST_F(MainWindowToolbarTest, TooltipShowsOverAButtonAndGoesOverAGap) {
    state.settingsStore.setInMemory([](Settings& s) { s.AddressFormat = QStringLiteral("1111"); });
    ToolTipController* tips = child<ToolTipController>("tooltips");
    const auto moveTo = [](QWidget* w, QPoint at = QPoint(6, 7)) {
        QCursor::setPos(w->mapToGlobal(at));
        QTest::mouseMove(w, at);
        QCoreApplication::processEvents();
    };
    const auto tipShown = [&] { return tips->window()->isVisible(); };

    moveTo(window->toolbar()->button(ToolId::Find));
    EXPECT_EQ(tips->ToolTipId(), 8);
    ASSERT_TRUE(QTest::qWaitFor(tipShown, 5000));
    EXPECT_EQ(tips->window()->text(), QStringLiteral("Find A Record"));
    EXPECT_EQ(tips->window()->geometry().topLeft(), QCursor::pos() + QPoint(-2, 18));

    moveTo(window->toolbar()->button(ToolId::Print));
    EXPECT_EQ(tips->window()->text(), QStringLiteral("Print Record Details"));
    moveTo(child("Image19"));
    EXPECT_FALSE(tipShown());

    // A side tab hides it too; with the switch off nothing shows.
    moveTo(window->toolbar()->button(ToolId::Save));
    ASSERT_TRUE(QTest::qWaitFor(tipShown, 5000));
    moveTo(child("Label3"));
    EXPECT_FALSE(tipShown());
    state.settingsStore.setInMemory([](Settings& s) { s.AddressFormat = QStringLiteral("1110"); });
    moveTo(window->toolbar()->button(ToolId::Find));
    QTest::qWait(ToolTipController::DelayMs + 300);
    EXPECT_FALSE(tipShown());
}

} // namespace
} // namespace qb::test
