// Record operations on one program's card: showing, claiming, saving, adding,
// deleting and moving, on a real database file.
#include "data/RecordTestFixture.h"
#include "data/ReportError.h"

#include <functional>

namespace qb::test {
namespace {

// Claim, save and delete must all give this same text while the row's Locked_Flag is 'bob'.
const QString LockedByBob =
    QStringLiteral("This record is currently locked by bob.\nNo modifications are allowed.");

// The order of the two steps shows in "  ' a'b ' ". Taking out the apostrophes first leaves blanks
// only around "ab", and trimming gives "ab". Trimming first would stop at the outer apostrophes
// and leave " ab " with its blanks.
TEST(StripApostrophes, RemovesEveryApostropheThenTheOuterBlanks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"O'Brien", "OBrien"}, {"'Tis", "Tis"},      {"''", ""},
        {"  ' a'b ' ", "ab"},  {"   ", ""},          {"", ""},
        {"D''Arcy ", "DArcy"}, {"line\n", "line\n"}, // only blanks are trimmed
    };
    for (const auto& c : cases) {
        const QString out = StripApostrophes(QString::fromUtf8(c.in));
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
        // Qt treats a null and an empty string as equal, so the comparison above cannot tell them
        // apart. The result must be empty and not null, even for "" and "''", so that a blank
        // field is not stored as NULL.
        EXPECT_FALSE(out.isNull()) << c.in;
    }
}

// Follows one save from the typed card into the file: the number taken from the header, both
// counters, the cleaned text and the released lock.
TEST_F(RecordTest, FirstRecordOfAFreshDatabaseIsNumberOne) {
    type(QStringLiteral("Surname"), QStringLiteral("O'Brien"));
    // A field of blanks only must end up as an empty string in the row.
    type(QStringLiteral("First_Name"), QStringLiteral("   "));
    // The outer blanks go, but the line break inside the text must survive.
    type(QStringLiteral("Comments"), QStringLiteral(" two\nlines "));
    ops->SaveRecord();

    EXPECT_EQ(card.Label22(), QStringLiteral("1"));
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 2);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 1);
    // The save changes the header in the file and the copy in memory, and the two must agree
    // afterwards.
    EXPECT_EQ(state.header.Next_Record_Number, 2);
    EXPECT_EQ(state.header.Record_Count, 1);
    EXPECT_GT(headerChanges, 0);
    EXPECT_TRUE(prompter.messages.isEmpty());

    EXPECT_EQ(stored(1, QStringLiteral("Surname")).toString(), QStringLiteral("OBrien"));
    const QVariant blank = stored(1, QStringLiteral("First_Name"));
    // A NULL column would also turn into an empty string through toString(), so it has to be ruled
    // out separately.
    EXPECT_FALSE(blank.isNull());
    EXPECT_EQ(blank.toString(), QString());
    EXPECT_EQ(stored(1, QStringLiteral("Comments")).toString(), QStringLiteral("two\nlines"));
    EXPECT_EQ(stored(1, QStringLiteral("Locked_Flag")).toString(), QString());
    // The card keeps the text as typed.
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("O'Brien"));
    EXPECT_FALSE(state.RecordClaimed);
}

// The counter still stands at 1, so an empty card does not use up a number either.
TEST_F(RecordTest, SavingAnEmptyCardWritesNothing) {
    ops->SaveRecord();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 1);
    EXPECT_TRUE(card.Label22().isEmpty());
}

// After Adams the copy in memory says next number 2 and count 1, while the file is changed to 50
// and 7 behind its back. Brown must get 50, leaving 51 and 8; working from the copy would give 2.
TEST_F(RecordTest, NewNumbersComeFromTheFileNotFromTheCopyReadAtOpening) {
    addRecord(QStringLiteral("Adams"));
    otherConnection()->Execute(
        QStringLiteral("UPDATE Header SET Next_Record_Number = 50, Record_Count = 7"));
    EXPECT_EQ(addRecord(QStringLiteral("Brown")), 50);
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 51);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 8);
    EXPECT_EQ(state.header.Record_Count, 8);
}

