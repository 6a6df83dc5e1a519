/*
 * Checks the conversions between the stored preference texts and the values the dialog works with:
 * name and address formats, printer characteristics, captions of extra fields and the font sizes
 * on offer. The functions are called directly with fixed inputs, so no window, database or
 * settings file takes part. Several are checked in both directions, since a text that is read and
 * written back has to come out the same.
 */
#include "core/AppState.h"
#include "prefs/Preferences.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

// Index n stands for Extra_Field_(n+1), so Birthday is field 1 and Account is both field 4 and
// field 6. The other entries hold NotUsed, which keeps them out of the choices.
std::array<QString, 10> captions() {
    std::array<QString, 10> c;
    c.fill(NotUsed);
    c[0] = QStringLiteral("Birthday");
    c[3] = QStringLiteral("Account");
    c[5] = QStringLiteral("Account"); // a second field with the same caption
    return c;
}

TEST(Preferences, NameFormatReadsAndWritesSurnameInitialsForenameTitle) {
    struct Case {
        const char* format;
        bool title, forename, initials, surname;
        const char* example;
    };
    // The digits run the opposite way to the bool columns: "1110" clears the last digit, the
    // title, and "0001" keeps nothing else. An empty text counts as all four parts on.
    const Case cases[] = {
        {"1111", true, true, true, true, "Example: Mr John L Smith"},
        {"1110", false, true, true, true, "Example: John L Smith"},
        {"0001", true, false, false, false, "Example: Mr"},
        {"0000", false, false, false, false, "Example:"},
        {"", true, true, true, true, "Example: Mr John L Smith"},
    };
    for (const Case& c : cases) {
        const NameParts p = nameFormatParts(QString::fromLatin1(c.format));
        EXPECT_EQ(p.title, c.title) << c.format;
        EXPECT_EQ(p.forename, c.forename) << c.format;
        EXPECT_EQ(p.initials, c.initials) << c.format;
        EXPECT_EQ(p.surname, c.surname) << c.format;
        EXPECT_EQ(nameExample(p), QString::fromLatin1(c.example)) << c.format;
        // The empty format is left out here, because it reads as all parts on and would be written
        // back as "1111".
        if (QByteArray(c.format).size() == 4) {
            EXPECT_EQ(nameFormatText(p), QString::fromLatin1(c.format));
        }
    }
}

TEST(Preferences, AddressFormatIsLayoutCountryCompanyTooltips) {
    AddressOptions o;
    o.layout = 2;
    o.country = false;
    o.company = true;
    o.tooltips = true;
    // Layout 2, country off (0), company on (1), tooltips on (1).
    EXPECT_EQ(addressFormatText(o), QStringLiteral("2011"));
    const AddressOptions d = addressFormatOptions(QStringLiteral("1110"));
    EXPECT_EQ(d.layout, 1);
    EXPECT_TRUE(d.country);
    EXPECT_TRUE(d.company);
    EXPECT_FALSE(d.tooltips);
    // A layout other than 1 to 3 falls back to the first.
    EXPECT_EQ(addressFormatOptions(QStringLiteral("7000")).layout, 1);
}

TEST(Preferences, PrinterCharacteristicsRoundTrip) {
    const PrinterCharacteristics p =
        parsePrinterCharacteristics(QStringLiteral("Courier New,10,Landscape"));
    EXPECT_EQ(p.font, QStringLiteral("Courier New"));
    EXPECT_EQ(p.size, QStringLiteral("10"));
    EXPECT_TRUE(p.landscape);
    EXPECT_EQ(printerCharacteristicsText(p), QStringLiteral("Courier New,10,Landscape"));
    EXPECT_FALSE(parsePrinterCharacteristics(QStringLiteral("Courier,12,Portrait")).landscape);
    // A size that is not a number is read as "0".
    EXPECT_EQ(parsePrinterCharacteristics(QStringLiteral("Courier,x,Portrait")).size,
              QStringLiteral("0"));
}

TEST(Preferences, ExtraFieldCaptionsStandForTheirFields) {
    const auto c = captions();
    EXPECT_EQ(sortChoices(c),
              (QStringList{QStringLiteral("Surname"), QStringLiteral("Company_Name"),
                           QStringLiteral("Postcode"), QStringLiteral("Birthday"),
                           QStringLiteral("Account"), QStringLiteral("Account")}));
    EXPECT_EQ(sortSequenceFor(QStringLiteral("Birthday"), c), QStringLiteral("Extra_Field_1"));
    // Fields 4 and 6 share this caption; the first match wins, so field 6 cannot be reached by it.
    EXPECT_EQ(sortSequenceFor(QStringLiteral("Account"), c), QStringLiteral("Extra_Field_4"));
    EXPECT_EQ(sortSequenceFor(QStringLiteral("Postcode"), c), QStringLiteral("Postcode"));
    EXPECT_EQ(sortChoiceFor(QStringLiteral("Extra_Field_1"), c), QStringLiteral("Birthday"));
    EXPECT_EQ(sortChoiceFor(QStringLiteral("Surname"), c), QStringLiteral("Surname"));

    // Twelve fixed fields plus the three captions in use, with the shared caption counted twice.
    EXPECT_EQ(displayFieldChoices(c).size(), 12 + 3);
    EXPECT_EQ(displayFieldFor(QStringLiteral("Birthday"), c), QStringLiteral("Extra Field 1"));
    EXPECT_EQ(displayChoiceFor(QStringLiteral("Extra Field 4"), c), QStringLiteral("Account"));
    EXPECT_EQ(displayFieldFor(QStringLiteral("Telephone"), c), QStringLiteral("Telephone"));
}

TEST(Preferences, FontSizesAreWhereTheHeightChanges) {
    QList<int> all;
    for (int s = 5; s <= 20; ++s)
        all << s;
    // Size 5 is listed too, because its height of 50 differs from the 40 of size 4.
    EXPECT_EQ(distinctFontSizes([](int s) { return s * 10; }), all);
    // A bitmap font with three heights lists where each begins.
    EXPECT_EQ(distinctFontSizes([](int s) { return s < 9    ? 80
                                                   : s < 14 ? 120
                                                            : 160; }),
              (QList<int>{9, 14}));
    // With one height there is no change to list; the caller has to supply a size itself.
    EXPECT_TRUE(distinctFontSizes([](int) { return 100; }).isEmpty());
}

} // namespace
} // namespace qb::test
