/*
 * Shows a real MiniWindow and sends mouse events to its image areas, counting the restore and
 * close signals and comparing positions for the drag, then builds one window per setting value to
 * read its stay-on-top flag.
 */
#include "core/AppState.h"
#include "support/TestEnv.h"
#include "ui/main/MiniWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace qb;

class MiniWindowTest : public test::TestEnv {
protected:
    AppState state{prompter};
};

TEST_F(MiniWindowTest, AreasRestoreCloseAndDrag) {
    MiniWindow mini(state);
    // Integer division at 15 units to a pixel: 720 / 15 is 48 and 830 / 15 is 55, the remainder
    // dropped.
    EXPECT_EQ(mini.size(), QSize(720 / 15, 830 / 15));
    EXPECT_TRUE(mini.windowFlags() & Qt::FramelessWindowHint);
    int restored = 0, closed = 0;
    QObject::connect(&mini, &MiniWindow::restoreRequested, [&] { ++restored; });
    QObject::connect(&mini, &MiniWindow::closeRequested, [&] { ++closed; });
    mini.move(200, 150);
    mini.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mini));

    auto* image3 = mini.findChild<QWidget*>("Image3");
    auto* image4 = mini.findChild<QWidget*>("Image4");
    QTest::mousePress(image3, Qt::LeftButton);
    EXPECT_TRUE(image4->isVisible());
    QTest::mouseRelease(image3, Qt::LeftButton);
    EXPECT_FALSE(image4->isVisible());
    EXPECT_EQ(restored, 1);
    EXPECT_FALSE(mini.isVisible());

    // The restore hid the window, so it has to be shown again before the other areas can be used.
    mini.show();
    QTest::mouseClick(mini.findChild<QWidget*>("Image1"), Qt::LeftButton);
    EXPECT_EQ(closed, 1);

    auto* image2 = mini.findChild<QWidget*>("Image2");
    const QPoint before = mini.pos();
    QTest::mousePress(image2, Qt::LeftButton, {}, QPoint(2, 2));
    // Built by hand so the event reports the left button as held. The press was at (2, 2) and this
    // goes to (12, 7), so the window must shift by (10, 5).
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 7), image2->mapToGlobal(QPointF(12, 7)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(image2, &move);
    QTest::mouseRelease(image2, Qt::LeftButton, {}, QPoint(12, 7));
    EXPECT_EQ(mini.pos(), before + QPoint(10, 5));
}

TEST_F(MiniWindowTest, AlwaysOnTopFollowsTheSetting) {
    state.settingsStore.setInMemory([](Settings& s) { s.AlwaysOnTop = 1; });
    MiniWindow onTop(state);
    EXPECT_TRUE(onTop.windowFlags() & Qt::WindowStaysOnTopHint);
    state.settingsStore.setInMemory([](Settings& s) { s.AlwaysOnTop = 0; });
    MiniWindow plain(state);
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowStaysOnTopHint);
}
