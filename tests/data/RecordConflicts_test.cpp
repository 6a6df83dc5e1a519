// Nothing lost between users: saves that keep other users' changes, claims
// that end before another record is shown, moves over records other users
// deleted, and record numbers when the Header counters are damaged.
#include "data/RecordTestFixture.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "support/PeerProcess.h"

#include <sqlite3.h>

namespace qb::test {
namespace {

const QString RefreshQuestion =
    QStringLiteral("The current record has changed since you\ndisplayed it.\n"
                   "Before changing this record it need to be refreshed.\n\n"
                   "Do you which to refresh this record now");

class RecordConflictTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    QStringList peerArgs(const QString& command, const QStringList& rest) {
        return QStringList{command, location()} + rest;
    }
    // Another user saves VALUE into COLUMN of record NUMBER.
    void peerSaves(int number, const QString& column, const QString& value) {
        Peer bob(peerArgs(QStringLiteral("save-field"),
                          {QString::number(number), QStringLiteral("bob"), column, value}));
        ASSERT_EQ(bob.untilOutcome().last(), QStringLiteral("saved"));
        ASSERT_EQ(bob.finish(), 0);
    }
    void peerDeletes(int number) {
        Peer bob(
            peerArgs(QStringLiteral("delete"), {QString::number(number), QStringLiteral("bob")}));
        ASSERT_EQ(bob.untilOutcome().last(), QStringLiteral("deleted"));
        ASSERT_EQ(bob.finish(), 0);
    }
};

// Two programs under one account: bob changes only the First Name and saves;
// alice, still showing the old First Name, types into the Fax box. Both
// changes must end up in the file, on the key-press path and on the
// "Do You Wish To Update Your Changes" path alike.
TEST_P(RecordConflictTest, AFirstNameAnotherUserSavedIsNeverOverwritten) {
    const int adams = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
    addRecord(QStringLiteral("Brown"));
    show(adams);
    peerSaves(adams, QStringLiteral("First_Name"), QStringLiteral("Anne"));

    prompter.setNextAnswer(Answer::Yes);
    EXPECT_TRUE(ops->claimForKeyPress('x')); // asked, refreshed, key swallowed
    EXPECT_EQ(prompter.texts(), QStringList{RefreshQuestion});
    EXPECT_EQ(shown(QStringLiteral("First_Name")), QStringLiteral("Anne"));
    EXPECT_FALSE(ops->claimForKeyPress('x')); // typed again: claimed at once
    type(QStringLiteral("Fax"), QStringLiteral("555 0199"));

    prompter.messages.clear();
    prompter.setNextAnswer(Answer::Yes);
    ops->MoveToNextRecord(); // "Do You Wish To Update Your Changes": Yes
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Do You Wish To Update Your Changes")});
    EXPECT_EQ(stored(adams, QStringLiteral("First_Name")).toString(), QStringLiteral("Anne"));
    EXPECT_EQ(stored(adams, QStringLiteral("Fax")).toString(), QStringLiteral("555 0199"));
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
}

// A save never writes a field whose stored value changed since the card showed
// it (another tool, or a claim cleared by "Clear Lock(s)" and another user's
// save): a field only the other side changed keeps the other value, and one
// both sides changed is not written at all; the user is asked to refresh.
TEST_P(RecordConflictTest, ASaveKeepsFieldsAnotherUserChangedSinceTheCardWasShown) {
    const struct {
        const char* otherColumn;
        Answer answer;          // to the refresh question, when asked
        bool asked;             // both changed the same field
        bool saved;             // alice's Fax reached the file
        const char* storedFax;  // Fax in the file afterwards
        const char* shownFax;   // Fax on the card afterwards
        const char* shownFirst; // First_Name on the card afterwards
        bool stillClaimed;
    } cases[] = {
        {"First_Name", Answer::Yes, false, true, "555 0199", "555 0199", "Anne", false},
        {"Fax", Answer::No, true, false, "other", "555 0199", "Ann", true},
        {"Fax", Answer::Yes, true, false, "other", "other", "Ann", true},
    };
    for (const auto& c : cases) {
        const QString otherColumn = QString::fromUtf8(c.otherColumn);
        const int n = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
        show(n);
        ASSERT_FALSE(ops->claimForKeyPress('x'));
        type(QStringLiteral("Fax"), QStringLiteral("555 0199"));
        otherConnection()->Execute(
            QStringLiteral("UPDATE Records SET ") + otherColumn +
                QStringLiteral(" = ? WHERE Record_Number = ?"),
            {otherColumn == QLatin1String("Fax") ? QStringLiteral("other") : QStringLiteral("Anne"),
             n});
        prompter.messages.clear();
        prompter.setNextAnswer(c.answer);
        EXPECT_EQ(ops->SaveRecord(), c.saved || c.answer == Answer::Yes) << c.otherColumn;
        EXPECT_EQ(prompter.texts(), c.asked ? QStringList{RefreshQuestion} : QStringList{})
            << c.otherColumn;
        EXPECT_EQ(stored(n, QStringLiteral("Fax")).toString(), QString::fromUtf8(c.storedFax));
        EXPECT_EQ(stored(n, QStringLiteral("First_Name")).toString(),
                  otherColumn == QLatin1String("First_Name") ? QStringLiteral("Anne")
                                                             : QStringLiteral("Ann"));
        EXPECT_EQ(shown(QStringLiteral("Fax")), QString::fromUtf8(c.shownFax)) << c.otherColumn;
        EXPECT_EQ(shown(QStringLiteral("First_Name")), QString::fromUtf8(c.shownFirst));
        EXPECT_EQ(state.RecordClaimed, c.stillClaimed) << c.otherColumn;
        EXPECT_EQ(stored(n, QStringLiteral("Locked_Flag")).toString(),
                  c.stillClaimed ? QStringLiteral("alice") : QString());
        EXPECT_FALSE(state.db->inTransaction());
        prompter.answers.clear();
        prompter.setNextAnswer(Answer::No); // leaves the record unsaved
        ops->StartNewRecord();
        prompter.answers.clear();
        prompter.messages.clear();
    }
}

// The write is checked in the save's own transaction: a record another user
// holds by then is refused with the holder's name and nothing is written.
TEST_P(RecordConflictTest, ASaveWritesOnlyWhereTheClaimIsStillThisUsers) {
    const int adams = addRecord(QStringLiteral("Adams"));
    show(adams);
    ASSERT_FALSE(ops->claimForKeyPress('x'));
    type(QStringLiteral("Telephone"), QStringLiteral("555 1234"));
    // The claim was cleared ("Clear Lock(s)"), and bob claimed the record.
    otherConnection()->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = 'bob'"));

    EXPECT_FALSE(ops->SaveRecord());
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral(
                  "This record is currently locked by bob.\nNo modifications are allowed.")});
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(), QString());
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("bob"));
    EXPECT_EQ(shown(QStringLiteral("Telephone")), QStringLiteral("555 1234"));
    EXPECT_TRUE(ops->unsavedCardKept());
}