TEST_F(RecordTest, ANumberAlreadyInUseMovesOnToTheNext) {
    addRecord(QStringLiteral("Adams"));
    // An older program handed out 2 and 3 without counting them.
    auto other = otherConnection();
    // These rows are written without touching the header, so its next number is still 2 although 2
    // and 3 are taken. The save has to pass over both and settle on 4, which leaves 5 as the next
    // number.
    other->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname) VALUES (2, 'X')"));
    other->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname) VALUES (3, 'Y')"));
    EXPECT_EQ(addRecord(QStringLiteral("Brown")), 4);
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 5);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 2); // a retry is not counted again
    EXPECT_EQ(stored(4, QStringLiteral("Surname")).toString(), QStringLiteral("Brown"));
}

// The argument is the number the record has so far. With 0 the record is new and is counted; with
// 999 it gets a fresh number but Record_Count stays at 1.
TEST_F(RecordTest, AllocateRecordNumberCountsOnlyNewRecords) {
    EXPECT_EQ(ops->AllocateRecordNumber(0), 1);
    EXPECT_EQ(ops->AllocateRecordNumber(999), 2);
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 3);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 1);
    // Inside a caller's transaction the counters go with it.
    state.db->BeginTrans();
    EXPECT_EQ(ops->AllocateRecordNumber(0), 3);
    state.db->Rollback();
    // Number 3 was handed out inside the transaction and given back by the rollback, so it is the
    // next number again.
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 3);
}

TEST_F(RecordTest, ShowCurrentRecordFillsTheCardAndTheAlphabetTab) {
    // The surname is in lower case and padded with blanks, so the tab has to be found from the
    // trimmed text without regard to case.
    const int n = addRecord(QStringLiteral("  smith  "), QStringLiteral("Ann"));
    // Written past the save, which would have trimmed the title. Showing the record must therefore
    // trim by itself and turn a NULL column into an empty field. There is only one row, so no
    // WHERE is needed.
    otherConnection()->Execute(QStringLiteral("UPDATE Records SET Title = '  Dr ', Fax = NULL"));
    ops->StartNewRecord();
    // Forgets the tabs chosen so far, so that the list checked below holds only what showing this
    // record selected.
    card.tabs.clear();
    show(n);
    EXPECT_EQ(card.Label22(), QString::number(n));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("smith"));
    EXPECT_EQ(shown(QStringLiteral("Title")), QStringLiteral("Dr"));
    EXPECT_EQ(shown(QStringLiteral("Fax")), QString());
    // Tabs count from 0 at "A", and S is the 19th letter, hence 18.
    EXPECT_EQ(card.tabs, QList<int>{18}); // "S"

    // Past the end there is no row: an empty new card.
    state.mainRs->MoveNext();
    ops->ShowCurrentRecord();
    EXPECT_TRUE(card.Label22().isEmpty());
    EXPECT_FALSE(ops->FormHasData());
}

// With no neighbour left to show, the card must become a new one, and both the stored count and
// the copy in memory must return to 0.
TEST_F(RecordTest, DeletingTheOnlyRecordLeavesAnEmptyCard) {
    addRecord(QStringLiteral("Adams"));
    ops->DeleteRecord();
    EXPECT_TRUE(card.Label22().isEmpty());
    EXPECT_FALSE(ops->FormHasData());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 0);
    EXPECT_EQ(state.header.Record_Count, 0);
    // The card is told of the deletion exactly once.
    EXPECT_EQ(card.deletions, 1);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// The records are in surname order: Adams, Brown, Clark. Deleting Brown goes back to Adams and
