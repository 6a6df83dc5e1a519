// Tooltips of the toolbar on their own: a window with the toolbar, a card
// picture holding a text box, and a side tab, with the tooltip switch taken
// from the fourth character of "Address Format".
#include "core/AppState.h"
#include "support/ScriptedPrompter.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/ToolTipController.h"
#include "ui/main/ToolTipWindow.h"
#include "ui/main/ToolbarButton.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace qb::test {
namespace {

// Drives a tooltip controller with simulated pointer moves and checks which text appears, where
// and when. Widgets report numbers to the controller, which keeps the latest one; a button's
// number starts a delay before the first tooltip, while 0 hides it. SetUp builds the widgets,
// connects them to the controller and shows the window, since the moves need real screen
// positions. Tests then call moveTo and either check at once or wait through waitForTip.
class ToolTipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fourth "1" switches tooltips on, and it is set before the controller is built.
        state.settingsStore.setInMemory(
            [](Settings& s) { s.AddressFormat = QStringLiteral("1111"); });
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        toolbar = new MainToolbar(state, window.get());
        card = new QWidget(window.get());
        card->setObjectName(QStringLiteral("Image1"));
        card->setMinimumSize(300, 120);
        box = new QLineEdit(card);
        box->setObjectName(QStringLiteral("Text2"));
        box->setGeometry(20, 20, 120, 24);
        sideTab = new QWidget(window.get());
        sideTab->setObjectName(QStringLiteral("Label3"));
        sideTab->setFixedHeight(40);
        column->addWidget(toolbar);
        column->addWidget(card);
        column->addWidget(sideTab);

        tips = std::make_unique<ToolTipController>(state, &MainToolbar::tooltipText);
        toolbar->reportTooltipsTo(*tips);
        // The text box inside the card is deliberately not watched, so that one test can cover a
        // control that reports nothing.
        tips->watch(card, 0);
        tips->watch(window.get(), 0);
        tips->watch(sideTab, 15);

        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The controller goes first, while the widgets it watches still exist. Deleting the window
    // then deletes its children, so the raw pointers dangle from here on.
    void TearDown() override {
        tips.reset();
        window.reset();
    }

    // The position is in the widget's own coordinates. Setting the real cursor matters because the
    // tests compare tooltip positions with QCursor::pos(); the simulated move supplies the mouse
    // event.
    void moveTo(QWidget* w, QPoint at = QPoint(5, 5)) {
        QCursor::setPos(w->mapToGlobal(at));
        QTest::mouseMove(w, at);
        QCoreApplication::processEvents();
    }
    QWidget* button(ToolId id) { return toolbar->button(id); }
    ToolTipWindow* frmHelp() { return tips->window(); }
    bool tipShown() { return frmHelp()->isVisible(); }
    // The first tooltip comes after the wait, so this waits for it.
    bool waitForTip() {
        // Runs the event loop so the delay timer can fire, and returns as soon as the tooltip is
        // visible or after 5000 ms.
        return QTest::qWaitFor([&] { return tipShown(); }, 5000);
    }

    // Declared before the state, which is constructed from it, and so destroyed after it.
    ScriptedPrompter prompter;
    AppState state{prompter};
    std::unique_ptr<QWidget> window;
    MainToolbar* toolbar = nullptr;
    QWidget* card = nullptr;
    QLineEdit* box = nullptr;
    QWidget* sideTab = nullptr;
    std::unique_ptr<ToolTipController> tips;
};

