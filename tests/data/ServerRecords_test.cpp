// The record operations on a server's database where a server differs from
// a file: the connection lost in the middle of work, a program killed while
// it holds a claim, a server that cannot be reached.
#include "data/RecordTestFixture.h"
#include "maintenance/ClearAllLocks.h"

namespace qb::test {
namespace {

class ServerRecordsTest : public RecordTest {
protected:
    EngineForm engineForm() const override { return EngineForm::Server; }
    // Ends every session on the test's database but the administrator's:
    // to the program, the server went away and came back.
    void endSessions() {
        auto admin = PgConnection::open(testClusterUri(), PgConnection::Use::Plain);
        const QString database = ServerLocation::parse(location()).database();
        admin->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                   "WHERE datname = $1 AND pid <> pg_backend_pid()"),
                    {database});
    }
};

TEST_F(ServerRecordsTest, ALostConnectionKeepsTheTypedCardAndTheNextSaveWorks) {
    const int adams = addRecord(QStringLiteral("Adams"));
    show(adams);
    prompter.messages.clear();
    ASSERT_FALSE(ops->claimForKeyPress('x'));
    ASSERT_TRUE(state.RecordClaimed);
    type(QStringLiteral("Telephone"), QStringLiteral("03 9555 0101"));

    endSessions();
    ops->SaveRecord();
    // Reported like a failed save; the card and the claim stay.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Network or Disk Error")});
    EXPECT_EQ(endedWith, -1);
    EXPECT_EQ(shown(QStringLiteral("Telephone")), QStringLiteral("03 9555 0101"));
    EXPECT_TRUE(state.RecordClaimed);

    // The next command connects again and the save goes through.
    prompter.messages.clear();
    ops->SaveRecord();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join(u'|').toStdString();
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(),
              QStringLiteral("03 9555 0101"));
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
}

TEST_F(ServerRecordsTest, AClaimOfAProgramKilledHardIsClearedAsAStaleOne) {
    const int adams = addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Baker"));
    Peer bob(QStringList{QStringLiteral("claim"), location(), QString::number(adams),
                         QStringLiteral("bob"), QStringLiteral("hold")});
    ASSERT_EQ(bob.line(), QStringLiteral("claimed"));
    bob.killHard();
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("bob"));
    // The server ended bob's session with him: nobody holds the database
    // now, and Clear Lock(s) takes it alone for the while.
    show(adams);
    EXPECT_EQ(ClearAllLocks(*ops), 1);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 2);
    EXPECT_EQ(rowCount(), 2);
}

// An address the program cannot open is one clear message naming the cause,
// within the wait.
TEST(ServerOpenTest, AServerThatCannotBeReachedGivesTheOpeningDialogueItsReason) {
    if (testClusterUri().isEmpty())
        GTEST_SKIP() << ServerDatabase::SkipReason;
    ScriptedPrompter prompter;
    AppState state{prompter};
    ScriptedDialogHost dialogs;
    state.settingsStore.setInMemory(
        [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
    state.endProgram = [](int) {};
    // A port nothing listens on.
    state.DatabaseFolder = QStringLiteral("postgresql://127.0.0.1:1/quillbox?connect_timeout=3");
    prompter.setNextAnswer(Answer::Cancel);
    EXPECT_FALSE(OpenAddressDatabase(state, dialogs));
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.texts().join(u'|').toStdString();
    const QString first = prompter.texts().first();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Unable to open database in the database "
                                                "quillbox on the server 127.0.0.1 (port 1)\n")))
        << first.toStdString();
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("Without a database Quillbox is unable to continue."));
}

} // namespace
} // namespace qb::test
