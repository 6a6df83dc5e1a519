/*
 * Checks ClearAllLocks on SQLite data: the count it returns, the commits it needs, and whether a
 * claim made over a second connection goes too. Each test fills Records with addRecords, runs the
 * call and looks with locked() at what is still claimed. A test that counts commits installs its
 * hook after the filling, so that the commit of the set-up stays out of the number.
 */
#include "data/RecordTestFixture.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "maintenance/ClearAllLocks.h"

#include <sqlite3.h>

namespace qb::test {
namespace {

class ClearAllLocksTest : public RecordTest {
protected:
    // `count` records numbered from 1; every `lockEvery`-th one claimed by
    // a user of the list in turn.
    void addRecords(int count, int lockEvery) {
        const QStringList users = {QStringLiteral("bob"), QStringLiteral("carol"),
                                   QStringLiteral("alice")};
        state.db->BeginTrans();
        // The user is picked by i % 3: with lockEvery 13, record 13 goes to carol, 26 to alice and
        // 39 to bob.
        for (int i = 1; i <= count; ++i)
            state.db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, "
                                             "Locked_Flag) VALUES (?, ?, ?)"),
                              {i, QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0')),
                               i % lockEvery == 0 ? users[i % 3] : QString()});
        state.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = ?, "
                                         "Next_Record_Number = ?"),
                          {count, count + 1});
        state.db->CommitTrans();
        state.mainRs->Requery();
    }
    int locked() {
        // A NULL flag compared with <> '' yields NULL, so it is left out just like an empty one.
        return state.db
            ->scalar(QStringLiteral("SELECT count(*) FROM Records WHERE Locked_Flag <> ''"))
            .toInt();
    }
    // Counts the transactions committed on the program's connection.
    void countCommits() {
        sqlite3_commit_hook(
            sqliteHandleOf(*state.db),
            [](void* n) {
                ++*static_cast<int*>(n);
                // Zero lets the commit go on; any other value would turn it into a rollback.
                return 0;
            },
            &commits);
    }

    int commits = 0;
};

TEST_F(ClearAllLocksTest, ClearsEveryLockAlsoOutsideTheShownPart) {
    addRecords(40, 13); // locks on records 13, 26 and 39
    ASSERT_EQ(locked(), 3);
    show(2);
    EXPECT_EQ(ClearAllLocks(*ops), 3);
    EXPECT_EQ(locked(), 0);
    EXPECT_EQ(rowCount(), 40);
    // Back on the record that was shown.
    EXPECT_EQ(state.mainRs->text(QStringLiteral("Record_Number")), QStringLiteral("2"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(ClearAllLocksTest, TwoHundredFiftyLocksInThreeCommits) {
    addRecords(250, 1);
    ASSERT_EQ(locked(), 250);
    countCommits();
    EXPECT_EQ(ClearAllLocks(*ops), 250);
    EXPECT_EQ(commits, 3);
    EXPECT_EQ(locked(), 0);
}

TEST_F(ClearAllLocksTest, ALockTakenByAnotherProgramMeanwhileIsClearedToo) {
    // Claims records 2 and 4; together with record 5 below that makes the 3 expected.
    addRecords(5, 2);
    // Another program claims a record after the list was gathered.
    auto other = otherConnection();
    other->Execute(
        QStringLiteral("UPDATE Records SET Locked_Flag = 'dave' WHERE Record_Number = 5"));
    EXPECT_EQ(ClearAllLocks(*ops), 3);
    EXPECT_EQ(locked(), 0);
}

TEST_F(ClearAllLocksTest, NoLocksWritesNothing) {
    // No number from 1 to 10 is divisible by 1000, so no record is claimed.
    addRecords(10, 1000);
    countCommits();
    EXPECT_EQ(ClearAllLocks(*ops), 0);
    EXPECT_EQ(commits, 0);
}

} // namespace
} // namespace qb::test