TEST_F(ToolTipsTest, RestingOnAButtonShowsItsTextUnderThePointer) {
    moveTo(button(ToolId::Find), QPoint(6, 7));
    EXPECT_EQ(tips->ToolTipId(), 8);
    EXPECT_FALSE(tipShown()); // not at once
    EXPECT_TRUE(tips->delayTimer()->isActive());
    ASSERT_TRUE(waitForTip());

    ToolTipWindow* tip = frmHelp();
    EXPECT_EQ(tip->objectName(), QStringLiteral("frmHelp"));
    EXPECT_EQ(tip->text(), QStringLiteral("Find A Record"));
    EXPECT_EQ(tip->label()->objectName(), QStringLiteral("Label1"));
    const QPoint pointer = QCursor::pos();
    // The tooltip sits 2 left of the pointer and 18 below it: a pointer at (100, 200) gives a top
    // left corner of (98, 218).
    EXPECT_EQ(tip->geometry().topLeft(), pointer + QPoint(-2, 18));
    // The window leaves room around its label: a label of 80 by 14 needs a window of 84 by 16.
    EXPECT_EQ(tip->size(), tip->label()->size() + QSize(4, 2));
    EXPECT_TRUE(tip->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(tip->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(tip->palette().color(QPalette::Window), QColor(255, 255, 128));
    EXPECT_FALSE(tip->isActiveWindow());
}

TEST_F(ToolTipsTest, AShownTooltipFollowsThePointerAtOnce) {
    moveTo(button(ToolId::Find));
    ASSERT_TRUE(waitForTip());

    // Onto the next button: the text changes without a wait.
    moveTo(button(ToolId::Print), QPoint(9, 4));
    EXPECT_TRUE(tipShown());
    EXPECT_EQ(frmHelp()->text(), QStringLiteral("Print Record Details"));
    EXPECT_EQ(frmHelp()->geometry().topLeft(), QCursor::pos() + QPoint(-2, 18));
    EXPECT_EQ(tips->shownNumber(), 9);

    // Onto a gap between the groups: hidden at once.
    moveTo(toolbar->findChild<QWidget*>(QStringLiteral("Image22")), QPoint(2, 2));
    EXPECT_EQ(tips->ToolTipId(), 0);
    EXPECT_FALSE(tipShown());

    // The next button waits again; a side tab hides too.
    moveTo(button(ToolId::Save));
    EXPECT_FALSE(tipShown());
    ASSERT_TRUE(waitForTip());
    EXPECT_EQ(frmHelp()->text(), QStringLiteral("Save Current Record"));
    moveTo(sideTab);
    // The number is still recorded although no tooltip is shown for it.
    EXPECT_EQ(tips->ToolTipId(), 15);
    EXPECT_FALSE(tipShown());
}

TEST_F(ToolTipsTest, AControlReportingNothingLeavesTheTooltipShown) {
    moveTo(button(ToolId::Minimise));
    ASSERT_TRUE(waitForTip());
    EXPECT_EQ(frmHelp()->text(), QStringLiteral("Minimise Main Window"));
    moveTo(box);
    EXPECT_TRUE(tipShown());
    // Still the Minimise button's number, as the box sent none to replace it.
    EXPECT_EQ(tips->ToolTipId(), 13);
    // The card around the box reports 0.
    moveTo(card, QPoint(250, 100));
    EXPECT_FALSE(tipShown());
}

TEST_F(ToolTipsTest, TheSwitchIsTheFourthCharacterOfAddressFormat) {
    // Only the fourth character is off here, and only the fourth is on in "0001" below, so reading
    // a different position would fail one of the two halves.
    state.settingsStore.setInMemory([](Settings& s) { s.AddressFormat = QStringLiteral("1110"); });
    moveTo(button(ToolId::Find));
    EXPECT_FALSE(tips->delayTimer()->isActive());
    // A direct call skips the pointer and the timer, yet must obey the switch too.
    tips->ShowTooltip(QStringLiteral("Find A Record"));
    EXPECT_FALSE(tipShown());

    state.settingsStore.setInMemory([](Settings& s) { s.AddressFormat = QStringLiteral("0001"); });
    moveTo(button(ToolId::Next));
    ASSERT_TRUE(waitForTip());
    EXPECT_EQ(frmHelp()->text(), QStringLiteral("Move To Next Record"));
    // Switched off in the preferences: hidden at once.
    state.settingsStore.setInMemory([](Settings& s) { s.AddressFormat = QStringLiteral("0000"); });
    // The test announces the new setting itself; the check follows without running the event loop.
    tips->switchChanged();
    EXPECT_FALSE(tipShown());
}

TEST_F(ToolTipsTest, HidingTheWindowHidesTheTooltip) {
    moveTo(button(ToolId::Minimise));
    ASSERT_TRUE(waitForTip());
    window->hide();
    EXPECT_FALSE(tipShown());
    // Hiding the window also clears the current number, not just the tooltip.
    EXPECT_EQ(tips->ToolTipId(), 0);
}

TEST_F(ToolTipsTest, ShowTooltipWithAnEmptyTextHides) {
    moveTo(button(ToolId::Find));
    // Called directly, the text shows without the delay, so no wait is needed before the check.
    tips->ShowTooltip(QStringLiteral("Something"));
    EXPECT_TRUE(tipShown());
    tips->ShowTooltip(QString());
    EXPECT_FALSE(tipShown());
}

} // namespace
} // namespace qb::test
