/*
 * Checks how a printer setting is split into font, size and orientation, and how a printer object
 * lays lines out on pages. The output goes to a recording surface, whose pages are then compared
 * line by line. A test sets the paper size, title and column heading before the first line,
 * because that line already brings the page header with it. It calls EndDocument() before reading
 * the pages.
 */
#include "core/AppState.h"
#include "print/PagedPrinting.h"
#include "print/RecordingPrintSurface.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(PrinterSetting, SplitsAtTheCommas) {
    // A size that is missing or not a number becomes 0. The orientation word is kept as written,
    // and only the exact spelling "Landscape" counts as landscape, so "landscape" stays portrait.
    struct Case {
        const char* setting;
        const char* font;
        double size;
        const char* word;
        bool landscape;
    } cases[] = {
        {"Courier,12,Portrait", "Courier", 12, "Portrait", false},
        {"Courier New,10.5,Landscape", "Courier New", 10.5, "Landscape", true},
        {"Lucida Console,9,landscape", "Lucida Console", 9, "landscape", false},
        {"Courier,abc,Landscape", "Courier", 0, "Landscape", true},
        {"Courier,12", "Courier", 12, "", false},
        {"Courier", "Courier", 0, "", false},
        {"", "", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const PrinterSetting p = parsePrinterSetting(QString::fromLatin1(c.setting));
        EXPECT_EQ(p.fontName, QString::fromLatin1(c.font));
        EXPECT_DOUBLE_EQ(p.fontSize, c.size);
        EXPECT_EQ(p.orientationWord, QString::fromLatin1(c.word));
        EXPECT_EQ(p.landscape(), c.landscape);
    }
    EXPECT_EQ(parsePrinterSetting(QStringLiteral("C,1,") + QString(150, QLatin1Char('x')))
                  .orientationWord.size(),
              99);
}

TEST(PagedPrinter, HeaderOnEveryPageAndBreakPastTheDepth) {
    RecordingPrintSurface surface;
    // Three whole inches of paper: 16 lines of 0.1875 inch fit exactly.
    surface.setPaperTwips(11906, 3 * 1440 + 700);
    PagedPrinter printer(surface, QStringLiteral("Courier New,12,Portrait"));
    printer.titleLine = QStringLiteral("Quillbox v1.4c  Staff");
    printer.columnHeading = QStringLiteral("Name  Phone  ");
    // The header takes five of the 16 lines, which leaves 11, so the twelfth line has to open a
    // second page.
    for (int i = 1; i <= 12; ++i)
        printer.PrintPagedLine(QStringLiteral("line %1").arg(i));
    printer.EndDocument();

    // The paper is 5020 twips deep, about 3.49 inches at 1440 to the inch, and only the whole
    // inches count.
    EXPECT_DOUBLE_EQ(printer.pageDepth, 3.0);
    ASSERT_EQ(surface.pages().size(), 2u);
    // The row of dashes is two shorter than the column heading: 13 characters, including the two
    // blanks at its end, give 11 dashes.
    const QStringList header{QStringLiteral("Quillbox v1.4c  Staff"), QStringLiteral("Page : 1"),
                             QString(), QStringLiteral("Name  Phone  "),
                             QStringLiteral("-----------")};
    QStringList first = header;
    for (int i = 1; i <= 11; ++i)
        first << QStringLiteral("line %1").arg(i);
    EXPECT_EQ(surface.pages()[0].lines(), first);
    QStringList second = header;
    second[1] = QStringLiteral("Page : 2");
    second << QStringLiteral("line 12");
    EXPECT_EQ(surface.pages()[1].lines(), second);
    EXPECT_TRUE(surface.documentEnded());
    EXPECT_EQ(printer.pageNumber, 2);

    // Every page starts in the font of the setting, with the underlined
    // space that readies it, at the top-left corner.
    const auto& items = surface.pages()[1].items;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].text, QStringLiteral(" "));
    EXPECT_FALSE(items[0].lineEnd);
    EXPECT_TRUE(items[0].underline);
    EXPECT_EQ(items[0].font, QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(items[1].y, 0.0);
    EXPECT_FALSE(items[1].underline);
}

