/*
 * Checks the printed listing of the record on the card. Each test types values into the card,
 * calls PrintCurrentRecord with a surface that records pages instead of printing them, and
 * compares the recorded lines, mostly through body(), which drops the page header. Extra field
 * labels, paper size and printer settings have to be set before the call. Refusals and printer
 * failures are checked through the prompter's messages.
 */
#include "data/RecordTestFixture.h"
#include "print/RecordPrintout.h"
#include "print/RecordingPrintSurface.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

class RecordPrintoutTest : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        if (IsSkipped())
            return;
        // The third part sets the orientation, and with it the length of the rules: 82 characters
        // in portrait here, 116 in the landscape test.
        state.settingsStore.setInMemory([](Settings& s) {
            s.PrinterCharacteristics = QStringLiteral("Courier New,12,Portrait");
        });
    }
    // The lines of page `page` below its five header lines.
    QStringList body(int page = 0) const { return surface.pages().at(size_t(page)).lines().mid(5); }
    static QString dashes(int n) { return QString(n, QLatin1Char('-')); }
    // Labels fill a column of 20 characters. An empty label gives 20 blanks, the indent of address
    // lines that follow the first. A longer label would not be cut but would push its value to the
    // right.
    static QString pad(const char* label) {
        return QString::fromLatin1(label).leftJustified(20, QLatin1Char(' '));
    }

    RecordingPrintSurface surface;
};

