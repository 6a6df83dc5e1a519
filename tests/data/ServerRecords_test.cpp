// The record operations on a server's database where a server differs from
// a file: the connection lost in the middle of work, a program killed while
// it holds a claim, a server that cannot be reached.
#include "data/AnywhereSearch.h"
#include "data/Contact.h"
#include "data/RecordTestFixture.h"
#include "data/RecordsTable.h"
#include "data/Schema.h"
#include "engine/WriteTransaction.h"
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
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Network or Disk Error\n\nThe connection to the database "
                                         "server was lost. The card keeps what was typed; the next "
                                         "command connects again.")});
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

namespace qb::test {
namespace {

// The office's other roles work with the tables once their owner grants
// them the rows (as the README tells the administrator).
class ServerRolesTest : public PgTest {};

TEST_F(ServerRolesTest, AnotherRoleWithTheGrantsWorksWithTheAddressBook) {
    {
        std::unique_ptr<Database> owner = Database::create(uri());
        createAddressSchema(*owner, std::array<ExtraFieldDefinition, 10>{});
    }
    const QString clerk = makeRole(QStringLiteral("LOGIN"));
    // Without the grants the clerk's program is told so when it opens.
    QString why;
    EXPECT_EQ(engineErrorOf([&] { Database::open(uri(clerk))->OpenRecordset("Records"); }, &why),
              err::ReadOnly)
        << why.toStdString();
    runQuoted(owner(),
              QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public "
                             "TO %I"),
              {clerk});
    std::unique_ptr<Database> db = Database::open(uri(clerk));
    RecordsTable records(*db);
    {
        WriteTransaction t(*db);
        Contact ann;
        ann[Contact::Surname] = QStringLiteral("Müller");
        QVariantList values;
        for (const QString& v : ann.values())
            values << v;
        const int number = records.insertNew(values);
        records.commitNew([&] { t.commit(); });
        EXPECT_EQ(number, 1);
    }
    EXPECT_TRUE(records.claim(1, QStringLiteral("ann")));
    EXPECT_EQ(records.holder(1).value_or(QString()), QStringLiteral("ann"));
    AnywhereResult found = searchAnywhere(*db, anywhereQuery(QStringLiteral("mull")));
    ASSERT_EQ(found.status, AnywhereResult::Status::Found);
    EXPECT_EQ(found.matches->fetch(10), QVector<qint64>{1});
    RecordsTable(*db).remove(1, QStringLiteral("ann"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt(), 0);
}

} // namespace
} // namespace qb::test
