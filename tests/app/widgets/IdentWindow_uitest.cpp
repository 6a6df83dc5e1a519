/*
 * Checks the two ways IdentWindow comes up: built directly it is the start splash, and through
 * showAbout it is a modal About box with an OK button. Both work on a shared AppState, where
 * SplashDone and ReplyFlag carry the outcome. The fixture builds that state on the prompter of the
 * test environment.
 */
#include "app/widgets/IdentWindow.h"
#include "core/AppState.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qb;

class IdentWindowTest : public test::TestEnv {
protected:
    AppState state{prompter};
};

TEST_F(IdentWindowTest, StartupModeIsASplashThatIsDoneAtOnce) {
    state.ReplyFlag = "0";
    IdentWindow ident(state);
    EXPECT_FALSE(ident.aboutMode());
    EXPECT_TRUE(state.SplashDone);
    EXPECT_EQ(ident.height(), 3500 / 15);
    ident.show();
    EXPECT_FALSE(ident.findChild<QPushButton*>("Command1")->isVisible());
    EXPECT_EQ(ident.findChild<QLabel*>("Label1")->text(), "v1.4c (32 bit)");
    // The timer sets the flag again after 3000 ms.
    state.SplashDone = false;
    auto* timer = ident.findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 3000);
    QSignalSpy spy(timer, &QTimer::timeout);
    ASSERT_TRUE(spy.wait(4000));
    EXPECT_TRUE(state.SplashDone);
}

TEST_F(IdentWindowTest, AboutModeShowsOkAndLeavesReplyFlagEmpty) {
    state.ReplyFlag = "0";
    bool sawAbout = false;
    // showAbout does not return while the box is open, so the checks are queued first and run
    // inside its event loop; the click on OK ends it. sawAbout proves that they ran.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<IdentWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        sawAbout = about->aboutMode() && state.ReplyFlag == "1" && about->height() == 4100 / 15;
        auto* ok = about->findChild<QPushButton*>("Command1");
        EXPECT_TRUE(ok->isVisible());
        EXPECT_EQ(ok->text(), "&OK");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    IdentWindow::showAbout(state);
    EXPECT_TRUE(sawAbout);
    EXPECT_EQ(state.ReplyFlag, "");
}
