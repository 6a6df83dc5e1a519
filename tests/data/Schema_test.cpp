/*
 * Checks that createAddressSchema builds the tables, indexes and single Header row from ten extra
 * field definitions, and that a failure part way leaves nothing of it behind. The tests create a
 * new database file, run the builder and read the result back through SQLite's catalog, plain
 * queries or a recordset; one looks at the SQL text alone. Lengths arrive as typed text and are
 * reduced to a number on the way into the schema, while captions must be stored exactly as typed.
 */
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "support/TestEnv.h"

#include <sqlite3.h>

using namespace qb;
using namespace qb::test;

namespace {

class SchemaTest : public TestEnv {};

// name and declared type of each column, from PRAGMA table_info.
QStringList columnsOf(Database& db, const QString& table) {
    // scalar returns a single value, so the columns are joined with '|' into one string and split
    // again. The inner ORDER BY cid keeps them in table order.
    return db
        .scalar("SELECT group_concat(name || ' ' || type, '|') FROM (SELECT name, type FROM "
                "pragma_table_info(?) ORDER BY cid)",
                {table})
        .toString()
        .split('|');
}

TEST_F(SchemaTest, RecordsTableHasTheColumnsTypesAndIndexesInOrder) {
    // The array index is one below the field number: defs[1] describes Extra_Field_2 and defs[9]
    // describes Extra_Field_10. Entries left at their default give length 0.
    std::array<ExtraFieldDefinition, 10> defs;
    defs[1] = {"Birthday", "12a"}; // the numeric value counts
    defs[9] = {"Code", " 3"};
    auto db = Database::create(dbPath());
    createAddressSchema(*db, defs);

    QStringList expected = {"Record_Number INTEGER",
                            "Title TEXT (10)",
                            "First_Name TEXT (20)",
                            "Surname TEXT (30)",
                            "Initials TEXT (5)",
                            "Address_Line_1 TEXT (30)",
                            "Address_Line_2 TEXT (30)",
                            "Address_Line_3 TEXT (30)",
                            "Suburb TEXT (20)",
                            "State TEXT (20)",
                            "Postcode TEXT (20)",
                            "Country TEXT (20)",
                            "Telephone TEXT (20)",
                            "Fax TEXT (20)",
                            "Mobile_Telephone TEXT (20)",
                            "Company_Name TEXT (50)",
                            "Company_Telephone TEXT (20)",
                            "Comments TEXT",
                            "Locked_Flag TEXT (10)"};
    // "12a" became 12 and " 3" became 3, so n = 1 expects "Extra_Field_2 TEXT (12)" and n = 9
    // expects "Extra_Field_10 TEXT (3)".
    const int lengths[10] = {0, 12, 0, 0, 0, 0, 0, 0, 0, 3};
    for (int n = 0; n < 10; ++n)
        expected << QStringLiteral("Extra_Field_%1 TEXT (%2)").arg(n + 1).arg(lengths[n]);
    EXPECT_EQ(columnsOf(*db, "Records"), expected);

    // Sorting by name makes the result independent of the order in which the indexes were made.
    // The brackets are there because unique is an SQL keyword; 1 marks a unique index.
    const QStringList found =
        db->scalar("SELECT group_concat(name || '=' || [unique], ' ') FROM (SELECT * FROM "
                   "pragma_index_list('Records') ORDER BY name)")
            .toString()
            .split(' ');
    EXPECT_EQ(found,
              (QStringList{"Company_Name_Index=0", "Record_Number_Index=1", "Surname_Index=0"}));

    // Every text column ignores letter case; record numbers are unique.
    db->Execute("INSERT INTO Records (Record_Number, Surname, Extra_Field_2) VALUES (1, 'Müller', "
                "'May')");
    // SQLite's built-in NOCASE folds only ASCII letters, so matching "ü" with "Ü" shows that the
    // columns compare by a wider rule.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records WHERE Surname = 'MÜLLER' AND "
                         "Extra_Field_2 = 'MAY'")
                  .toInt(),
              1);
    // ADD_FAILURE only records a failure and does not throw, so an accepted duplicate is reported
    // and the catch block is skipped.
    try {
        db->Execute("INSERT INTO Records (Record_Number) VALUES (1)");
        ADD_FAILURE() << "duplicate record number accepted";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), err::DuplicateKey);
    }
}

