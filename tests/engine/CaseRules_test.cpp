/*
 * Checks the rewriting of SQL text that makes comparisons, sorting and indexes on text columns
 * ignore case. Each test passes SQL and a set of column names to a rewriting function and compares
 * the exact text that comes back; no database is opened. Two collations appear in the results:
 * QB_NOCASE in conditions and mixed orders, NOCASE in plain orders and indexes.
 */
#include "EngineTestSupport.h"
#include "engine/CaseRules.h"

using namespace qb;
using namespace qb::jetsql;

namespace {

// The names stand in upper case while the SQL below writes Surname, so matching a column must not
// depend on its case. Record_Number is left out and so serves as the column that has to stay
// untouched.
const QSet<QString> Text = {QStringLiteral("SURNAME"), QStringLiteral("COMPANY_NAME"),
                            QStringLiteral("LOCKED_FLAG"), QStringLiteral("FIRST_NAME")};

TEST(CaseRulesTest, ConditionsFoldTheirTextColumns) {
    // The collation goes straight after the column, even inside upper(...) or after a closing
    // bracket. The quoted 'Surname' is a value and stays as it is, and a column that already names
    // a collation gets no second one.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Surname = ?", "Surname COLLATE QB_NOCASE = ?"},
        {"Record_Number = 3 AND Locked_Flag <> ''",
         "Record_Number = 3 AND Locked_Flag COLLATE QB_NOCASE <> ''"},
        {"R.Surname IN ('a', 'b')", "R.Surname COLLATE QB_NOCASE IN ('a', 'b')"},
        {"[Surname] > 'M'", "[Surname] COLLATE QB_NOCASE > 'M'"},
        {"Surname COLLATE BINARY = 'x'", "Surname COLLATE BINARY = 'x'"},
        {"upper(Surname) = 'X'", "upper(Surname COLLATE QB_NOCASE) = 'X'"},
        {"'Surname' = Surname", "'Surname' = Surname COLLATE QB_NOCASE"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ignoreCaseInCondition(in, Text), out) << in.toStdString();
}

TEST(CaseRulesTest, StatementsFoldOnlyTheirConditions) {
    // Assignments, select lists, plain ORDER BY columns and inserted columns pass through
    // unchanged. In the UPDATE, Locked_Flag stands three times in effect for two uses: the one
    // being set stays bare, the one after WHERE is folded. The DELETE shows that folding works
    // inside a subquery and goes on after its closing parenthesis.
    const std::vector<std::pair<QString, QString>> cases = {
        {"UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ? AND Locked_Flag = ''",
         "UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ? AND Locked_Flag COLLATE "
         "QB_NOCASE = ''"},
        {"SELECT Surname FROM Records WHERE Surname = ? ORDER BY Surname",
         "SELECT Surname FROM Records WHERE Surname COLLATE QB_NOCASE = ? ORDER BY Surname"},
        {"INSERT INTO Records (Surname) VALUES (?)", "INSERT INTO Records (Surname) VALUES (?)"},
        {"DELETE FROM Records WHERE Record_Number IN (SELECT Record_Number FROM Records WHERE "
         "Surname = 'a') AND First_Name = 'b'",
         "DELETE FROM Records WHERE Record_Number IN (SELECT Record_Number FROM Records WHERE "
         "Surname COLLATE QB_NOCASE = 'a') AND First_Name COLLATE QB_NOCASE = 'b'"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ignoreCaseInStatement(in, Text), out) << in.toStdString();
}

TEST(CaseRulesTest, PlainOrdersSortByNocaseAndNameTheirTerms) {
    const CaseIgnoringTail t =
        ignoreCaseInTail(" WHERE Surname LIKE ? ORDER BY Company_Name DESC, Record_Number", Text);
    EXPECT_EQ(t.tail, " WHERE Surname COLLATE QB_NOCASE LIKE ? ORDER BY Company_Name COLLATE "
                      "NOCASE DESC, Record_Number");
    // The terms hold the bare expression without the added collation, with the text and direction
    // flags beside it, in the order they were written.
    ASSERT_EQ(t.terms.size(), 2u);
    EXPECT_EQ(t.terms[0].expression, "Company_Name");
    EXPECT_TRUE(t.terms[0].text);
    EXPECT_TRUE(t.terms[0].descending);
    EXPECT_EQ(t.terms[1].expression, "Record_Number");
    EXPECT_FALSE(t.terms[1].text);
    EXPECT_FALSE(t.terms[1].descending);

    const CaseIgnoringTail q = ignoreCaseInTail(" ORDER BY R.Surname", Text);
    EXPECT_EQ(q.tail, " ORDER BY R.Surname COLLATE NOCASE");
    ASSERT_EQ(q.terms.size(), 1u);
    EXPECT_EQ(q.terms[0].expression, "R.Surname");
}

TEST(CaseRulesTest, OtherOrdersAreLeftToTheFoldingCollation) {
    // One term that is not a plain column, a LIMIT or a collation of its own is enough to turn the
    // whole order over to QB_NOCASE and leave the terms empty. In the last case First_Name is
    // plain, yet it gets QB_NOCASE because of its neighbour.
    const std::vector<std::pair<QString, QString>> cases = {
        {" ORDER BY upper(Surname), Company_Name",
         " ORDER BY upper(Surname COLLATE QB_NOCASE), Company_Name COLLATE QB_NOCASE"},
        {" ORDER BY Surname LIMIT 5", " ORDER BY Surname COLLATE QB_NOCASE LIMIT 5"},
        {" ORDER BY Surname COLLATE BINARY, First_Name",
         " ORDER BY Surname COLLATE BINARY, First_Name COLLATE QB_NOCASE"},
    };
    for (const auto& [in, out] : cases) {
        const CaseIgnoringTail t = ignoreCaseInTail(in, Text);
        EXPECT_EQ(t.tail, out) << in.toStdString();
        EXPECT_TRUE(t.terms.empty()) << in.toStdString();
    }
}

TEST(CaseRulesTest, NewIndexesOnTextColumnsFoldCase) {
    // The index takes NOCASE, the same collation a plain ORDER BY gets, since SQLite can use an
    // index for sorting only when the two collations agree.
    EXPECT_EQ(caseIgnoringIndex("CREATE INDEX Surname_Index ON Records (Surname)", Text),
              "CREATE INDEX Surname_Index ON Records (Surname COLLATE NOCASE)");
    EXPECT_EQ(caseIgnoringIndex("CREATE UNIQUE INDEX R ON Records (Record_Number)", Text),
              "CREATE UNIQUE INDEX R ON Records (Record_Number)");
    EXPECT_EQ(caseIgnoringIndex("CREATE INDEX B ON Records (Company_Name DESC, Surname "
                                "COLLATE BINARY)",
                                Text),
              "CREATE INDEX B ON Records (Company_Name COLLATE NOCASE DESC, Surname COLLATE "
              "BINARY)");
    // The table name comes back without its brackets, and a statement that creates no index gives
    // an empty name.
    EXPECT_EQ(indexedTable("CREATE INDEX X ON [Records] (Surname)"), "Records");
    EXPECT_EQ(indexedTable("CREATE TABLE X (Surname TEXT)"), "");
}

} // namespace
