// The trash and the undo of the last save or delete: records deleted go to
// the trash and come back under their numbers; an undo is made only when
// nobody changed the record since, with real peer programs as other users.
#include "data/RecordHistory.h"
#include "data/RecordTestFixture.h"
#include "data/RecordsTable.h"
#include "engine/WriteTransaction.h"
#include "support/PeerProcess.h"

namespace qb::test {
namespace {

// Runs each test on the File form and on the Server form, by handing the test parameter to the
// fixture through engineForm(). The tests delete, restore and undo, let peer programs or a second
// connection act as the other users, and then compare the stored rows, the trash and the Header
// counters.
class RecordHistoryTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    // The peer programs take the command first and the database location second; rest follows as
    // the command's own arguments.
    QStringList peerArgs(const QString& command, const QStringList& rest) {
        return QStringList{command, location()} + rest;
    }
    // The counters and the rows agree.
    void expectCountsExact() {
        EXPECT_EQ(header(QStringLiteral("Record_Count")), rowCount());
        // With rows 1 and 3 the count must be 2 and the next number at least 4. On an empty table
        // MAX gives NULL, which COALESCE turns into 0, so the next number must still be at least
        // 1.
        const int highest =
            state.db->scalar(QStringLiteral("SELECT COALESCE(MAX(Record_Number), 0) FROM Records"))
                .toInt();
        EXPECT_GT(header(QStringLiteral("Next_Record_Number")), highest);
    }
    QList<int> trashedNumbers() {
        QList<int> numbers;
        for (const trash::TrashedRecord& r : trash::records(*state.db))
            numbers << r.number;
        return numbers;
    }
};

TEST_P(RecordHistoryTest, DeletedRecordsWaitInTheTrashAndComeBackUnderTheirNumbers) {
    const int adams = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
    const int brown = addRecord(QStringLiteral("Brown"));
    show(brown);
    // Set one second back to leave room for a stored time that is less precise than the clock.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // Brown is deleted before Adams, so Adams must stand at index 0 of the trash and Brown at
    // index 1; the checks below rely on those places.
    EXPECT_EQ(ops->DeleteRecord(), RecordOutcome::Done);
    show(adams);
    EXPECT_EQ(ops->DeleteRecord(), RecordOutcome::Done);
    EXPECT_EQ(rowCount(), 0);
    expectCountsExact();

    // Read once and kept: the ids in this list are used again after their entries have left the
    // trash, which is how the second restore of Brown is tried.
    const QList<trash::TrashedRecord> trashed = trash::records(*state.db);
    ASSERT_EQ(trashed.size(), 2);
    EXPECT_EQ(trashed[0].number, adams); // the latest first
    EXPECT_EQ(trashed[0].contact[Contact::FirstName], "Ann");
    EXPECT_EQ(trashed[1].contact[Contact::Surname], "Brown");
    EXPECT_EQ(trashed[1].deletedBy, "alice");
    EXPECT_GE(trashed[1].deletedAt, before);

    // Back under its old number, counted in again.
    EXPECT_EQ(trash::restore(*state.db, trashed[1].id), brown);
    EXPECT_EQ(stored(brown, QStringLiteral("Surname")).toString(), "Brown");
    // The record comes back unclaimed, so the next user to type into it can claim it.
    EXPECT_EQ(stored(brown, QStringLiteral("Locked_Flag")).toString(), "");
    expectCountsExact();
    EXPECT_EQ(trashedNumbers(), QList<int>{adams});
    // Restored once only: the second time the trash no longer holds it.
    EXPECT_EQ(trash::restore(*state.db, trashed[1].id), 0);

    // A number another tool gave out meanwhile: a new number instead.
    otherConnection()->Execute(
        QStringLiteral("INSERT INTO Records (Record_Number, Surname, Locked_Flag) VALUES (?, "
                       "'Intruder', '')"),
        {adams});
    // Read before the restore, as the lowest number the record may now be given. The check allows
    // a higher one too, but not the old number, which the intruder's row holds.
    const int next = header(QStringLiteral("Next_Record_Number"));
    const int restored = trash::restore(*state.db, trashed[0].id);
    EXPECT_GE(restored, next);
    EXPECT_EQ(stored(restored, QStringLiteral("First_Name")).toString(), "Ann");
    EXPECT_EQ(stored(adams, QStringLiteral("Surname")).toString(), "Intruder");
    EXPECT_TRUE(trashedNumbers().isEmpty());
}

TEST_P(RecordHistoryTest, OldRecordsLeaveTheTrashAfterTheDaysKeptAndEmptyingTakesAll) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const int brown = addRecord(QStringLiteral("Brown"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        // Both removals are committed together. The time passed to remove is the deletion time the
        // trash records, which makes one entry 40 days old and the other 2 without any waiting.
        WriteTransaction transaction(*state.db);
        RecordsTable(*state.db).remove(adams, QStringLiteral("alice"), now.addDays(-40));
        RecordsTable(*state.db).remove(brown, QStringLiteral("bob"), now.addDays(-2));
        transaction.commit();
    }
    EXPECT_EQ(trash::purge(*state.db, 0, now), 0); // 0 days: kept for ever
    // With 30 days kept, Adams at 40 days goes and Brown at 2 days stays. The result is the number
    // of entries removed.
    EXPECT_EQ(trash::purge(*state.db, 30, now), 1);
    EXPECT_EQ(trashedNumbers(), QList<int>{brown});
    EXPECT_EQ(trash::empty(*state.db), 1);
    EXPECT_TRUE(trashedNumbers().isEmpty());
    // Both records were counted out when they were removed from the table, so purging and emptying
    // the trash must not lower Record_Count again.
    expectCountsExact();
}

TEST_P(RecordHistoryTest, UndoPutsBackTheLastSaveAddOrDelete) {
    // Nothing has been saved or deleted yet, so the undo is refused with a message.
    EXPECT_EQ(ops->undoLastChange(), RecordOutcome::Refused);
    EXPECT_EQ(prompter.texts(), QStringList{"There is nothing to undo."});
    prompter.messages.clear();

    // A save: the fields come back as they were.
    const int adams = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
    show(adams);
    // False means that the record is claimed and the key goes through to the card; true would mean
    // that the key was swallowed.
    ASSERT_FALSE(ops->claimForKeyPress('x'));
    type(QStringLiteral("First_Name"), QStringLiteral("Anne"));
    type(QStringLiteral("Telephone"), QStringLiteral("555 0101"));
    ASSERT_EQ(ops->save(), RecordOutcome::Done);
    EXPECT_EQ(ops->undoLastChange(), RecordOutcome::Done);
    EXPECT_EQ(stored(adams, QStringLiteral("First_Name")).toString(), "Ann");
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(), "");
    EXPECT_EQ(shown(QStringLiteral("First_Name")), "Ann");
    // False although Adams was added before the save: only the last change is kept, so undoing it
    // does not uncover an older one.
    EXPECT_FALSE(ops->canUndo());

