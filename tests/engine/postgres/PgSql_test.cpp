/*
 * Translates statements in the program's SQL dialect to PostgreSQL and checks them twice: as text
 * against expected strings, and by running them on the test cluster. toPostgres takes the set of
 * text columns and wraps their comparisons and sort keys in lower(...) COLLATE "C", so letter case
 * is ignored. A pattern bound as a parameter is not in the statement text, so toPostgres records
 * its position and boundValues rewrites the value before execution. The server tests build their
 * index through the same translation, because the planner uses it only for matching expressions.
 */
#include "engine/postgres/PgSql.h"
#include "engine/postgres/PgTestCluster.h"

namespace qb::test {
namespace {

using pgsql::jetPattern;
using pgsql::toPostgres;

// Column names are listed in upper case but match a statement's own spelling, such as Surname or
// [Post Code]. Record_Number is left out, so its comparisons stay unwrapped and can take numbers.
const QSet<QString> RecordText = {QStringLiteral("SURNAME"), QStringLiteral("FIRST_NAME"),
                                  QStringLiteral("TOWN"), QStringLiteral("LOCKED_FLAG"),
                                  QStringLiteral("POST CODE")};

TEST(PgSql, TranslatesTheProgramsStatements) {
    struct Case {
        const char* jet;
        const char* pg;
    };
    // Wrapping depends on the place: in the UPDATE, SET Locked_Flag = $1 stays plain because it
    // assigns, while the same column in WHERE gets lower(...). A question mark inside a literal is
    // text, so after 'Why?' the first parameter is still $1. Bracketed names come out quoted and
    // in lower case, since PostgreSQL folds unquoted names to lower case and a quoted "Records"
    // would be another table.
    const Case cases[] = {
        {"SELECT * FROM Records WHERE Surname = \"O'Neil\"",
         "SELECT * FROM Records WHERE lower(Surname) COLLATE \"C\" = lower('O''Neil')"},
        {"SELECT * FROM Records WHERE Record_Number = ? AND Locked_Flag = ?",
         "SELECT * FROM Records WHERE Record_Number = $1 AND lower(Locked_Flag) COLLATE \"C\" = "
         "lower($2)"},
        {"UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ? AND Locked_Flag = ''",
         "UPDATE Records SET Locked_Flag = $1 WHERE Record_Number = $2 AND lower(Locked_Flag) "
         "COLLATE \"C\" = lower('')"},
        {"SELECT * FROM Records WHERE Surname LIKE 'Sm*' ORDER BY Surname, First_Name DESC",
         "SELECT * FROM Records WHERE lower(Surname) COLLATE \"C\" ~ '^sm.*$' ORDER BY "
         "lower(Surname) COLLATE \"C\", lower(First_Name) COLLATE \"C\" DESC"},
        {"SELECT [Record_Number] FROM [Records] WHERE [Post Code] NOT LIKE \"[!0-9]##?\"",
         "SELECT \"record_number\" FROM \"records\" WHERE lower(\"post code\") COLLATE \"C\" !~ "
         "'^[^0-9][0-9][0-9].$'"},
        {"SELECT * FROM Records WHERE Surname IN ('A', ?) OR Town BETWEEN 'a' AND ?",
         "SELECT * FROM Records WHERE lower(Surname) COLLATE \"C\" IN (lower('A'), lower($1)) OR "
         "lower(Town) COLLATE \"C\" BETWEEN lower('a') AND lower($2)"},
        {"SELECT * FROM Records r WHERE 'x' = r.Surname AND Town = 'Why?' AND Record_Number > ?",
         "SELECT * FROM Records r WHERE lower('x') = lower(r.Surname) COLLATE \"C\" AND "
         "lower(Town) COLLATE \"C\" = lower('Why?') AND Record_Number > $1"},
        {"SELECT * FROM Records WHERE Record_Number IN (SELECT Record_Number FROM Records_Trash "
         "WHERE Surname = ?) ORDER BY Record_Number",
         "SELECT * FROM Records WHERE Record_Number IN (SELECT Record_Number FROM Records_Trash "
         "WHERE lower(Surname) COLLATE \"C\" = lower($1)) ORDER BY Record_Number"},
        {"CREATE TABLE Records (Record_Number LONG PRIMARY KEY, Surname TEXT (50), Notes "
         "LONGTEXT, Flag BIT, Amount CURRENCY, Seen DATETIME, Rate DOUBLE, Small SHORT)",
         "CREATE TABLE Records (Record_Number integer PRIMARY KEY, Surname varchar(50), Notes "
         "text, Flag integer, Amount numeric(19,4), Seen timestamp, Rate double precision, Small "
         "smallint)"},
        {"CREATE INDEX PrimaryKey ON Records (Record_Number) WITH PRIMARY",
         "CREATE UNIQUE INDEX PrimaryKey ON Records (Record_Number)"},
        {"CREATE INDEX Surname ON Records (Surname DESC, Record_Number) WITH DISALLOW NULL",
         "CREATE INDEX Surname ON Records (lower(Surname) COLLATE \"C\" DESC, Record_Number)"},
        {"ALTER TABLE Records ADD COLUMN Extra1 TEXT (20)",
         "ALTER TABLE Records ADD COLUMN Extra1 varchar(20)"},
        {"INSERT INTO Records (Surname, Town) VALUES (\"Smith\", ?)",
         "INSERT INTO Records (Surname, Town) VALUES ('Smith', $1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        const pgsql::Statement s = toPostgres(QString::fromUtf8(c.jet), RecordText);
        EXPECT_EQ(s.sql.toStdString(), std::string(c.pg));
        // The LIKE patterns above are literals, already rewritten within the SQL, so no bound
        // value is left to convert.
        EXPECT_TRUE(s.patternParameters.empty());
    }
}

TEST(PgSql, PatternParametersAreNamed) {
    const pgsql::Statement s = toPostgres(
        QStringLiteral("SELECT * FROM Records WHERE Record_Number > ? AND Surname LIKE ? AND Town "
                       "NOT LIKE ?"),
        RecordText);
    EXPECT_EQ(s.sql, QStringLiteral("SELECT * FROM Records WHERE Record_Number > $1 AND "
                                    "lower(Surname) COLLATE \"C\" ~ $2 AND lower(Town) COLLATE "
                                    "\"C\" !~ $3"));
    // Positions count from zero, so $2 and $3 are listed as 1 and 2.
    EXPECT_EQ(s.patternParameters, (std::vector<int>{1, 2}));
    // The 5 is not listed and passes unchanged, "Sm*" becomes an expression, and a null stays null
    // instead of turning into the pattern for empty text, "^$".
    EXPECT_EQ(pgsql::boundValues(s, {5, QStringLiteral("Sm*"), QVariant()}),
              (QVariantList{5, QStringLiteral("^sm.*$"), QVariant()}));
}

TEST(PgSql, PatternsBecomeAnchoredExpressions) {
    struct Case {
        const char* jet;
        const char* re;
    };
    // Letters are lowered because the column side is lower(...), and both anchors make the pattern
    // cover the whole text. Percent and underscore are ordinary characters here. An unclosed
    // bracket, as in "x[", is taken literally. In "[^]]" the set ends at the first closing bracket
    // and holds just a caret, which is escaped because a leading caret would negate the set; the
    // second bracket is then literal text.
    const Case cases[] = {
        {"Sm*", "^sm.*$"},
        {"?ob", "^.ob$"},
        {"##", "^[0-9][0-9]$"},
        {"[a-c]*", "^[a-c].*$"},
        {"[!a]x", "^[^a]x$"},
        {"100%_", "^100\\%\\_$"},
        {"O'N*", "^o\\'n.*$"},
        {"a.b+c", "^a\\.b\\+c$"},
        {"MÜ*", "^mü.*$"},
        {"[*][?]", "^[*][?]$"},
        {"x[", "^x\\[$"},
        {"back\\", "^back\\\\$"},
        {"", "^$"},
        {"[^]]", "^[\\^]\\]$"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jetPattern(QString::fromUtf8(c.jet)).toStdString(), std::string(c.re)) << c.jet;
}

class PgSqlServerTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        // GTEST_SKIP returns from the base SetUp alone, so without this check run() would go on to
        // use an owner connection that was not opened.
        if (IsSkipped())
            return;
        run("CREATE TABLE Records (Record_Number LONG PRIMARY KEY, Surname TEXT (50), Town "
            "LONGTEXT)");
        // Becomes an index on lower(Surname) COLLATE "C", the expression that translated
        // comparisons and ORDER BY use.
        run("CREATE INDEX Surname ON Records (Surname)");
    }
    PgResult run(const char* jet, const QVariantList& params = {}) {
        const pgsql::Statement s =
            toPostgres(QString::fromUtf8(jet), {QStringLiteral("SURNAME"), QStringLiteral("TOWN")});
        return owner().exec(s.sql, pgsql::boundValues(s, params));
    }
    // Returns surnames in the server's row order, which is unspecified without ORDER BY. The
    // column is looked up in lower case, as the server reports it.
    QStringList surnames(const char* jet, const QVariantList& params = {}) {
        const PgResult r = run(jet, params);
        QStringList names;
        for (int i = 0; i < r.rowCount(); ++i)
            names << r.value(i, r.columnIndex(QStringLiteral("surname"))).toString();
        return names;
    }
    // EXPLAIN plans the statement without running it and returns one row per plan line. No values
    // are bound, so the statement must hold literals instead of question marks.
    QString plan(const char* jet) {
        const pgsql::Statement s =
            toPostgres(QString::fromUtf8(jet), {QStringLiteral("SURNAME"), QStringLiteral("TOWN")});
        const PgResult r = owner().exec(QStringLiteral("EXPLAIN ") + s.sql);
        QStringList lines;
        for (int i = 0; i < r.rowCount(); ++i)
            lines << r.value(i, 0).toString();
        return lines.join(QLatin1Char('\n'));
    }
};

// The translations run on the server and ignore letter case, also of
// non-ASCII letters; patterns match as the program's LIKE does.
TEST_F(PgSqlServerTest, ComparesAndMatchesIgnoringCase) {
    const QStringList names = {
        QStringLiteral("Müller"),  QStringLiteral("MÜLLER"), QStringLiteral("müller"),
        QStringLiteral("Mueller"), QStringLiteral("Smith"),  QStringLiteral("SMYTHE"),
        QStringLiteral("smart"),   QStringLiteral("O'Neil"), QStringLiteral("100% Ltd"),
        QStringLiteral("Zoë"),     QStringLiteral("a_b\\c"), QStringLiteral("Ølund")};
    // Numbers rows from 1 in list order, which later breaks ties between surnames that differ only
    // in case.
    for (int i = 0; i < names.size(); ++i)
        run("INSERT INTO Records (Record_Number, Surname, Town) VALUES (?, ?, \"Town\")",
            {i + 1, names[i]});
    // These queries have no ORDER BY, so both sides are sorted before comparing.
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    EXPECT_EQ(
        sorted(surnames("SELECT * FROM Records WHERE Surname = ?", {QStringLiteral("mÜLLER")})),
        sorted({QStringLiteral("Müller"), QStringLiteral("MÜLLER"), QStringLiteral("müller")}));
    EXPECT_EQ(
        sorted(surnames("SELECT * FROM Records WHERE Surname LIKE 'MÜ*'")),
        sorted({QStringLiteral("Müller"), QStringLiteral("MÜLLER"), QStringLiteral("müller")}));
    EXPECT_EQ(
        sorted(surnames("SELECT * FROM Records WHERE Surname LIKE ?", {QStringLiteral("sm*")})),
        sorted({QStringLiteral("Smith"), QStringLiteral("SMYTHE"), QStringLiteral("smart")}));
    // SMYTHE fits the first five characters but has one more, so the end anchor rules it out.
    EXPECT_EQ(surnames("SELECT * FROM Records WHERE Surname LIKE 'sm?th'"),
              QStringList{QStringLiteral("Smith")});
    EXPECT_EQ(surnames("SELECT * FROM Records WHERE Surname LIKE '###*'"),
              QStringList{QStringLiteral("100% Ltd")});
    EXPECT_EQ(surnames("SELECT * FROM Records WHERE Surname LIKE '*[%]*'"),
              QStringList{QStringLiteral("100% Ltd")});
    EXPECT_EQ(surnames("SELECT * FROM Records WHERE Surname LIKE 'a_b\\c'"),
              QStringList{QStringLiteral("a_b\\c")});
    EXPECT_EQ(surnames("SELECT * FROM Records WHERE Surname LIKE \"o'*\""),
              QStringList{QStringLiteral("O'Neil")});
    // The first characters 1, z and ø lie outside a-y once lowered. The "C" collation orders by
    // byte value, which puts ø after z.
    EXPECT_EQ(
        surnames("SELECT * FROM Records WHERE Surname LIKE '[!a-y]*' ORDER BY Surname"),
        (QStringList{QStringLiteral("100% Ltd"), QStringLiteral("Zoë"), QStringLiteral("Ølund")}));
    // Six of the twelve names contain an e in either case: the three spellings of Müller, Mueller,
    // SMYTHE and O'Neil. Zoë stays in the result because ë is a different letter.
    EXPECT_EQ(
        run("SELECT * FROM Records WHERE Surname NOT LIKE '*e*' AND Town = 'TOWN'").rowCount(),
        names.size() - 6);
    // Sorted by the letters whatever their case.
    const QStringList order = surnames("SELECT * FROM Records WHERE Surname LIKE 'm*' ORDER BY "
                                       "Surname DESC, Record_Number");
    // In byte order ü comes after u, so descending order puts Mueller last. The other three are
    // equal once lowered and follow Record_Number 1, 2, 3.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Müller"), QStringLiteral("MÜLLER"),
                                  QStringLiteral("müller"), QStringLiteral("Mueller")}));
}