TEST_F(SchemaTest, HeaderRowHoldsCountersAndCaptionsAsTyped) {
    // Both kinds of quote appear in the captions, since either could break a statement that had
    // the text pasted in unescaped.
    std::array<ExtraFieldDefinition, 10> defs;
    defs[0] = {"O'Brien's Day", "15"};
    defs[4] = {"Ref \"A\"", "999"};
    auto db = Database::create(dbPath());
    createAddressSchema(*db, defs);

    // Captions and lengths alternate: XF1, XFL1, XF2, XFL2 and so on up to XFL10.
    QStringList expected = {"Record_Count INTEGER", "Next_Record_Number INTEGER"};
    for (int n = 1; n <= 10; ++n)
        expected << QStringLiteral("XF%1 TEXT (15)").arg(n)
                 << QStringLiteral("XFL%1 INTEGER").arg(n);
    EXPECT_EQ(columnsOf(*db, "Header"), expected);

    EXPECT_EQ(db->scalar("SELECT count(*) FROM Header").toInt(), 1);
    auto header = db->OpenRecordset("Header");
    EXPECT_EQ(header->field("Record_Count"), 0);
    EXPECT_EQ(header->field("Next_Record_Number"), 1);
    for (int n = 1; n <= 10; ++n) {
        const ExtraFieldDefinition& def = defs[n - 1];
        EXPECT_EQ(header->field(QStringLiteral("XF%1").arg(n)), def.caption) << n;
        EXPECT_EQ(header->field(QStringLiteral("XFL%1").arg(n)), def.length.toInt()) << n;
    }
    // defs[1] was left alone, so this is the default caption of a definition, stored like a typed
    // one.
    EXPECT_EQ(header->field("XF2"), "#NOT USED#");
    EXPECT_EQ(db->tableNames(),
              (QStringList{"Records", "Header", "Records_Trash", "Records_Changes"}));
}

TEST_F(SchemaTest, RecordsStatementIsTheProgramsText) {
    std::array<ExtraFieldDefinition, 10> defs;
    // Only a length is set, because the captions do not appear in this statement.
    defs[2].length = "7";
    const QString sql = recordsTableSql(defs);
    EXPECT_TRUE(sql.startsWith("CREATE TABLE Records(Record_Number INTEGER, Title TEXT (10), "));
    // The text says LONGTEXT for Comments, although the column of the created table is read back
    // as TEXT in the first test.
    EXPECT_TRUE(sql.endsWith("Comments LONGTEXT, Locked_Flag TEXT (10), Extra_Field_1 TEXT (0), "
                             "Extra_Field_2 TEXT (0), Extra_Field_3 TEXT (7), Extra_Field_4 TEXT "
                             "(0), Extra_Field_5 TEXT (0), Extra_Field_6 TEXT (0), Extra_Field_7 "
                             "TEXT (0), Extra_Field_8 TEXT (0), Extra_Field_9 TEXT (0), "
                             "Extra_Field_10 TEXT (0))"));
    // Leading digits count, and a text without them gives 0 instead of an error.
    EXPECT_EQ(extraFieldLength("12a"), 12);
    EXPECT_EQ(extraFieldLength("abc"), 0);
    EXPECT_EQ(extraFieldLength(""), 0);
}

TEST_F(SchemaTest, FailedSchemaLeavesNoHalfBuiltTables) {
    auto db = Database::create(dbPath());
    db->Execute("CREATE TABLE Header(X INTEGER)"); // in the way of the Header table
    try {
        createAddressSchema(*db, {});
        ADD_FAILURE() << "schema built over an existing Header";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), err::TableExists);
    }
    // Only the table made by hand remains, so anything the builder had created before the clash
    // was rolled back.
    EXPECT_EQ(db->tableNames(), QStringList{"Header"});
    // A transaction left open here would take in whatever is written next on this connection.
    EXPECT_FALSE(db->inTransaction());
}

} // namespace