    // A new record: it goes to the trash.
    const int brown = addRecord(QStringLiteral("Brown"));
    EXPECT_EQ(ops->undoLastChange(), RecordOutcome::Done);
    // An empty QVariant means that there is no such row, whereas a blank field would give an empty
    // string.
    EXPECT_EQ(stored(brown, QStringLiteral("Surname")), QVariant());
    EXPECT_EQ(trashedNumbers(), QList<int>{brown});
    expectCountsExact();

    // A delete: back from the trash under its number.
    show(adams);
    ASSERT_EQ(ops->DeleteRecord(), RecordOutcome::Done);
    EXPECT_EQ(ops->undoLastChange(), RecordOutcome::Done);
    EXPECT_EQ(stored(adams, QStringLiteral("Surname")).toString(), "Adams");
    EXPECT_EQ(shown(QStringLiteral("Surname")), "Adams");
    // Undoing the delete took the entry for Adams out of the trash and left the one for Brown
    // alone.
    EXPECT_EQ(trashedNumbers(), QList<int>{brown});
    expectCountsExact();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_P(RecordHistoryTest, UndoIsRefusedWhenAnotherUserChangedTheRecordSinceAndSaysWho) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const QString number = QString::number(adams);
    // Makes one save that can be undone: show, claim, type, save, in that order. A failed ASSERT
    // returns only from the lambda, so the test body would go on.
    auto saveOwn = [&](const QString& phone) {
        show(adams);
        ASSERT_FALSE(ops->claimForKeyPress('x'));
        type(QStringLiteral("Telephone"), phone);
        ASSERT_EQ(ops->save(), RecordOutcome::Done);
    };
    const struct {
        const char* what;
        // Runs between alice's save and her undo.
        std::function<void()> other;
        QString refusal;
    } cases[] = {
        {"saved by bob",
         [&] {
             Peer bob(peerArgs(QStringLiteral("save-field"),
                               {number, QStringLiteral("bob"), QStringLiteral("Fax"),
                                QStringLiteral("555 9999")}));
             // The peer's answer is read before going on, so that its write is in the database
             // when the undo is tried.
             ASSERT_EQ(bob.line(), QStringLiteral("saved"));
         },
         QStringLiteral("Record %1 was changed by bob since, so your save cannot be undone.")
             .arg(adams)},
        {"deleted by carol",
         [&] {
             Peer carol(peerArgs(QStringLiteral("delete"), {number, QStringLiteral("carol")}));
             ASSERT_EQ(carol.line(), QStringLiteral("deleted"));
         },
         QStringLiteral("Record %1 was deleted by carol since, so your save cannot be undone.")
             .arg(adams)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lets a case follow one that deleted the record: the row is put back from the trash,
        // whose first entry is the latest deletion.
        if (stored(adams, QStringLiteral("Surname")).isNull())
            trash::restore(*state.db, trash::records(*state.db).first().id);
        // Peers and trash::restore write without going through ops, so its set is read again
        // before the record is shown and saved.
        ops->RequeryAndRefind();
        saveOwn(QStringLiteral("555 0101"));
        c.other();
        // Holds 555 9999 after bob's save and a null value after carol's delete, so one comparison
        // covers both cases: the refused undo neither rewrites the field nor brings back the row.
        const QVariant fax = stored(adams, QStringLiteral("Fax"));
        prompter.messages.clear();
        EXPECT_EQ(ops->undoLastChange(), RecordOutcome::Refused);
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(stored(adams, QStringLiteral("Fax")), fax); // nothing written
        expectCountsExact();
    }

    // Held by another user now: not undone while bob edits it.
    trash::restore(*state.db, trash::records(*state.db).first().id);
    ops->RequeryAndRefind();
    saveOwn(QStringLiteral("555 0202"));
    {
        // Bob only claims the record and changes no field, so the refusal must come from the claim
        // itself, and its text differs from the one for a changed record.
        Peer bob(peerArgs(QStringLiteral("claim"),
                          {number, QStringLiteral("bob"), QStringLiteral("hold")}));
        ASSERT_EQ(bob.line(), QStringLiteral("claimed"));
        prompter.messages.clear();
        EXPECT_EQ(ops->undoLastChange(), RecordOutcome::Refused);
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("Record %1 is being edited by bob, so your save "
                                             "cannot be undone now.")
                                  .arg(adams)});
        // Sent only after the checks, because the claim must still be held while the undo is
        // tried.
        bob.send();
    }
    // The loop left 555 0101 in this field, so an undo made in spite of the refusal would show
    // here.
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(), "555 0202");
    // Bob's program ended holding the claim: cleared as Clear Lock(s) does.
    EXPECT_TRUE(RecordsTable(*otherConnection()).clearClaim(adams));

    // A delete whose record another program took out of the trash.
    show(adams);
    ASSERT_EQ(ops->DeleteRecord(), RecordOutcome::Done);
    // Undoing a delete needs the record's trash entry; with the table emptied there is nothing to
    // put back.
    otherConnection()->Execute(QStringLiteral("DELETE FROM Records_Trash"));
    prompter.messages.clear();
    EXPECT_EQ(ops->undoLastChange(), RecordOutcome::Refused);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Record %1 is no longer in the trash, so its delete "
                                         "cannot be undone.")
                              .arg(adams)});
    // The record stays deleted, so the refused undo must not have counted it in again.
    expectCountsExact();
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordHistoryTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
