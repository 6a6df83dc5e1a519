// Record operations against other users: real second programs (quillbox_peer)
// claiming, saving, adding and deleting records in the same database file.
#include "data/RecordTestFixture.h"
#include "support/PeerProcess.h"

namespace qb::test {
namespace {

// The whole message that names the holder of a claim. It contains a line break, which matters
// where a test compares it with the output of a peer.
QString lockedBy(const QString& name) {
    return QStringLiteral("This record is currently locked by ") + name +
           QStringLiteral(".\nNo modifications are allowed.");
}

// Every case runs on a database file and on a database of the server.
class RecordMultiUserTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }
    // Puts the arguments in the order the peer takes them: the command, then the database, then
    // whatever belongs to the command.
    QStringList peerArgs(const QString& command, const QStringList& rest) {
        return QStringList{command, location()} + rest;
    }
};

TEST_P(RecordMultiUserTest, AKeyIntoARecordClaimedByAnotherUserIsSwallowed) {
    const int adams = addRecord(QStringLiteral("Adams"));
    show(adams);
    // With "hold" the peer keeps its claim until it is sent a line. Waiting for "claimed" makes
    // sure that the lock is in the row before the key is pressed here.
    Peer bob(peerArgs(QStringLiteral("claim"),
                      {QString::number(adams), QStringLiteral("bob"), QStringLiteral("hold")}));
    ASSERT_EQ(bob.line(), QStringLiteral("claimed"));

    // True means that the key must not reach the card. The refusal also leaves this program
    // without a claim, and the message has to name bob, the holder found in the row.
    EXPECT_TRUE(ops->claimForKeyPress('x'));
    EXPECT_FALSE(state.RecordClaimed);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, lockedBy(QStringLiteral("bob")));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    bob.send();
    EXPECT_EQ(bob.finish(), 0);
}

TEST_P(RecordMultiUserTest, AnotherUsersSaveSinceTheCardWasShownIsDetected) {
    const QString question =
        QStringLiteral("The current record has changed since you\ndisplayed it.\n"
                       "Before changing this record it need to be refreshed.\n\n"
                       "Do you which to refresh this record now");
    const struct {
        const char* column;
        Answer answer;
        bool asked;
        bool swallowed;
        bool claimed;
        bool cardRefreshed;
    } cases[] = {
        // Every field is compared, First_Name too.
        {"First_Name", Answer::Yes, true, true, true, true},
        {"First_Name", Answer::No, true, true, false, false},
        {"Surname", Answer::No, true, true, false, false},
        {"Surname", Answer::Yes, true, true, true, true},
    };
    for (const auto& c : cases) {
        const QString column = QString::fromUtf8(c.column);
        // A new record for each case, since the peer has changed the one before. Both names are
        // known here, so either column can be the one that differs from the card.
        const int n = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
        show(n);
        prompter.messages.clear();
        Peer bob(peerArgs(QStringLiteral("save-field"), {QString::number(n), QStringLiteral("bob"),
                                                         column, QStringLiteral("Changed")}));
        ASSERT_EQ(bob.untilOutcome().last(), QStringLiteral("saved"));
        // The peer has ended before the key is pressed, so the row is free again and what is left
        // to notice is the changed value.
        ASSERT_EQ(bob.finish(), 0);

        prompter.setNextAnswer(c.answer);
        // The key is swallowed with either answer. After Yes the card shows the new value and the
        // record is claimed for alice, this program's user; after No the card keeps the old value
        // and Locked_Flag stays empty.
        EXPECT_EQ(ops->claimForKeyPress('x'), c.swallowed) << c.column;
        EXPECT_EQ(state.RecordClaimed, c.claimed) << c.column;
        EXPECT_EQ(prompter.texts(), c.asked ? QStringList{question} : QStringList{}) << c.column;
        if (c.asked) {
            EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
            EXPECT_EQ(prompter.messages[0].icon, Icon::Question);
        }
        EXPECT_EQ(shown(column) == QStringLiteral("Changed"), c.cardRefreshed) << c.column;
        EXPECT_EQ(stored(n, QStringLiteral("Locked_Flag")).toString(),
                  c.claimed ? QStringLiteral("alice") : QString())
            << c.column;
        ops->StartNewRecord(); // leaves (and releases) the record
        prompter.messages.clear();
    }
}

