/*
 * Checks the rules by which text is compared without regard to letter case, first as plain
 * functions and then through SQL. The functions give the order of two texts and list the spellings
 * that count as equal to a text. The database tests show the same rules at work in LIKE, in
 * comparisons, in an indexed column and in ORDER BY.
 */
#include "EngineTestSupport.h"
#include "engine/sqlite/TextCollation.h"
#include "support/TestEnv.h"

#include <QSet>

using namespace qb;
using namespace qb::test;

namespace {

// Reduces the result to -1, 0 or 1, as just its sign matters; the test can then expect the negated
// value for swapped arguments. Lengths are counted in UTF-8 bytes, so "Müller" has 7.
int compare(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const int r =
        textrules::compareIgnoringCase(x.constData(), int(x.size()), y.constData(), int(y.size()));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

TEST(TextRulesTest, CollationIgnoresLetterCaseBeyondAscii) {
    // Accents count although case does not, so "Muller" comes before "Müller". "_x" before "ax"
    // shows that letters are compared in lower case: the underscore lies between "Z" and "a".
    const std::vector<std::tuple<QString, QString, int>> cases = {
        {"Müller", "MÜLLER", 0}, {"smith", "SMITH", 0},    {"Ærø", "æRØ", 0},
        {"Zoë", "ZOË", 0},       {"abc", "ABD", -1},       {"a", "AB", -1},
        {"", "a", -1},           {"Muller", "Müller", -1}, {"_x", "ax", -1},
        {"Ωmega", "ωMEGA", 0},   {"Zed", "adams", 1},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(compare(a, b), expected) << a.toStdString() << " vs " << b.toStdString();
        EXPECT_EQ(compare(b, a), -expected) << b.toStdString() << " vs " << a.toStdString();
    }
    // Invalid UTF-8 still compares in a fixed order.
    const char bad[] = "\xff\xfe";
    EXPECT_EQ(textrules::compareIgnoringCase(bad, 2, bad, 2), 0);
    EXPECT_NE(textrules::compareIgnoringCase(bad, 2, "ab", 2), 0);
}

TEST(TextRulesTest, CaseVariantsAreTheTextsEqualIgnoringCaseUpToAsciiCase) {
    // ASCII letters appear in lower case only, other characters in each of their forms. K and s
    // have two forms each, which makes 2 x 2 = 4 variants for "KS".
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"Turner", {"turner"}},
        {"", {""}},
        {"Müller", {"müller", "mÜller"}},
        {"KS", {"ks", "k\u017F", "\u212As", "\u212A\u017F"}}, // Kelvin sign, long s
        {"1st", {"1st", "1\u017Ft"}},
    };
    for (const auto& [text, expected] : cases) {
        // 64 is the most variants wanted. The eight letters s at the end of this test would make
        // 2^8 = 256, so the list comes back empty.
        const QStringList variants = textrules::caseVariants(text, 64);
        EXPECT_EQ(QSet<QString>(variants.begin(), variants.end()),
                  QSet<QString>(expected.begin(), expected.end()))
            << text.toStdString();
        for (const QString& v : variants)
            EXPECT_EQ(compare(v, text), 0) << v.toStdString();
    }
    // Too many variants give none: the caller compares row by row.
    EXPECT_TRUE(textrules::caseVariants(QStringLiteral("ssssssss"), 64).isEmpty());
}

class TextRulesDbTest : public TestEnv {};

TEST_F(TextRulesDbTest, LikeTakesJetPatternsIgnoringCase) {
    auto db = Database::create(dbPath());
    // Pattern first, then text; the query binds them the other way round. The percent sign and
    // underscore are ordinary characters here, and brackets make a star literal. "*a*b" on
    // "xaxxbxb" needs a second try, because the first b after the a is not the last character.
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {"M*", "mcdonald", true},
        {"M*", "Adams", false},
        {"*smith*", "GOLDSMITHS", true},
        {"*smith*", "Smyth", false},
        {"?at", "Cat", true},
        {"?at", "Coat", false},
        {"#1", "21", true},
        {"#1", "a1", false},
        {"[a-c]*", "Bob", true},
        {"[!a-c]*", "Bob", false},
        {"[!a-c]*", "Dora", true},
        {"*ü*", "MÜLLER", true},
        {"m[üu]ller", "MULLER", true},
        {"100%", "100%", true},
        {"100%", "1000", false},
        {"a_c", "abc", false},
        {"", "", true},
        {"*", "", true},
        {"[*]x", "*x", true},
        {"[*]x", "ax", false},
        {"*a*b", "xaxxbxb", true},
        {"*a*b", "xaxxbx", false},
        {"O'N*", "o'neil", true},
        {"[", "[", true},
    };
    for (const auto& [pattern, text, expected] : cases)
        EXPECT_EQ(db->scalar("SELECT ? LIKE ?", {text, pattern}).toBool(), expected)
            << text.toStdString() << " LIKE " << pattern.toStdString();
    // NULL gives NULL, neither true nor false.
    EXPECT_TRUE(db->scalar("SELECT NULL LIKE 'a*'").isNull());
    EXPECT_TRUE(db->scalar("SELECT 'a*b' LIKE 'a!*b' ESCAPE '!'").toBool());
    EXPECT_FALSE(db->scalar("SELECT 'axb' LIKE 'a!*b' ESCAPE '!'").toBool());
}

TEST_F(TextRulesDbTest, TextColumnsCompareAndSortIgnoringCase) {
    auto db = Database::create(dbPath());
    db->Execute("CREATE TABLE T(N INTEGER, S TEXT (30))");
    // The queries below must give the same answers if they are read through this index.
    db->Execute("CREATE INDEX S_Index ON T (S)");
    const QStringList names = {"Zed", "MÜLLER", "adams", "Müller", "Adams", "muller", "Ørsted"};
    for (int i = 0; i < names.size(); ++i)
        db->Execute("INSERT INTO T VALUES (?, ?)", {i, names[i]});

    // "MÜLLER" and "Müller" match, "muller" does not.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T WHERE S = 'müller'").toInt(), 2);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T WHERE S = ?", {"ADAMS"}).toInt(), 2);
    // "muller" equals the bound and is left out; the two with ü, "Zed" and "Ørsted" make 4.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T WHERE S > 'MULLER'").toInt(), 4);
    // N settles ties between names that differ in case alone, so "adams" (2) comes before "Adams"
    // (4). Ø sorts after Z.
    auto rs = db->OpenRecordset("SELECT * FROM T ORDER BY S, N");
    EXPECT_EQ(column(*rs, "S"),
              (QStringList{"adams", "Adams", "muller", "MÜLLER", "Müller", "Zed", "Ørsted"}));
}

} // namespace