// On 10,000 rows the planner serves the sorted open and a prefix pattern
// from the index on lower(Surname).
TEST_F(PgSqlServerTest, IndexServesSortAndPrefixPattern) {
    // Written directly in PostgreSQL's SQL. An md5 text has only the digits 0-9 and a-f, so none
    // of these surnames can begin with "sm" and the two rows added next are the only matches.
    owner().exec(QStringLiteral("INSERT INTO Records (Record_Number, Surname, Town) "
                                "SELECT n, initcap(md5(n::text)), 'Town' FROM "
                                "generate_series(1, 10000) AS n"));
    owner().exec(QStringLiteral("INSERT INTO Records VALUES (10001, 'Smith', 'X'), "
                                "(10002, 'SMYTHE', 'Y')"));
    // Gives the planner current statistics, so its choice does not depend on when the server would
    // gather them itself.
    owner().exec(QStringLiteral("ANALYZE Records"));
    const QString sort = plan("SELECT * FROM Records ORDER BY Surname LIMIT 100");
    EXPECT_TRUE(sort.contains(QStringLiteral("Index Scan using surname on records")))
        << sort.toStdString();
    // A Sort step would mean reading and ordering the whole table before LIMIT could take its 100
    // rows.
    EXPECT_FALSE(sort.contains(QStringLiteral("Sort"))) << sort.toStdString();
    const QString like = plan("SELECT * FROM Records WHERE Surname LIKE 'Sm*'");
    // The pattern's fixed beginning bounds the index scan.
    EXPECT_TRUE(like.contains(QStringLiteral("Index Scan using surname on records")))
        << like.toStdString();
    // The upper bound is the prefix with its last letter raised by one, "sm" to "sn". Such a range
    // fits the index because the "C" collation compares bytes.
    EXPECT_TRUE(like.contains(QStringLiteral(">= 'sm'::text)")) &&
                like.contains(QStringLiteral("< 'sn'::text)")))
        << like.toStdString();
    const QString equal = plan("SELECT * FROM Records WHERE Surname = 'SMITH'");
    // Accepts a plain or a bitmap index scan, as both print this line.
    EXPECT_TRUE(equal.contains(QStringLiteral("Index Cond:"))) << equal.toStdString();
    EXPECT_EQ(surnames("SELECT * FROM Records WHERE Surname LIKE 'Sm*' ORDER BY Surname"),
              (QStringList{QStringLiteral("Smith"), QStringLiteral("SMYTHE")}));
}

} // namespace
} // namespace qb::test
