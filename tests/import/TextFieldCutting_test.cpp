#include "import/TextFieldCutting.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// All fields of a line for `count` layout entries.
QStringList cut(QString line, int count, const QString& field = ",", const QString& text = "\"") {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << CutDelimitedField(line, field, text);
    return out;
}

TEST(TextFieldCutting, DelimitedFields) {
    const struct {
        const char* line;
        int count;
        const char* field;
        const char* text;
        const char* expected; // fields joined by "|"
    } cases[] = {
        {"Smith,John,\"12 High St\",,London", 5, ",", "\"", "Smith|John|12 High St||London"},
        // A quoted field with a comma is cut at the comma.
        {"\"Smith, John\",x", 3, ",", "\"", "Smith| John|x"},
        {"ab\",c", 2, ",", "\"", "ab|c"},
        {"a\"b,c", 2, ",", "\"", "a\"b|c"},
        {"\",\"\",x", 3, ",", "\"", "||x"},
        // Layout entries past the last field get empty fields.
        {"a,b", 4, ",", "\"", "a|b||"},
        // An empty field delimiter makes every field empty.
        {"a,b,c", 3, "", "\"", "||"},
        // No text delimiter: quotes stay.
        {"\"a\",b", 2, ",", "", "\"a\"|b"},
        // A text delimiter of two characters never matches.
        {"''a'',b", 2, ",", "''", "''a''|b"},
        // A two-character field delimiter leaves its second character behind.
        {"a;;b;;c", 3, ";;", "\"", "a|;b|;c"},
        {"a\tb", 2, "\t", "\"", "a|b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cut(QString::fromUtf8(c.line), c.count, c.field, c.text).join('|'),
                  QString::fromUtf8(c.expected))
            << c.line;
}

TEST(TextFieldCutting, LinesEndAtCarriageReturnLineFeedOrEither) {
    EXPECT_EQ(SplitTextLines("a\r\nb\rc\nd").join('|'), "a|b|c|d");
    EXPECT_EQ(SplitTextLines("a\r\n\r\nb\r\n").join('|'), "a||b");
    EXPECT_EQ(SplitTextLines("").size(), 0);
    EXPECT_EQ(SplitTextLines("one").join('|'), "one");
}

TEST(TextFieldCutting, LayoutEntries) {
    EXPECT_EQ(DelimitedLayoutEntry(3, "Surname"), "Field 03 - Surname");
    EXPECT_EQ(DelimitedLayoutEntry(12, "{Discard Field}"), "Field 12 - {Discard Field}");
    EXPECT_EQ(DelimitedLayoutCaption("Field 03 - Surname"), "Surname");
    EXPECT_EQ(DelimitedLayoutCaption("Field 03 - Mobile Telephone"), "Mobile Telephone");
    EXPECT_EQ(RenumberedLayoutEntry("Field 03 - Surname", 2), "Field 02 - Surname");
    EXPECT_EQ(FixedLayoutEntry(1, "Surname", "15"), "1\tSurname\t15");
}

TEST(TextFieldCutting, SplitTabFields) {
    const struct {
        const char* entry;
        const char* a;
        const char* b;
        const char* c;
    } cases[] = {
        {"1\tSurname\t15", "1", "Surname", "15"},
        {"1\tSurname\t15\textra", "1", "Surname", "15\textra"},
        {"1\tSurname", "1", "Surname", ""},
        {"plain", "plain", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const TabFields t = SplitTabFields(QString::fromUtf8(c.entry));
        EXPECT_EQ(t.first, c.a) << c.entry;
        EXPECT_EQ(t.second, c.b) << c.entry;
        EXPECT_EQ(t.third, c.c) << c.entry;
    }
}

TEST(TextFieldCutting, LeadingNumber) {
    EXPECT_EQ(LeadingNumber("12abc"), 12);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    EXPECT_EQ(LeadingNumber(" 7"), 7);
    EXPECT_EQ(LeadingNumber("-3"), -3);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("0025"), 25);
}

} // namespace
} // namespace qb
