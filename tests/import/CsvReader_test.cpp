/*
 * Feeds short CSV texts to ReadCsv and compares headings, rows and the delimiter it settled on.
 * Raw bytes go through DecodeImportText first, which turns them into the text ReadCsv takes. Rows
 * keep the number of fields they had in the text, so a short row stays shorter than the headings.
 */
#include "import/CsvReader.h"
#include "import/TextImport.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

TEST(CsvReader, QuotingAfterRfc4180) {
    const struct {
        const char* name;
        QString text;
        QStringList headings;
        QList<QStringList> rows;
    } cases[] = {
        {"embedded delimiter, quotes and line breaks",
         "A,B,C\r\n\"Smith, Jones\",\"say \"\"hi\"\"\",\"one\r\ntwo\nthree\"\r\n",
         {"A", "B", "C"},
         {{"Smith, Jones", "say \"hi\"", "one\r\ntwo\nthree"}}},
        {"empty fields, a short row, LF ends, a blank line skipped",
         "A,B,C\n,,\n\nx\n\"\",y,\n",
         {"A", "B", "C"},
         {{"", "", ""}, {"x"}, {"", "y", ""}}},
        {"semicolons outnumbering commas; no end of line at the end",
         "Name;Note, with comma;Phone\nAnn;\"a;b\";1",
         {"Name", "Note, with comma", "Phone"},
         {{"Ann", "a;b", "1"}}},
        {"a quote inside an unquoted field stays; headings trimmed",
         " A , B\r\nO\"Neil,5\"\r\n",
         {"A", "B"},
         {{"O\"Neil", "5\""}}},
    };
    for (const auto& c : cases) {
        const CsvTable t = ReadCsv(c.text);
        EXPECT_EQ(t.headings, c.headings) << c.name;
        EXPECT_EQ(t.rows, c.rows) << c.name;
    }
    // Two semicolons against one comma in the heading row, so the semicolon wins.
    EXPECT_EQ(ReadCsv("Name;Note, with comma;Phone\n").delimiter, QLatin1Char(';'));
    // Delimiters inside quotes do not count: the two semicolons are quoted, which leaves the
    // single comma.
    EXPECT_EQ(ReadCsv("\"a;b;c\",d\n").delimiter, QLatin1Char(','));
}

TEST(CsvReader, Utf8OrWindows1252) {
    EXPECT_EQ(ReadCsv(DecodeImportText("\xEF\xBB\xBFN\r\nZo\xC3\xAB\r\n")).rows,
              QList<QStringList>{{QStringLiteral("Zoë")}});
    // 0xEB followed by a space is not valid UTF-8, so the bytes are read as Windows-1252, where
    // 0xEB is ë and 0x80 is €.
    EXPECT_EQ(ReadCsv(DecodeImportText("N\r\nZo\xEB \x80\r\n")).rows,
              QList<QStringList>{{QStringLiteral("Zoë €")}});
}

} // namespace
} // namespace qb::test
