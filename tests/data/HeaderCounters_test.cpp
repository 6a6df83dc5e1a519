/*
 * Spoils the stored record count through a second connection and checks that the count of the rows
 * wins. One test closes and reopens the file after each bad value, one goes on with the file still
 * open, and the last calls the repair directly. Rows and the shown card are reached through the
 * shared record fixture.
 */
#include "data/HeaderCounters.h"
#include "data/RecordTestFixture.h"

namespace qb::test {
namespace {

// A Header whose Record_Count another tool or a repair stopped half way left
// NULL, negative or wrong: the rows are counted, the file is mended at the
// next open, and no move, Find or delete is ever refused for it.
class BrokenRecordCountTest : public RecordTest {
protected:
    // Lets go from the top down, operations, recordset, database, so that the open below starts
    // from a closed file.
    void reopen() {
        ops.reset();
        state.mainRs.reset();
        state.db.reset();
        ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
        ops = std::make_unique<RecordOperations>(state, card, &dialogs);
    }
    // The text goes into the SQL as it stands, so it must be a literal: 'three' with its quotes
    // stores text.
    void damage(const char* value) {
        otherConnection()->Execute(QStringLiteral("UPDATE Header SET Record_Count = ") +
                                   QString::fromUtf8(value));
    }
};

TEST_F(BrokenRecordCountTest, IsRepairedFromTheRowsWhenTheFileIsOpened) {
    for (const char* name : {"Clark", "Adams", "Brown"})
        addRecord(QString::fromUtf8(name));
    for (const char* value : {"NULL", "-5", "0", "99", "'three'"}) {
        SCOPED_TRACE(value);
        damage(value);
        reopen();
        EXPECT_EQ(state.header.Record_Count, 3);
        // quote() shows the stored type too: a number gives 3, a text would give '3' in quotes.
        EXPECT_EQ(otherConnection()
                      ->scalar(QStringLiteral("SELECT quote(Record_Count) FROM Header"))
                      .toString(),
                  QStringLiteral("3"));
        ops->MoveToFirstRecord();
        EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adams"));
        ops->MoveToNextRecord();
        EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    }
}

TEST_F(BrokenRecordCountTest, ACountSpoiledWhileOpenHidesNoRecordAndDeleteCountsFromTheRows) {
    for (const char* name : {"Clark", "Adams", "Brown"})
        addRecord(QString::fromUtf8(name));
    for (const char* value : {"NULL", "0", "-1", "'three'"}) {
        SCOPED_TRACE(value);
        damage(value);
        EXPECT_EQ(readRecordCount(*state.db), rowCount());
        ops->MoveToFirstRecord();
        EXPECT_FALSE(shown(QStringLiteral("Surname")).isEmpty());
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    }
    damage("NULL");
    show(1); // Clark
    // Clark is last by surname, so the card falls back to Brown; the new count is 3 rows less 1,
    // not NULL less 1.
    ops->DeleteRecord();
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 2);
    EXPECT_EQ(state.header.Record_Count, 2);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
}

TEST_F(BrokenRecordCountTest, ARightCountIsNotWrittenAgain) {
    addRecord(QStringLiteral("Adams"));
    EXPECT_FALSE(repairRecordCount(*state.db));
    damage("7");
    EXPECT_TRUE(repairRecordCount(*state.db));
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 1);
}

} // namespace
} // namespace qb::test