// deleting Clark goes back to Brown. Adams has nothing before it, so Brown, which followed, is
// shown.
TEST_F(RecordTest, DeletingShowsThePreviousRecordOrTheOneThatFollowed) {
    const struct {
        const char* deleted;
        const char* shownAfter;
    } cases[] = {{"Adams", "Brown"}, {"Brown", "Adams"}, {"Clark", "Brown"}};
    for (const auto& c : cases) {
        // Added out of order on purpose of the check: by record number Clark would come first, so
        // the expected neighbours hold only if the set is sorted by surname.
        for (const char* name : {"Clark", "Adams", "Brown"})
            addRecord(QString::fromUtf8(name));
        // The recordset is positioned first and the card filled from it, so both stand on the same
        // row when the deletion starts.
        state.mainRs->FindFirst(QStringLiteral("Surname = ?"), {QString::fromUtf8(c.deleted)});
        ops->ShowCurrentRecord();
        ops->DeleteRecord();
        EXPECT_EQ(shown(QStringLiteral("Surname")), QString::fromUtf8(c.shownAfter)) << c.deleted;
        EXPECT_EQ(header(QStringLiteral("Record_Count")), 2);
        EXPECT_EQ(rowCount(), 2);
        // Each round starts again with no rows and a count of 0, so that 3 - 1 = 2 holds for every
        // case.
        state.db->Execute(QStringLiteral("DELETE FROM Records"));
        state.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = 0"));
    }
}

// The card has text but no number, so there is no row to delete. The command must say so and
// report Refused.
TEST_F(RecordTest, DeletingAnUnsavedRecordIsRefused) {
    type(QStringLiteral("Surname"), QStringLiteral("Adams"));
    EXPECT_EQ(ops->DeleteRecord(), RecordOutcome::Refused);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("This Record Has Not Been Saved")});
    EXPECT_EQ(prompter.messages.last().icon, Icon::Exclamation);
}

// No runs first and leaves the single row; Yes then adds the second. In the other order the row
// count after No would be 2 as well.
TEST_F(RecordTest, LeavingATypedNewRecordAsksToSaveIt) {
    addRecord(QStringLiteral("Adams"));
    for (Answer answer : {Answer::No, Answer::Yes}) {
        prompter.messages.clear();
        ops->StartNewRecord();
        type(QStringLiteral("Surname"), QStringLiteral("Brown"));
        // Must be set before the move, which asks the question before it leaves the card.
        prompter.setNextAnswer(answer);
        ops->MoveToFirstRecord();
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_EQ(prompter.messages[0].text, QStringLiteral("Do You Wish To Save This New Record"));
        EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
        EXPECT_EQ(prompter.messages[0].icon, Icon::Question);
        EXPECT_EQ(rowCount(), answer == Answer::Yes ? 2 : 1);
        // Adams sorts before Brown, so it is the first record after either answer. Seeing it
        // proves that the move was completed and not just the question answered.
        EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adams"));
    }
}

// Both records were only looked at. A question here would mean that the card's text is wrongly
// seen as different from the stored row.
TEST_F(RecordTest, LeavingAnUntouchedStoredRecordAsksNothing) {
    addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Brown"));
    ops->MoveToFirstRecord();
    ops->MoveToNextRecord();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
}

// Follows a claim through its life: a key takes it, leaving an unchanged card drops it silently,
// and leaving a changed card asks first and then saves and releases.
TEST_F(RecordTest, AKeyClaimsTheRecordAndLeavingItReleasesIt) {
    const int adams = addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Brown"));
    ops->MoveToFirstRecord();
    // False lets the key reach the field, since the claim succeeded.
    EXPECT_FALSE(ops->claimForKeyPress('x'));
    EXPECT_TRUE(state.RecordClaimed);
    // The lock is in the file as soon as the key is pressed, not only at the save, so other
    // programs can see it during the edit.
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("alice"));

    // Unchanged: no question, the claim ends.
    ops->MoveToNextRecord();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());

    // Changed: the user is asked, and Yes saves and releases.
    ops->MoveToFirstRecord();
    ops->claimForKeyPress('x');
    // The claim comes before the typing, in the order a real key press would cause.
    type(QStringLiteral("Telephone"), QStringLiteral("555 1234"));
    ops->MoveToNextRecord();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Do You Wish To Update Your Changes")});
    // No answer was set for this question, so the prompter's default has to count as Yes for the
    // number to be stored.
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(), QStringLiteral("555 1234"));
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    EXPECT_FALSE(state.RecordClaimed);
}