// A release that fails (another program holds the write lock past the busy
// wait) tells the user and keeps the card on the claimed record; the move
// goes on once the lock is free, and the next record is not claimed.
TEST_P(RecordConflictTest, AFailedReleaseKeepsTheUserOnTheClaimedRecord) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const int brown = addRecord(QStringLiteral("Brown"));
    show(adams);
    ASSERT_FALSE(ops->claimForKeyPress('x'));
    state.db->setBusyTimeout(200);
    Peer bob(peerArgs(QStringLiteral("hold-write"), {}));
    ASSERT_EQ(bob.line(), QStringLiteral("holding"));

    prompter.messages.clear();
    const RecordOutcome outcome = ops->MoveToNextRecord();
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Unable to release the current record.\n"
                                         "Another user is writing to the database.\n"
                                         "The record stays claimed by you; please try again in "
                                         "a moment.")});
    EXPECT_EQ(card.Label22(), QString::number(adams));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adams"));
    EXPECT_TRUE(state.RecordClaimed);
    EXPECT_EQ(outcome, RecordOutcome::Failed);

    bob.send();
    ASSERT_EQ(bob.finish(), 0);
    prompter.messages.clear();
    ops->MoveToNextRecord();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(card.Label22(), QString::number(brown));
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    // The first key into the new record claims it.
    EXPECT_FALSE(ops->claimForKeyPress('x'));
    EXPECT_EQ(stored(brown, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("alice"));
}