TEST_P(RecordMultiUserTest, TwoProgramsAddingAtOnceNeverShareANumber) {
    Peer first(
        peerArgs(QStringLiteral("add-records"), {QStringLiteral("200"), QStringLiteral("p1")}));
    Peer second(
        peerArgs(QStringLiteral("add-records"), {QStringLiteral("200"), QStringLiteral("p2")}));
    // Both peers are up and waiting before either is told to begin, so their 200 additions each
    // run side by side and not one after the other.
    ASSERT_EQ(first.line(), QStringLiteral("ready"));
    ASSERT_EQ(second.line(), QStringLiteral("ready"));
    first.send();
    second.send();
    EXPECT_EQ(first.untilOutcome().last(), QStringLiteral("done"));
    EXPECT_EQ(second.untilOutcome().last(), QStringLiteral("done"));
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);

    EXPECT_EQ(rowCount(), 400);
    // A count of distinct numbers equal to the count of rows means that no number was given twice.
    // The next number of 401 adds that the 400 additions used up exactly 400 numbers.
    EXPECT_EQ(state.db->scalar(QStringLiteral("SELECT COUNT(DISTINCT Record_Number) FROM Records"))
                  .toInt(),
              400);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 400);
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 401);
    // This program sees the new count as soon as it reads the set again.
    ops->RequeryAndRefind();
    EXPECT_EQ(state.header.Record_Count, 400);
    EXPECT_GT(headerChanges, 0);
}

TEST_P(RecordMultiUserTest, RecordsAnotherUserAddedToAnEmptyDatabaseAreFound) {
    Peer bob(peerArgs(QStringLiteral("add-records"), {QStringLiteral("2"), QStringLiteral("bob")}));
    ASSERT_EQ(bob.line(), QStringLiteral("ready"));
    bob.send();
    ASSERT_EQ(bob.untilOutcome().last(), QStringLiteral("done"));
    ASSERT_EQ(bob.finish(), 0);
    // This count is stale on purpose: the file holds two records by now. Moving on must read the
    // file again and not conclude from the 0 that there is nothing to show.
    ASSERT_EQ(state.header.Record_Count, 0); // as read when the database was opened

    ops->MoveToNextRecord();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("bob-0"));
    EXPECT_EQ(state.header.Record_Count, 2);
    EXPECT_GT(headerChanges, 0);
}

TEST_P(RecordMultiUserTest, TwoProgramsClaimingOneFreeRowAtOnceExactlyOneWins) {
    const int adams = addRecord(QStringLiteral("Adams"));
    // Both pass every check while the row is free, then both write.
    Peer anna(peerArgs(QStringLiteral("claim"),
                       {QString::number(adams), QStringLiteral("anna"), QStringLiteral("pause")}));
    Peer bert(peerArgs(QStringLiteral("claim"),
                       {QString::number(adams), QStringLiteral("bert"), QStringLiteral("pause")}));
    ASSERT_EQ(anna.line(), QStringLiteral("checked"));
    ASSERT_EQ(bert.line(), QStringLiteral("checked"));
    anna.send();
    bert.send();
    const QStringList a = anna.untilOutcome();
    const QStringList b = bert.untilOutcome();
    EXPECT_EQ(anna.finish(), 0);
    EXPECT_EQ(bert.finish(), 0);

    const QString holder = stored(adams, QStringLiteral("Locked_Flag")).toString();
    ASSERT_TRUE(holder == QStringLiteral("anna") || holder == QStringLiteral("bert"))
        << holder.toStdString();
    // Either peer may win, so the row decides which output is held against which expectation. The
    // loser's message must name the real holder; the line break in it is compared as a backslash
    // and an n, the way the peer prints it.
    const QStringList& winner = holder == QStringLiteral("anna") ? a : b;
    const QStringList& loser = holder == QStringLiteral("anna") ? b : a;
    EXPECT_EQ(winner, QStringList{QStringLiteral("claimed")});
    EXPECT_EQ(loser, (QStringList{QStringLiteral("message: ") +
                                      lockedBy(holder).replace(QLatin1Char('\n'), "\\n"),
                                  QStringLiteral("refused")}));
}

