/*
 * Checks how SQL text is reduced to the table and columns it may change, and how a query finds out
 * whether writes noted since an earlier moment concern it. writeReach and queryReach read the
 * text, and OwnWrites counts the writes noted. In these tests touching returns the same number as
 * before while no noted write reaches the query, and a higher one after a write that does.
 */
#include "engine/OwnWrites.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

// Names are expected in upper case and without brackets. An empty set of columns stands for the
// whole table.
struct ReachCase {
    const char* sql;
    const char* table; // "" anything
    QSet<QString> columns;
};

TEST(OwnWritesTest, AStatementReachesItsTableAndOnlyTheColumnsAnUpdateSets) {
    // Commas inside brackets or quotes, as in coalesce($2, 'a,b'), must not split the list of
    // columns, and names after WHERE are read, not set.
    const ReachCase cases[] = {
        {"UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ? AND Locked_Flag IS NULL",
         "RECORDS",
         {"LOCKED_FLAG"}},
        {"update records set surname = $1, locked_flag = coalesce($2, 'a,b') where qb_rowid = $3",
         "RECORDS",
         {"SURNAME", "LOCKED_FLAG"}},
        {"UPDATE [Records] SET [First Name] = max(1, 2), Phone = (1 + 2) WHERE rowid = 1",
         "RECORDS",
         {"FIRST NAME", "PHONE"}},
        {"UPDATE OR IGNORE Header SET Record_Count = Record_Count + 1", "HEADER", {"RECORD_COUNT"}},
        // A row value or anything else not taken apart: the whole table.
        {"UPDATE Records SET (Surname, Phone) = (?, ?)", "RECORDS", {}},
        {"INSERT INTO Records (Surname) VALUES (?)", "RECORDS", {}},
        {"INSERT OR REPLACE INTO Trash SELECT * FROM Records", "TRASH", {}},
        {"DELETE FROM Records WHERE Record_Number = ?", "RECORDS", {}},
        {"DROP TABLE Records", "", {}},
        {"CREATE INDEX a ON Records (Surname)", "", {}},
        {"UPDATE 'unterminated", "", {}},
    };
    for (const ReachCase& c : cases) {
        const WriteReach reach = writeReach(QString::fromUtf8(c.sql));
        EXPECT_EQ(reach.table, QString::fromUtf8(c.table)) << c.sql;
        EXPECT_EQ(reach.columns, c.columns) << c.sql;
    }
}

TEST(OwnWritesTest, AQueryIsTouchedByWritesToTheColumnsOfItsConditionsAndOrder) {
    const QueryReach sorted = queryReach("Records", " WHERE Surname LIKE ? ORDER BY Company_Name");
    const QueryReach bare = queryReach("[Records]", "");
    const QueryReach nested =
        queryReach("Records", " WHERE Record_Number IN (SELECT Record_Number FROM Trash)");
    EXPECT_FALSE(sorted.everything);
    EXPECT_TRUE(nested.everything);

    OwnWrites writes;
    const qint64 sortedAtStart = writes.touching(sorted);
    // None of these three reaches the sorted query: the first sets a column it neither filters nor
    // sorts by, and the others write to different tables. The nested query's subselect makes it
    // depend on everything.
    writes.note(writeReach("UPDATE Records SET Locked_Flag = ? WHERE Record_Number = 1"));
    writes.note(writeReach("UPDATE Header SET Surname = ?"));
    writes.note(writeReach("INSERT INTO Trash (Surname) VALUES (?)"));
    EXPECT_EQ(writes.touching(sorted), sortedAtStart);
    EXPECT_EQ(writes.touching(bare), sortedAtStart);
    EXPECT_EQ(writes.touching(nested), writes.count());

    writes.note(writeReach("UPDATE Records SET company_name = ? WHERE Record_Number = 1"));
    EXPECT_EQ(writes.touching(sorted), writes.count());
    // Without a condition or an order, no column update can change which rows the bare query has.
    EXPECT_EQ(writes.touching(bare), sortedAtStart);

    const qint64 beforeRows = writes.count();
    writes.note(writeReach("DELETE FROM Records"));
    EXPECT_GT(writes.touching(bare), beforeRows);
    const qint64 beforeDdl = writes.count();
    // Even dropping an unrelated table counts, because the reach of such a statement is not worked
    // out.
    writes.note(writeReach("DROP TABLE Other"));
    EXPECT_GT(writes.touching(bare), beforeDdl);
}

} // namespace