TEST_F(RecordTest, KeysThatNeverClaim) {
    const int adams = addRecord(QStringLiteral("Adams"));
    // Escape on a stored record.
    show(adams);
    EXPECT_FALSE(ops->claimForKeyPress(27));
    EXPECT_FALSE(state.RecordClaimed);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    // Any key on a new record.
    ops->StartNewRecord();
    EXPECT_FALSE(ops->claimForKeyPress('x'));
    EXPECT_FALSE(state.RecordClaimed);
    // Looks at every row, not just Adams. Rows whose flag is NULL are not counted, because
    // comparing NULL with '' is not true in SQL.
    EXPECT_EQ(state.db
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE "
                                          "Locked_Flag <> ''"))
                  .toInt(),
              0);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(RecordTest, OwnLockLeftByACrashedRunIsTakenAgainSilently) {
    const int adams = addRecord(QStringLiteral("Adams"));
    // The row names this user while RecordClaimed is still false, which is the state a run leaves
    // behind when it ends without releasing. The lock is known by the user's name, so it does not
    // count as somebody else's.
    otherConnection()->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = 'alice'"));
    show(adams);
    EXPECT_FALSE(ops->claimForKeyPress('x'));
    EXPECT_TRUE(state.RecordClaimed);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(RecordTest, ARecordLockedByAnotherUserIsNeitherEditedSavedNorDeleted) {
    const int adams = addRecord(QStringLiteral("Adams"));
    show(adams);
    // The lock appears only after the card was filled, so each operation below has to read the
    // flag from the file and cannot go by what was shown.
    otherConnection()->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = 'bob'"));

    EXPECT_TRUE(ops->claimForKeyPress('x'));
    EXPECT_FALSE(state.RecordClaimed);

    // Gives the save a real change to write; the check on Telephone below shows that it never got
    // into the row.
    type(QStringLiteral("Telephone"), QStringLiteral("555"));
    EXPECT_EQ(ops->save(), RecordOutcome::Refused);
    EXPECT_EQ(ops->DeleteRecord(), RecordOutcome::Refused);
    // One message for each refused operation: the key, the save and the deletion.
    EXPECT_EQ(prompter.texts(), (QStringList{LockedByBob, LockedByBob, LockedByBob}));
    for (const auto& m : prompter.messages)
        EXPECT_EQ(m.icon, Icon::Exclamation);
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(), QString());
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("bob"));

    // Leaving it never clears bob's lock.
    ops->ReleaseRecordLock();
    // A release must clear only a lock held under this program's own user, or leaving a card would
    // end another user's edit.
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("bob"));
}

// Each case first goes to one end of the set and then tries to step beyond it. The step has to be
// undone, so that the card and the recordset do not end up on a place without a row.
TEST_F(RecordTest, MovingPastEitherEndKeepsTheRecordShown) {
    addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Brown"));
    const struct {
        std::function<void()> toEnd;
        std::function<RecordOutcome()> move;
        const char* message;
        const char* kept;
    } cases[] = {
        {[&] { ops->MoveToLastRecord(); }, [&] { return ops->MoveToNextRecord(); },
         "There Are No More Records", "Brown"},
        {[&] { ops->MoveToFirstRecord(); }, [&] { return ops->MoveToPreviousRecord(); },
         "There Are No Previous Records", "Adams"},
    };
    for (const auto& c : cases) {
        c.toEnd();
        // Drops whatever reaching the end may have reported, so that only the refused step is
        // checked.
        prompter.messages.clear();
        EXPECT_EQ(c.move(), RecordOutcome::Refused);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(shown(QStringLiteral("Surname")), QString::fromUtf8(c.kept));
        EXPECT_FALSE(card.Label22().isEmpty());
    }
}

// Here the recordset last stood on Adams but the card is a new one. The refused move must give
// back the empty card and not fall back to Adams.
TEST_F(RecordTest, MovingNextFromAnEmptyNewCardAfterTheLastRecordLeavesItEmpty) {
    addRecord(QStringLiteral("Adams"));
    ops->MoveToLastRecord();
    ops->StartNewRecord();
    prompter.messages.clear();
    ops->MoveToNextRecord();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("There Are No More Records")});
    EXPECT_TRUE(card.Label22().isEmpty());
    EXPECT_FALSE(ops->FormHasData());
}

