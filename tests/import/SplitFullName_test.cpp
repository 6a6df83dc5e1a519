/*
 * Runs SplitFullName() over a table of names and checks the title, first name and surname it
 * yields, with the initials staying empty throughout.
 */
#include "import/SplitFullName.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// Titles are read in any letter case; names keep the case they were typed in.
TEST(SplitFullName, Examples) {
    // A recognized title changes how middle words are treated: after "Mrs" both words of "Jane
    // Mary" stay in the first name, while "John Paul Smith" without a title keeps just the word
    // before the surname. A lone word is a first name unless it is a title, so "Smith" leaves the
    // surname empty.
    const struct {
        const char* full;
        const char* title;
        const char* first;
        const char* surname;
    } cases[] = {
        {"Mr John Smith", "Mr", "John", "Smith"},
        {"Mrs Jane Mary Brown", "Mrs", "Jane Mary", "Brown"},
        {"John Smith", "", "John", "Smith"},
        {"John Paul Smith", "", "Paul", "Smith"},
        {"Smith", "", "Smith", ""},
        {"Dr. Who", "", "Dr.", "Who"},
        {"Mister Lee", "Miss", "", "Lee"},
        {"  ms   ann  lee  ", "Ms", "ann", "lee"},
        {"Doctor Foster", "Dr", "", "Foster"},
        {"Rev Ian Paisley", "Rev", "Ian", "Paisley"},
        {"Sir Ian", "Sir", "", "Ian"},
        {"Drew Barry", "", "Drew", "Barry"},
        {"Miss", "Miss", "", ""},
        {"", "", "", ""},
        {"José Müller", "", "José", "Müller"},
        {"ADAM Glacius", "", "ADAM", "Glacius"},
        {"mrs jane doe", "Mrs", "jane", "doe"},
        {"van der Berg", "", "der", "Berg"},
    };
    for (const auto& c : cases) {
        const FullNameParts p = SplitFullName(QString::fromUtf8(c.full));
        EXPECT_EQ(p.title, QString::fromUtf8(c.title)) << c.full;
        EXPECT_EQ(p.firstName, QString::fromUtf8(c.first)) << c.full;
        EXPECT_EQ(p.surname, QString::fromUtf8(c.surname)) << c.full;
        EXPECT_EQ(p.initials, QString()) << c.full;
    }
}

} // namespace
} // namespace qb