TEST_F(RecordPrintoutTest, OnlyASurname) {
    type(QStringLiteral("Surname"), QStringLiteral("Smith"));
    PrintCurrentRecord(*ops, surface);
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_EQ(surface.pages().size(), 1u);
    const QStringList lines = surface.pages()[0].lines();
    // Stops the test here if the header is short, because the lines below index into it.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Quillbox v1.4c Record Listing"));
    EXPECT_EQ(lines[1], QStringLiteral("Page : 1"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QString(82, QLatin1Char(' ')));
    EXPECT_EQ(lines[4], dashes(82));
    // The name line joins title, first name and surname with blanks even when parts are empty, so
    // a surname alone has two blanks before it.
    EXPECT_EQ(body(), (QStringList{pad("Name") + QStringLiteral("  Smith"), dashes(82)}));
    EXPECT_TRUE(surface.documentEnded());
}

// Fills nearly every field to fix the order of the sections and the rules between them. The
// initials are typed but expected nowhere, the company name keeps a blank at its end, and the
// comments are recorded as one text with the line break inside, so they make a single entry in the
// list.
TEST_F(RecordPrintoutTest, EveryLineInOrderWithLabelsAndRules) {
    const std::pair<const char*, const char*> values[] = {
        {"Title", "Mr"},
        {"First_Name", "John"},
        {"Surname", "Smith"},
        {"Initials", "JL"},
        {"Address_Line_1", "12 High St"},
        {"Address_Line_2", "Flat 2"},
        {"Address_Line_3", "Rear"},
        {"Suburb", "Leeds"},
        {"State", "Yorks"},
        {"Postcode", "LS1 1AA"},
        {"Country", "UK"},
        {"Telephone", "0113 1"},
        {"Fax", "0113 2"},
        {"Mobile_Telephone", "07700 3"},
        {"Company_Name", "Acme"},
        {"Company_Telephone", "0113 4"},
        {"Extra_Field_1", "Blue"},
        {"Extra_Field_3", "Tuesday"},
        {"Comments", "Line one\nLine two"},
    };
    for (const auto& [column, value] : values)
        type(QString::fromLatin1(column), QString::fromLatin1(value));
    // Index 0 goes with Extra_Field_1 and index 2 with Extra_Field_3. The second extra field has
    // no value, so no line is expected for it.
    state.header.XF[0] = QStringLiteral("Colour");
    state.header.XF[2] = QStringLiteral("Delivery Day");
    PrintCurrentRecord(*ops, surface);
    const QStringList expected{
        pad("Name") + QStringLiteral("Mr John Smith"),
        pad("Company Name") + QStringLiteral("Acme "),
        pad("Address") + QStringLiteral("12 High St"),
        pad("") + QStringLiteral("Flat 2"),
        pad("") + QStringLiteral("Rear"),
        pad("") + QStringLiteral("Leeds"),
        pad("") + QStringLiteral("Yorks"),
        pad("") + QStringLiteral("LS1 1AA"),
        pad("") + QStringLiteral("UK"),
        pad("Telephone") + QStringLiteral("0113 1"),
        pad("Fax") + QStringLiteral("0113 2"),
        QStringLiteral("Mobile Telephone    07700 3"),
        QStringLiteral("Company Telephone   0113 4"),
        dashes(82),
        pad("Colour") + QStringLiteral("Blue"),
        pad("Delivery Day") + QStringLiteral("Tuesday"),
        dashes(82),
        QStringLiteral("Comments"),
        QStringLiteral("Line one\nLine two"),
        dashes(82),
    };
    EXPECT_EQ(body(), expected);
}

// The "Address" label belongs to the first address line only: when that is empty, the later ones
// are still printed with the plain indent and the label appears nowhere. With just the second
// extra field filled, no rule comes between the address and its line, unlike the full listing
// above.
TEST_F(RecordPrintoutTest, EmptyFirstAddressLineAndSecondExtraFieldAlone) {
    type(QStringLiteral("Surname"), QStringLiteral("Jones"));
    type(QStringLiteral("Address_Line_2"), QStringLiteral("Unit 4"));
    type(QStringLiteral("Suburb"), QStringLiteral("Bath"));
    type(QStringLiteral("Extra_Field_2"), QStringLiteral("Gold"));
    state.header.XF[1] = QStringLiteral("Member Level");
    PrintCurrentRecord(*ops, surface);
    EXPECT_EQ(body(),
              (QStringList{pad("Name") + QStringLiteral("  Jones"),
                           pad("") + QStringLiteral("Unit 4"), pad("") + QStringLiteral("Bath"),
                           pad("Member Level") + QStringLiteral("Gold"), dashes(82)}));
}

// The paper is 7060 twips, or 4.9 inches, deep. If the part inch counted, 26 lines would fit, 21
// of them below the header, and the 19 lines of this record would stay on one page. The second
// page therefore proves that the depth is cut to whole inches.
TEST_F(RecordPrintoutTest, PageBreakAtTheWholeInchDepth) {
    // Four inches of paper (the 0.9 inch past them does not count): 21
    // lines of 0.1875 inch, 16 below the header.
    surface.setPaperTwips(11906, 4 * 1440 + 1300);
    // Thirteen columns, each giving one printed line, so the count up to the comments is known
    // exactly.
    for (const char* column : {"Surname", "Address_Line_1", "Address_Line_2", "Address_Line_3",
                               "Suburb", "State", "Postcode", "Country", "Telephone", "Fax",
                               "Mobile_Telephone", "Company_Name", "Company_Telephone"})
        type(QString::fromLatin1(column), QStringLiteral("x"));
    type(QStringLiteral("Comments"), QStringLiteral("a\nb\nc"));
    PrintCurrentRecord(*ops, surface);
    ASSERT_EQ(surface.pages().size(), 2u);
    // 13 lines, the rule and "Comments" fill 15; the three-line comment
    // block passes the depth and goes to page 2 with the rule after it.
    EXPECT_EQ(body(0).size(), 15);
    // The heading stays on the first page although its text moves on: the comment block is placed
    // whole and is not kept together with its heading.
    EXPECT_EQ(body(0).last(), QStringLiteral("Comments"));
    const QStringList second = surface.pages()[1].lines();
    EXPECT_EQ(second[0], QStringLiteral("Quillbox v1.4c Record Listing"));
    EXPECT_EQ(second[1], QStringLiteral("Page : 2"));
    EXPECT_EQ(body(1), (QStringList{QStringLiteral("a\nb\nc"), dashes(82)}));
}

TEST_F(RecordPrintoutTest, LandscapeFromTheSetting) {
    // Replaces the portrait setting made in SetUp; it is read when printing starts, so changing it
    // here is early enough.
    state.settingsStore.setInMemory(
        [](Settings& s) { s.PrinterCharacteristics = QStringLiteral("Courier New,12,Landscape"); });
    type(QStringLiteral("Surname"), QStringLiteral("Smith"));
    PrintCurrentRecord(*ops, surface);
    ASSERT_EQ(surface.pages().size(), 1u);
    EXPECT_EQ(surface.pages()[0].orientation, PrintOrientation::Landscape);
    EXPECT_EQ(body().last(), dashes(116));
}

// An empty card is refused before the surface is used: no page is begun and no document is ended.
TEST_F(RecordPrintoutTest, NothingToPrint) {
    PrintCurrentRecord(*ops, surface);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("There Is No Detail To Print")});
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_TRUE(surface.pages().empty());
    EXPECT_FALSE(surface.documentEnded());
}

TEST_F(RecordPrintoutTest, PrinterFailureIsReportedAndTheProgramGoesOn) {
    type(QStringLiteral("Surname"), QStringLiteral("Smith"));
    // Makes the surface fail after printing has begun, so the error comes from the middle of a
    // page and not from the start of the document.
    surface.failAtText(3);
    PrintCurrentRecord(*ops, surface);
    EXPECT_EQ(prompter.texts(), QStringList{UnableToPrint});
    EXPECT_EQ(endedWith, -1);
    // The card is untouched and the next attempt prints.
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Smith"));
    // A new surface, because the first one is set up to fail and may hold part of a page.
    RecordingPrintSurface again;
    PrintCurrentRecord(*ops, again);
    EXPECT_EQ(again.pages().size(), 1u);
}

} // namespace
} // namespace qb::test