TEST(PagedPrinter, CutsLinesToThePaperWidth) {
    RecordingPrintSurface surface;
    PagedPrinter printer(surface, QStringLiteral("Courier New,12,Portrait"));
    printer.columnHeading = QString(200, QLatin1Char(' '));
    // A4 portrait is 8.27 inches wide: 82 characters of a tenth of an inch.
    printer.PrintPagedLine(QString(200, QLatin1Char('-')));
    printer.PrintPagedLine(QStringLiteral("short"));
    // A block: characters go from its end while its widest line is too wide.
    printer.PrintPagedLine(QString(90, QLatin1Char('a')) + QStringLiteral("\nb"));
    printer.EndDocument();
    const QStringList lines = surface.pages()[0].lines();
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[3], QString(82, QLatin1Char(' ')));
    EXPECT_EQ(lines[4], QString(82, QLatin1Char('-')));
    EXPECT_EQ(lines[5], QString(82, QLatin1Char('-')));
    EXPECT_EQ(lines[6], QStringLiteral("short"));
    // The block is 92 characters long and loses ten from its end: the "b", the line break and
    // eight of the "a"s. The short second line is lost although it would have fitted.
    EXPECT_EQ(lines[7], QString(82, QLatin1Char('a')));
}

TEST(PagedPrinter, LandscapeOnlyForTheExactWordAndOnlyFromTheFirstPage) {
    for (const char* word : {"Landscape", "landscape", "Portrait", "Sideways"}) {
        SCOPED_TRACE(word);
        RecordingPrintSurface surface; // A4
        PagedPrinter printer(surface, QStringLiteral("Courier New,12,") + QLatin1String(word));
        // Sixty lines need exactly two pages either way: under the five header lines a page holds
        // 53 in portrait and 37 in landscape.
        for (int i = 0; i < 60; ++i)
            printer.PrintPagedLine(QString(200, QLatin1Char('x')));
        printer.EndDocument();
        const bool landscape = QLatin1String(word) == QLatin1String("Landscape");
        ASSERT_EQ(surface.pages().size(), 2u);
        // 11 inches down in portrait (53 lines under the header), 8 in landscape.
        EXPECT_DOUBLE_EQ(printer.pageDepth, landscape ? 8.0 : 11.0);
        EXPECT_EQ(surface.pages()[0].lines().size(), landscape ? 42 : 58);
        for (const auto& page : surface.pages())
            EXPECT_EQ(page.orientation,
                      landscape ? PrintOrientation::Landscape : PrintOrientation::Portrait);
        // 16838 twips across in landscape: 116 characters; 82 in portrait.
        EXPECT_EQ(surface.pages()[0].lines().last().size(), landscape ? 116 : 82);
    }
}

TEST(PagedPrinter, ABlockTallerThanThePageDoesNotLoop) {
    RecordingPrintSurface surface;
    surface.setPaperTwips(11906, 2 * 1440 + 100); // two inches: 10 lines
    PagedPrinter printer(surface, QStringLiteral("Courier New,12,Portrait"));
    printer.PrintPagedLine(QStringLiteral("x"));
    // After the header and "x", four of the ten lines are left, so this block of seven moves to a
    // new page. Only five are free there as well, yet it is printed whole instead of causing
    // another break.
    printer.PrintPagedLine(QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    printer.EndDocument();
    ASSERT_EQ(surface.pages().size(), 2u);
    EXPECT_EQ(surface.pages()[1].lines().last(), QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
}

TEST(PagedPrinter, VersionTitle) {
    // The prompter is declared before the state that is built on it, so it is destroyed after it.
    test::ScriptedPrompter prompter;
    AppState state(prompter);
    EXPECT_EQ(programVersionTitle(state), QStringLiteral("Quillbox v1.4c"));
}

} // namespace
} // namespace qb
