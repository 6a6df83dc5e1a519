/*
 * Checks the rounding of the percentage as plain arithmetic, then paints a strip and samples
 * single pixels of its image to tell bar, caption and background apart.
 */
#include "widgets/ProgressStrip.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qb;

TEST(ProgressStrip, PercentRoundsHalvesToEvenAndStopsAt100) {
    struct Case {
        qint64 done, total;
        int percent;
    };
    // Halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives
    // 38. More done than the total stops at 100, and a total of 0 also gives 100 rather than a
    // division by zero.
    for (const Case& c :
         {Case{0, 10, 0}, Case{1, 8, 12}, Case{3, 8, 38}, Case{1, 200, 0}, Case{3, 200, 2},
          Case{2, 3, 67}, Case{10, 10, 100}, Case{25, 10, 100}, Case{5, 0, 100}})
        EXPECT_EQ(ProgressStrip::percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST(ProgressStrip, DrawsTheCaptionOverAFilledBar) {
    ProgressStrip strip;
    strip.resize(400, strip.height());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));

    DrawProgressStrip(strip, QStringLiteral("Rebuilding List ("), 1, 4);
    EXPECT_EQ(strip.text(), QStringLiteral("Rebuilding List (25%)"));
    const QImage& img = strip.image();
    ASSERT_EQ(img.size(), QSize(400, strip.height()));
    const int bottom = img.height() - 1;
    // The bar is the fore colour drawn not-xor over the grey: NOT(80^C0, 00^C0, 00^C0).
    EXPECT_EQ(QColor(img.pixel(5, 2)), QColor(0xBF, 0x3F, 0x3F));
    // A quarter of 400 pixels puts the bar's edge at x = 100, so 95 is inside it and 105 is
    // outside.
    EXPECT_EQ(QColor(img.pixel(95, bottom)), QColor(0xBF, 0x3F, 0x3F));
    EXPECT_EQ(QColor(img.pixel(105, 2)), QColor(0xC0, 0xC0, 0xC0));
    // The caption is centred: text pixels on both halves of the middle.
    auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < img.height(); ++y)
                if (QColor(img.pixel(x, y)) != QColor(0xC0, 0xC0, 0xC0))
                    return true;
        return false;
    };
    // Both ranges lie right of the bar, so a pixel that isn't grey there can only be caption.
    EXPECT_TRUE(inked(150, 200));
    EXPECT_TRUE(inked(200, 250));
    EXPECT_FALSE(inked(350, 400));

    DrawProgressStrip(strip, QStringLiteral("Rebuilding List ("), 4, 4);
    EXPECT_EQ(QColor(strip.image().pixel(399, 2)), QColor(0xBF, 0x3F, 0x3F));
    strip.clear();
    EXPECT_EQ(strip.text(), QString());
    EXPECT_EQ(QColor(strip.image().pixel(5, 2)), QColor(0xC0, 0xC0, 0xC0));
}