// Showing another record by any way ends the claim on the one before: the
// claim never carries over, so typing into the new record claims it.
TEST_P(RecordConflictTest, AClaimNeverCarriesOverToAnotherRecord) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const int brown = addRecord(QStringLiteral("Brown"));
    show(adams);
    ASSERT_FALSE(ops->claimForKeyPress('x'));
    show(brown); // no settle: straight to another record
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    EXPECT_FALSE(ops->claimForKeyPress('x'));
    EXPECT_TRUE(state.RecordClaimed);
    EXPECT_EQ(stored(brown, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("alice"));
}

// Moves step over records other users deleted since the set was read; an
// emptied database gives the message, never an empty card that looks new.
TEST_P(RecordConflictTest, MovesSkipRecordsAnotherUserDeleted) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const int brown = addRecord(QStringLiteral("Brown"));
    const int clark = addRecord(QStringLiteral("Clark"));
    const int dunn = addRecord(QStringLiteral("Dunn"));
    ops->MoveToFirstRecord();
    ASSERT_EQ(card.Label22(), QString::number(adams));

    peerDeletes(brown);
    prompter.messages.clear();
    ops->MoveToNextRecord();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(card.Label22(), QString::number(clark));

    // Past the end over a deleted last record: the last record still there.
    peerDeletes(dunn);
    ops->MoveToNextRecord();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("There Are No More Records")});
    EXPECT_EQ(card.Label22(), QString::number(clark));

    // Last and previous over deleted rows.
    peerDeletes(clark);
    prompter.messages.clear();
    ops->MoveToLastRecord();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(card.Label22(), QString::number(adams));

    // Another user empties the database: First says so.
    otherConnection()->Execute(QStringLiteral("DELETE FROM Records"));
    otherConnection()->Execute(QStringLiteral("UPDATE Header SET Record_Count = 0"));
    prompter.messages.clear();
    ops->MoveToFirstRecord();
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("There Are No Records Within This Database")});
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(endedWith, -1);
}

// Deletes a record through another connection at the moment this program
// has found it in the set read afresh (FindFirst) and starts its next
// statement, the one that reads the row's fields: the narrowest window in
// which another user's deletion can fall.
class DeleteAfterFind {
public:
    DeleteAfterFind(Database& db, std::unique_ptr<Database> other, int number)
        : db_(db), other_(std::move(other)), number_(number) {
        sqlite3_trace_v2(sqliteHandleOf(db_), SQLITE_TRACE_STMT, &DeleteAfterFind::traced, this);
    }
    ~DeleteAfterFind() { sqlite3_trace_v2(sqliteHandleOf(db_), 0, nullptr, nullptr); }
    bool deleted() const { return deleted_; }

private:
    static int traced(unsigned, void* context, void* statement, void*) {
        auto* self = static_cast<DeleteAfterFind*>(context);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        if (self->found_ && !self->deleted_) {
            self->other_->Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = ?"),
                                  {self->number_});
            self->deleted_ = true;
        } else if (sql.contains(QLatin1String("rowid FROM")) &&
                   sql.contains(QLatin1String("Record_Number = ?"))) {
            self->found_ = true;
        }
        return 0;
    }

    Database& db_;
    std::unique_ptr<Database> other_;
    int number_;
    bool found_ = false;
    bool deleted_ = false;
};

