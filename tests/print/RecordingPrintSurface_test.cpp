/*
 * Checks the in-memory print surface that the printing tests measure and read back. It has to act
 * like a printer with fixed font metrics: measures start in twips and change to inches on request,
 * pages begin when something is printed, and a chosen text can be made to fail. The line lengths
 * and page breaks expected in the other print tests rest on these numbers.
 */
#include "print/RecordingPrintSurface.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(RecordingPrintSurface, MeasuresInTwipsThenInches) {
    RecordingPrintSurface s;
    s.setFontName(QStringLiteral("Courier New"));
    s.setFontSize(12);
    // At 12 points a Courier New character is 144 twips wide, a tenth of the 1440 twips in an
    // inch. After setScaleInches the same character measures 0.1.
    EXPECT_DOUBLE_EQ(s.textWidth(QStringLiteral("abc")), 3 * 144.0);
    EXPECT_DOUBLE_EQ(s.pageWidth(), 11906.0);
    s.setScaleInches();
    EXPECT_DOUBLE_EQ(s.textWidth(QStringLiteral("abcd")), 0.4);
    EXPECT_DOUBLE_EQ(s.textHeight(QStringLiteral("A")), 0.1875);
    // A block of lines: the widest line and the total height.
    EXPECT_DOUBLE_EQ(s.textWidth(QStringLiteral("ab\nabcde\nc")), 0.5);
    EXPECT_DOUBLE_EQ(s.textHeight(QStringLiteral("ab\nabcde\nc")), 3 * 0.1875);
    // Page size stays in twips.
    EXPECT_DOUBLE_EQ(s.pageHeight(), 16838.0);
}

TEST(RecordingPrintSurface, ProportionalAndSteppedFonts) {
    RecordingPrintSurface s;
    s.setFontName(QStringLiteral("Arial"));
    EXPECT_LT(s.textWidth(QStringLiteral("I")), s.textWidth(QStringLiteral("W")));
    // A font with fixed sizes takes one of its own for any size asked. Here 11 gives the same
    // height as 10, and 4, below the smallest, also gives 10. For 14 the test asks just that the
    // line be taller.
    s.setFontName(QStringLiteral("Courier")); // sizes 10, 12, 15
    s.setFontSize(11);
    const double at11 = s.textHeight(QStringLiteral("A"));
    s.setFontSize(10);
    EXPECT_DOUBLE_EQ(s.textHeight(QStringLiteral("A")), at11);
    s.setFontSize(4);
    EXPECT_DOUBLE_EQ(s.textHeight(QStringLiteral("A")), at11);
    s.setFontSize(14);
    EXPECT_GT(s.textHeight(QStringLiteral("A")), at11);
    ASSERT_EQ(s.fontCount(), 3);
    EXPECT_EQ(s.fontNameAt(2), QStringLiteral("Arial"));
    // Font indexes run from 0 to fontCount() - 1, and one past the end throws.
    EXPECT_THROW(s.fontNameAt(3), PrintError);
}

TEST(RecordingPrintSurface, PagesLinesPositionsAndOrientation) {
    RecordingPrintSurface s;
    s.setScaleInches();
    s.setOrientation(PrintOrientation::Landscape);
    s.newPage(); // nothing printed yet: no empty sheet
    s.printText(QStringLiteral("ab"));
    // printText leaves the position after the text, two characters of 0.1 inch along. printLine
    // then returns to the left edge and moves down one line.
    EXPECT_DOUBLE_EQ(s.currentX(), 0.2);
    s.printLine(QStringLiteral("c"));
    EXPECT_DOUBLE_EQ(s.currentX(), 0.0);
    EXPECT_DOUBLE_EQ(s.currentY(), 0.1875);
    s.setOrientation(PrintOrientation::Portrait); // too late for this document
    s.newPage();
    EXPECT_DOUBLE_EQ(s.currentY(), 0.0);
    s.printLine(QStringLiteral("second"));
    s.endDocument();
    ASSERT_EQ(s.pages().size(), 2u);
    // lines() gives what printLine printed, so the "ab" sent through printText is not in it.
    EXPECT_EQ(s.pages()[0].lines(), QStringList{QStringLiteral("c")});
    EXPECT_EQ(s.pages()[1].lines(), QStringList{QStringLiteral("second")});
    EXPECT_EQ(s.pages()[1].orientation, PrintOrientation::Landscape);
    // The width is still the long side, so the late change to portrait was ignored. It is in twips
    // although the scale is inches.
    EXPECT_DOUBLE_EQ(s.pageWidth(), 16838.0);
    EXPECT_TRUE(s.documentEnded());
}

TEST(RecordingPrintSurface, InjectedFailureThrows) {
    RecordingPrintSurface s;
    s.failAtText(2);
    s.printLine(QStringLiteral("one"));
    EXPECT_THROW(s.printLine(QStringLiteral("two")), PrintError);
    // The failure happens once. The text that threw is not recorded, and printing carries on after
    // it on the same page.
    s.printLine(QStringLiteral("three"));
    ASSERT_EQ(s.pages().size(), 1u);
    EXPECT_EQ(s.pages()[0].lines(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
}

} // namespace
} // namespace qb
