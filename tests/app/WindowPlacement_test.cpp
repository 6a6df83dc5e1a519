#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace qb;

TEST(WindowPlacementTest, KeepsAReachableWindowAndBringsBackALostOne) {
    const QList<QRect> oneScreen{QRect(0, 0, 1920, 1080)};
    // A second monitor to the right of the first, smaller and lower.
    const QList<QRect> twoScreens{QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 800)};
    struct Case {
        const char* what;
        QList<QRect> screens;
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"on the screen", oneScreen, QRect(100, 100, 640, 480), QPoint(100, 100)},
        {"partly off the right edge, grip shown", oneScreen, QRect(1800, 100, 640, 480),
         QPoint(1800, 100)},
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