TEST_F(RecordTest, CommandsOnAnEmptyDatabaseRefuse) {
    // Each move refuses, so the window lets go of its button; Find has none
    // held down.
    const struct {
        // Holds the moves only: they return a RecordOutcome, while FindRecordCommand returns a
        // FindAnswer and is therefore checked after the loop.
        std::function<RecordOutcome()> command;
        const char* message;
    } cases[] = {
        {[&] { return ops->MoveToFirstRecord(); }, "There Are No Records Within This Database"},
        {[&] { return ops->MoveToLastRecord(); }, "There Are No Records Within This Database"},
        {[&] { return ops->MoveToNextRecord(); }, "There Are No More Records"},
        {[&] { return ops->MoveToPreviousRecord(); }, "There Are No Previous Records"},
    };
    for (const auto& c : cases) {
        prompter.messages.clear();
        EXPECT_EQ(c.command(), RecordOutcome::Refused);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(card.Label22().isEmpty());
    }
    prompter.messages.clear();
    ops->FindRecordCommand();
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("There Are No Records In The Database")});
    EXPECT_TRUE(card.Label22().isEmpty());
    EXPECT_EQ(endedWith, -1);
}

TEST_F(RecordTest, EngineErrorsInMovesAreReportedAndOnlyFirstEndsTheProgram) {
    addRecord(QStringLiteral("Adams"));
    const struct {
        std::function<void()> move;
        const char* routine;
        // The exit code expected from the fixture, with -1 for a program that goes on. Only a
        // failing move to the first record ends it, with code 1.
        int endedWith;
    } cases[] = {
        {[&] { ops->MoveToNextRecord(); }, "Find_Next_Record", -1},
        {[&] { ops->MoveToPreviousRecord(); }, "Find_Previous_Record", -1},
        {[&] { ops->MoveToLastRecord(); }, "Find_Last_Record", -1},
        {[&] { ops->MoveToFirstRecord(); }, "Find_First_Record", 1},
    };
    // The connection is gone (a broken network share): the recordset fails.
    state.db.reset();
    for (const auto& c : cases) {
        prompter.messages.clear();
        // Put back for every case, so that an end recorded by one move cannot be taken for the
        // result of the next.
        endedWith = -1;
        c.move();
        ASSERT_EQ(prompter.messages.size(), 1) << c.routine;
        EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Error Number : ")));
        // The line breaks on both sides make sure the routine name fills its whole line and is not
        // just part of a longer one.
        EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("\nRoutine : ") +
                                                 QString::fromUtf8(c.routine) + QLatin1Char('\n')))
            << prompter.lastText().toStdString();
        EXPECT_EQ(endedWith, c.endedWith) << c.routine;
    }
}