TEST_P(RecordMultiUserTest, SavingARecordAnotherUserDeletedOffersToKeepItAsNew) {
    const QString offer = QStringLiteral(
        "This record has been deleted by another user.\nDo you wish to save it as a new record?");
    for (Answer answer : {Answer::No, Answer::Yes}) {
        const int n = addRecord(QStringLiteral("Adams"));
        addRecord(QStringLiteral("Brown"));
        show(n);
        ASSERT_FALSE(ops->claimForKeyPress('x'));
        type(QStringLiteral("Telephone"), QStringLiteral("555 1234"));
        // The claim was cleared ("Clear Lock(s)") and another user deleted the record.
        otherConnection()->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = ''"));
        Peer bob(peerArgs(QStringLiteral("delete"), {QString::number(n), QStringLiteral("bob")}));
        ASSERT_EQ(bob.untilOutcome().last(), QStringLiteral("deleted"));
        ASSERT_EQ(bob.finish(), 0);
        // Read before the save, because saving as a new record takes this number and moves the
        // header on.
        const int next = header(QStringLiteral("Next_Record_Number"));

        prompter.messages.clear();
        prompter.setNextAnswer(answer);
        const RecordOutcome outcome = ops->save();
        EXPECT_EQ(prompter.texts(), QStringList{offer});
        EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
        EXPECT_EQ(prompter.messages[0].icon, Icon::Question);
        EXPECT_FALSE(state.RecordClaimed);
        // Never an edit of another row.
        EXPECT_EQ(state.db
                      ->scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE "
                                              "Telephone = '555 1234'"))
                      .toInt(),
                  answer == Answer::Yes ? 1 : 0);
        if (answer == Answer::Yes) {
            EXPECT_EQ(card.Label22(), QString::number(next));
            EXPECT_EQ(stored(next, QStringLiteral("Surname")).toString(), QStringLiteral("Adams"));
            // Two records were added and one was deleted, which leaves 1; keeping the card as a
            // new record brings the count back to 2. After No the count stays at 1 and the typed
            // telephone remains on the card.
            EXPECT_EQ(header(QStringLiteral("Record_Count")), 2);
        } else {
            EXPECT_EQ(shown(QStringLiteral("Telephone")), QStringLiteral("555 1234"));
            EXPECT_EQ(outcome, RecordOutcome::Declined);
            EXPECT_EQ(header(QStringLiteral("Record_Count")), 1);
        }
        // Empties the table for the next answer, or the leftover rows would spoil the counts. The
        // next record number is not set back, which is why the test reads it from the header in
        // each round.
        state.db->Execute(QStringLiteral("DELETE FROM Records"));
        state.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = 0"));
        ops->StartNewRecord();
    }
}

TEST_P(RecordMultiUserTest, AKeyIntoARecordAnotherUserDeletedShowsAnotherRecord) {
    const int adams = addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Brown"));
    show(adams);
    Peer bob(peerArgs(QStringLiteral("delete"), {QString::number(adams), QStringLiteral("bob")}));
    ASSERT_EQ(bob.untilOutcome().last(), QStringLiteral("deleted"));
    ASSERT_EQ(bob.finish(), 0);

    // The key is swallowed and Brown, the one record left, takes the place of Adams on the card.
    // It comes up unclaimed, so a key meant for Adams cannot change it.
    EXPECT_TRUE(ops->claimForKeyPress('x'));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("This record has been deleted by another user.")});
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(state.header.Record_Count, 1);
    EXPECT_EQ(rowCount(), 1);
}

TEST_P(RecordMultiUserTest, ADatabaseBusyWithAnotherWriterIsReportedAsALockedRecord) {
    if (GetParam() == EngineForm::Server)
        GTEST_SKIP() << "a server's writers lock the rows they write, not the database";
    const int adams = addRecord(QStringLiteral("Adams"));
    show(adams);
    // A short wait keeps the test quick: the peer holds the write lock until it is told to stop,
    // so waiting longer would not help.
    state.db->setBusyTimeout(200);
    Peer bob(peerArgs(QStringLiteral("hold-write"), {}));
    ASSERT_EQ(bob.line(), QStringLiteral("holding"));

    const QString locked = QStringLiteral("The Current Record Is Locked By Another User.");
    EXPECT_TRUE(ops->claimForKeyPress('x'));
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(state.ReplyFlag, QStringLiteral("1"));
    EXPECT_EQ(prompter.texts(), QStringList{locked});

    // A save meets the same report and the program goes on.
    type(QStringLiteral("Telephone"), QStringLiteral("555"));
    // The claim above was refused, so the flag is set by hand to take the save through the path of
    // a claimed record while the database is still busy.
    state.RecordClaimed = true;
    ops->SaveRecord();
    EXPECT_EQ(prompter.texts(), (QStringList{locked, locked}));
    EXPECT_EQ(endedWith, -1);
    // A transaction left open by the failed save would get in the way of the next one, so the
    // failure has to end it as well.
    EXPECT_FALSE(state.db->inTransaction());

    bob.send();
    EXPECT_EQ(bob.finish(), 0);
    // Looked up once the peer has let go: the refused claim must not have left a name in the row.
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordMultiUserTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