// Another user deletes the shown record just after this program has read
// the set again to claim or save it, before it reads the row: the program
// says the record was deleted, as when the deletion came earlier, and a
// save offers to keep the card as a new record; never a raw engine error.
TEST_P(RecordConflictTest, ARecordDeletedWhileItIsReadIsReportedAsDeleted) {
    if (GetParam() == EngineForm::Server)
        GTEST_SKIP() << "the moment between two reads is found by tracing SQLite's statements";
    const QString SaveAsNew =
        RecordDeletedByOther + QStringLiteral("\nDo you wish to save it as a new record?");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "claim");
        const int number = addRecord(QStringLiteral("Ellis"));
        addRecord(QStringLiteral("Ford"));
        show(number);
        if (save) {
            ASSERT_FALSE(ops->claimForKeyPress('x'));
            type(QStringLiteral("Fax"), QStringLiteral("555"));
        }
        prompter.messages.clear();
        {
            DeleteAfterFind deletion(*state.db, otherConnection(), number);
            if (save) {
                EXPECT_TRUE(ops->SaveRecord());
            } else {
                EXPECT_TRUE(ops->claimForKeyPress('x'));
            }
            ASSERT_TRUE(deletion.deleted());
        }
        EXPECT_EQ(prompter.texts(), QStringList{save ? SaveAsNew : RecordDeletedByOther});
        EXPECT_FALSE(state.RecordClaimed);
        EXPECT_TRUE(stored(number, QStringLiteral("Surname")).isNull());
        if (save) {
            // Kept as a new record, with what was typed.
            EXPECT_NE(card.Label22(), QString::number(number));
            EXPECT_EQ(stored(card.Label22().toInt(), QStringLiteral("Fax")).toString(),
                      QStringLiteral("555"));
        } else {
            EXPECT_NE(card.Label22(), QString::number(number));
        }
        ops->StartNewRecord();
    }
    EXPECT_EQ(endedWith, -1);
}

// Counters another tool or a damaged file left NULL, negative or behind the
// numbers in use are repaired inside the save: the next records get free
// numbers and the count is right; nothing hangs.
TEST_P(RecordConflictTest, DamagedHeaderCountersAreRepairedFromTheTable) {
    const struct {
        const char* damage;
        int first, second; // numbers of the next two new records
        int count;         // Record_Count after them
    } cases[] = {
        {"Next_Record_Number = NULL, Record_Count = NULL", 4, 5, 5},
        {"Next_Record_Number = -7, Record_Count = -2", 4, 5, 5},
        {"Next_Record_Number = 2", 4, 5, 5},
        {"Next_Record_Number = 0, Record_Count = 3", 4, 5, 5},
        {"Next_Record_Number = 40", 40, 41, 5},
    };
    for (const auto& c : cases) {
        state.db->Execute(QStringLiteral("DELETE FROM Records"));
        for (int n : {1, 2, 3})
            state.db->Execute(
                QStringLiteral("INSERT INTO Records (Record_Number, Surname, Locked_Flag) "
                               "VALUES (?, 'Old', '')"),
                {n});
        state.db->Execute(QStringLiteral("UPDATE Header SET Next_Record_Number = 4, "
                                         "Record_Count = 3"));
        otherConnection()->Execute(QStringLiteral("UPDATE Header SET ") +
                                   QString::fromUtf8(c.damage));
        ops->StartNewRecord();
        EXPECT_EQ(addRecord(QStringLiteral("First")), c.first) << c.damage;
        EXPECT_EQ(addRecord(QStringLiteral("Second")), c.second) << c.damage;
        EXPECT_EQ(header(QStringLiteral("Record_Count")), c.count) << c.damage;
        EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), c.second + 1) << c.damage;
        EXPECT_TRUE(prompter.messages.isEmpty()) << c.damage;
        prompter.messages.clear();
    }
}

TEST_P(RecordConflictTest, AMissingHeaderRowIsReportedAndNothingIsSaved) {
    addRecord(QStringLiteral("Adams"));
    otherConnection()->Execute(QStringLiteral("DELETE FROM Header"));
    ops->StartNewRecord();
    type(QStringLiteral("Surname"), QStringLiteral("Brown"));
    EXPECT_FALSE(ops->SaveRecord());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Header row")))
        << prompter.lastText().toStdString();
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_EQ(endedWith, -1);
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordConflictTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
