/*
 * Checks the text layer between Jet SQL and SQLite: one test compares whole translated statements,
 * the other the parts a single-table query is split into. Both compare strings exactly and open no
 * database, so spacing and letter case in the expected text count. Input that cannot be handled
 * must end in an EngineError, whose number engineErrorOf picks out.
 */
#include "EngineTestSupport.h"
#include "engine/JetSql.h"

using namespace qb;
using namespace qb::test;

namespace {

TEST(JetSqlTest, TranslatesTheJetFormsOfThePrograms) {
    // Type names match in either case: LONG and short become INTEGER, LONGTEXT becomes TEXT. WITH
    // PRIMARY turns into UNIQUE before INDEX, and WITH DISALLOW NULL is dropped. Double-quoted
    // text becomes a single-quoted literal, so "O'Neil" needs its apostrophe doubled.
    const std::vector<std::pair<QString, QString>> cases = {
        // The schema names no collation of the program's own.
        {"CREATE TABLE T(A INTEGER, B TEXT (10), C LONGTEXT, D LONG, E TEXT)",
         "CREATE TABLE T(A INTEGER, B TEXT (10), C TEXT, D INTEGER, E TEXT)"},
        {"create table [My T] ([Full Name] text(5), N short)",
         "create table [My T] ([Full Name] text(5), N INTEGER)"},
        {"CREATE TABLE T(A TEXT (3) COLLATE BINARY)", "CREATE TABLE T(A TEXT (3) COLLATE BINARY)"},
        {"ALTER TABLE T ADD COLUMN F TEXT (8)", "ALTER TABLE T ADD COLUMN F TEXT (8)"},
        {"CREATE INDEX Record_Number_Index ON Records (Record_Number) WITH PRIMARY",
         "CREATE UNIQUE INDEX Record_Number_Index ON Records (Record_Number)"},
        {"CREATE INDEX I ON T (A) WITH DISALLOW NULL", "CREATE INDEX I ON T (A)"},
        {"CREATE INDEX Surname_Index ON Records (Surname)",
         "CREATE INDEX Surname_Index ON Records (Surname)"},
        {"Surname = \"O'Neil\" OR Company_Name LIKE \"*smith*\"",
         "Surname = 'O''Neil' OR Company_Name LIKE '*smith*'"},
        {"Surname = 'it''s \"quoted\"'", "Surname = 'it''s \"quoted\"'"},
        {"Locked_Flag <> '' AND Record_Number >= 12", "Locked_Flag <> '' AND Record_Number >= 12"},
        {"SELECT \"a \"\"b\"\"\"", "SELECT 'a \"b\"'"},
    };
    for (const auto& [jet, sqlite] : cases)
        EXPECT_EQ(jetsql::toSqlite(jet), sqlite) << jet.toStdString();
    // A quote or bracket left open is refused during translation, before SQLite sees the text.
    EXPECT_EQ(engineErrorOf([] { jetsql::toSqlite("Surname = \"open"); }), err::SyntaxError);
    EXPECT_EQ(engineErrorOf([] { jetsql::toSqlite("Surname = [open"); }), err::SyntaxError);
}

TEST(JetSqlTest, TakesApartSingleTableQueries) {
    // from keeps brackets and alias as written, table is the bare name, and keyRef is what can
    // qualify a column: r for "[Records] AS r", else the table. tail keeps its leading space but
    // loses a closing semicolon.
    struct Case {
        QString sql, table, from, keyRef, columns, tail;
    };
    const std::vector<Case> cases = {
        {"Header", "Header", "Header", "Header", "*", ""},
        {"SELECT * From Records ORDER BY Extra_Field_2,Surname", "Records", "Records", "Records",
         "*", " ORDER BY Extra_Field_2,Surname"},
        {"SELECT * FROM Records WHERE Records.Surname LIKE 'a*' OR Records.Company_Name LIKE "
         "'a*';",
         "Records", "Records", "Records", "*",
         " WHERE Records.Surname LIKE 'a*' OR Records.Company_Name LIKE 'a*'"},
        {"SELECT Surname, Title FROM [Records] AS r WHERE r.Surname = ?", "Records",
         "[Records] AS r", "r", "Surname, Title", " WHERE r.Surname = ?"},
        {"select count(x) , Surname from Records r", "Records", "Records r", "r",
         "count(x) , Surname", ""},
    };
    for (const Case& c : cases) {
        const jetsql::SelectQuery q = jetsql::parseSelect(c.sql);
        EXPECT_EQ(q.table, c.table) << c.sql.toStdString();
        EXPECT_EQ(q.from, c.from) << c.sql.toStdString();
        EXPECT_EQ(q.keyRef, c.keyRef) << c.sql.toStdString();
        EXPECT_EQ(q.columns, c.columns) << c.sql.toStdString();
        EXPECT_EQ(q.tail, c.tail) << c.sql.toStdString();
    }
    // With a join, DISTINCT, GROUP BY or UNION a result row no longer stands for one row of one
    // table, so table and keyRef could not describe it.
    for (const char* refused :
         {"SELECT * FROM Records, Header", "SELECT * FROM Records r JOIN Header h ON 1",
          "SELECT DISTINCT Surname FROM Records", "SELECT Surname FROM Records GROUP BY Surname",
          "DELETE FROM Records", "SELECT 1", "SELECT * FROM pragma_table_info('Records')",
          "SELECT * FROM A UNION SELECT * FROM B", ""})
        EXPECT_EQ(engineErrorOf([&] { jetsql::parseSelect(refused); }), err::InvalidArgument)
            << refused;
}

} // namespace