TEST_F(RecordTest, FindCommandReturnsToTheRecordShownBeforeUnlessOneWasChosen) {
    // With no records the dialog is not shown.
    dialogs.findDialog = [&](AppState&) {
        // ADD_FAILURE marks the test as failed but does not leave the function, so an answer must
        // still be returned.
        ADD_FAILURE() << "the dialog was shown";
        return FindAnswer::RecordShown;
    };
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NotShown);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("There Are No Records In The Database")});
    prompter.messages.clear();

    const int adams = addRecord(QStringLiteral("Adams"));
    const int brown = addRecord(QStringLiteral("Brown"));
    // The dialog browses to Brown: closing it without a choice goes back.
    dialogs.findDialog = [&](AppState&) {
        // Moves the card while the command is still running, as a user browsing in the dialog
        // would. The command must have noted beforehand which record was shown.
        show(brown);
        return FindAnswer::NoChoice;
    };
    show(adams);
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adams"));

    // A new card comes back empty.
    ops->StartNewRecord();
    // The dialog still moves to Brown and answers NoChoice. There was no record number to return
    // to, so the command has to restore a new card.
    ops->FindRecordCommand();
    EXPECT_TRUE(card.Label22().isEmpty());

    // A choice stays where the dialog put it.
    dialogs.findDialog = [&](AppState&) {
        show(brown);
        return FindAnswer::RecordShown;
    };
    show(adams);
    // The same browsing to Brown as before; only the answer differs, and it alone decides whether
    // the command goes back to Adams.
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::RecordShown);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// A failed save never ends the program: the card keeps what was typed, so the
// user can save again once the cause is mended.
TEST_F(RecordTest, AFailedSaveIsRolledBackReportedAndTheProgramGoesOn) {
    // Stored before the trigger exists, so there is one good row and known counters to compare
    // with after the failure.
    addRecord(QStringLiteral("Adams"));
    // A trigger stands in for a disk that fails in the middle of the save.
    otherConnection()->Execute(QStringLiteral(
        "CREATE TRIGGER fail_insert BEFORE INSERT ON Records BEGIN SELECT RAISE(FAIL, "
        "'disk failed'); END"));
    ops->StartNewRecord();
    type(QStringLiteral("Surname"), QStringLiteral("Brown"));
    EXPECT_EQ(ops->save(), RecordOutcome::Failed);

    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("\nRoutine : Save_Record\n")))
        << prompter.lastText().toStdString();
    EXPECT_EQ(endedWith, -1);
    // Tells callers that the typed card is still waiting to be saved, so they should not move away
    // from it.
    EXPECT_TRUE(ops->unsavedCardKept());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    // The card got no number, so the next attempt is again a save of a new record.
    EXPECT_TRUE(card.Label22().isEmpty());
    // Nothing of the save stayed: not the row, not the counters.
    EXPECT_EQ(rowCount(), 1);
    // Counters and row belong to one transaction. Had the counters been written apart from it,
    // they would now read 3 and 2, leaving a gap in the numbers and a count without a row.
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")), 2);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 1);
    EXPECT_EQ(state.header.Next_Record_Number, 2);
    // In SQLite, RAISE(FAIL) stops the statement but leaves the transaction open. False here
    // therefore means that the save rolled it back itself.
    EXPECT_FALSE(state.db->inTransaction());
}

// The trigger fires only when Locked_Flag is set, so it hits the write that takes the claim while
// reading and comparing the row still work.
TEST_F(RecordTest, AFailedLockWriteIsRolledBackAndReported) {
    const int adams = addRecord(QStringLiteral("Adams"));
    show(adams);
    otherConnection()->Execute(
        QStringLiteral("CREATE TRIGGER fail_lock BEFORE UPDATE OF Locked_Flag ON Records BEGIN "
                       "SELECT RAISE(FAIL, 'disk failed'); END"));
    // An engine error swallows the key just like a refusal: without a lock in the file no edit may
    // begin.
    EXPECT_TRUE(ops->claimForKeyPress('x'));
    EXPECT_FALSE(state.RecordClaimed);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("\nRoutine : Lock_Record\n")));
    EXPECT_EQ(endedWith, -1);
    EXPECT_FALSE(state.db->inTransaction());
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
}

TEST_F(RecordTest, ReportErrorOfARowChangedByAnotherUserRefreshesTheCard) {
    const int adams = addRecord(QStringLiteral("Adams"));
    show(adams);
    // Typed but not saved, so that the refresh has something visible to replace.
    type(QStringLiteral("Surname"), QStringLiteral("Adamson"));
    // Calls the reporter directly, without a real conflict, to check what it does with this one
    // error code.
    ReportError(state, err::ChangedByOther, QString(), QStringLiteral("Save_Record"), true);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The Current Record Has Changed Since You\nDisplayed It.\n"
                                         "Before Changing This Record It Needs To Be Refreshed.\n\n"
                                         "Do You Which To Refresh This Record Now")});
    // The refresh loads the stored row again, so "Adamson" is lost and "Adams" comes back.
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adams"));
    EXPECT_EQ(state.ReplyFlag, QStringLiteral("1"));
    EXPECT_EQ(endedWith, -1);
}

TEST_F(RecordTest, ReopenAndFindShowsTheRecordOrANewCard) {
    addRecord(QStringLiteral("Adams"));
    const int brown = addRecord(QStringLiteral("Brown"));
    EXPECT_TRUE(ops->ReopenAndFind(QString::number(brown)));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    // Numbers start at 1, so no record has the number 0 and the search ends on a new card.
    ops->ReopenAndFind(QStringLiteral("0"));
    EXPECT_TRUE(card.Label22().isEmpty());
    EXPECT_FALSE(ops->FormHasData());
}

} // namespace
} // namespace qb::test
