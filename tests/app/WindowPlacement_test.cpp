/*
 * Checks the two calculations behind placing a window: moving a frame wholly onto a screen, and
 * working out the frame of a window. Both take plain rectangles and return plain values, so the
 * tests need no real window or monitor.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace qb;

TEST(WindowPlacementTest, KeepsAWholeWindowAndBringsAnyOtherWhollyOntoAScreen) {
    const QList<QRect> oneScreen{QRect(0, 0, 1920, 1080)};
    // A second monitor to the right of the first, smaller and lower.
    const QList<QRect> twoScreens{QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 800)};
    // `expected` is the top left corner after the move. For a frame 640 wide at 1800 the furthest
    // left edge that fits is 1920 - 640 = 1280. Across two screens the larger share decides: from
    // 1700, 220 pixels lie on the first and 420 on the second, so the frame moves to 1920. A frame
    // larger than its screen goes to that screen's top left corner.
    struct Case {
        const char* what;
        QList<QRect> screens;
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"on the screen", oneScreen, QRect(100, 100, 640, 480), QPoint(100, 100)},
        {"partly off the right edge", oneScreen, QRect(1800, 100, 640, 480), QPoint(1280, 100)},
        {"status strip below the screen", oneScreen, QRect(100, 800, 640, 480), QPoint(100, 600)},
        {"across both screens: onto the one with more of it", twoScreens,
         QRect(1700, 300, 640, 480), QPoint(1920, 300)},
        // 1280 x 1024 at a scale factor of 2 is 640 x 512 to the program.
        {"design place at twice the scale",
         {QRect(0, 0, 640, 512)},
         QRect(296, 101, 600, 420),
         QPoint(40, 92)},
        {"on the second screen", twoScreens, QRect(2000, 300, 640, 480), QPoint(2000, 300)},
        {"second screen removed", oneScreen, QRect(2000, 300, 640, 480), QPoint(1280, 300)},
        {"far off every screen: onto the nearest", twoScreens, QRect(9000, 9000, 640, 480),
         QPoint(2560, 520)},
        {"title bar above the screen", oneScreen, QRect(300, -200, 640, 480), QPoint(300, 0)},
        {"only a sliver of the top edge shown", oneScreen, QRect(1900, 500, 640, 480),
         QPoint(1280, 500)},
        {"larger than the screen", oneScreen, QRect(2500, 50, 2400, 1200), QPoint(0, 0)},
        {"mini window in the gap below the second screen", twoScreens, QRect(2500, 1050, 48, 55),
         QPoint(2500, 945)},
        {"no screens", {}, QRect(-5000, -5000, 10, 10), QPoint(-5000, -5000)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepOnScreen(c.frame, c.screens), c.expected) << c.what;
}

TEST(WindowPlacementTest, FrameOfAWindowNotYetFramedAddsTheExpectedTitleBar) {
    // In the order left, top, right, bottom: the width becomes 600 + 4 + 4 = 608 and the height
    // 400 + 30 + 4 = 434, while the position stays.
    const QMargins expected(4, 30, 4, 4);
    // Not framed yet: the frame geometry is the window's own.
    EXPECT_EQ(windowFrame(QRect(10, 20, 600, 400), QRect(10, 20, 600, 400), expected),
              QRect(10, 20, 608, 434));
    // Framed: the window system's frame is taken as it is.
    EXPECT_EQ(windowFrame(QRect(10, 20, 602, 425), QRect(11, 44, 600, 400), expected),
              QRect(10, 20, 602, 425));
}
