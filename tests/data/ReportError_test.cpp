/*
 * Checks how ReportError turns an error number into one message box and decides whether the
 * program ends. The fixture replaces endProgram with a lambda that collects exit codes, while the
 * scripted prompter keeps the messages, so a test can compare both after the call. Numbers 3260
 * and 3197 take a path of their own: they set ReplyFlag to "1" and leave exitCodes empty even when
 * the caller asks to end. For 3197 the outcome also depends on state.shownRecord, which a test
 * points at a card on its own stack and clears afterwards.
 */
#include "core/AppState.h"
#include "data/ReportError.h"
#include "engine/EngineError.h"
#include "support/TestEnv.h"

namespace qb::test {
namespace {

// A card that shows its stored row unchanged.
struct UnchangedCard : ShownRecord {
    // With false here, error 3197 is answered without the refresh question.
    bool cardDiffersFromStoredRecord(const QString&) override { return false; }
    void ShowCurrentRecord() override {}
};

class ReportErrorTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        // The exit is recorded instead of carried out, so ReportError returns and the test can go
        // on to its checks.
        state.endProgram = [this](int code) { exitCodes << code; };
    }
    AppState state{prompter};
    QList<int> exitCodes;
};

struct TextCase {
    int number;
    const char* text;
};

TEST_F(ReportErrorTest, ShowsTheTextOfEachNumberAndEndsOnlyWhenAsked) {
    // The first six numbers have a fixed text that leaves out the routine and the description
    // passed in. 3022 has none, so it shows the general form built from number, routine and
    // description.
    const TextCase cases[] = {
        {3043, "Network or Disk Error"},
        {61, "Insufficient disk space to complete operation"},
        {70, "Unable to write to disk.\nDisk may be write protected."},
        {76, "Invalid drive or network location"},
        {3051, "Unable to create database.\nPossible causes are:\n1.Insufficient disk space\n"
               "2.Disk is write protected\n3.Disk or network failure"},
        {3026, "Insufficient disk space perform operation"},
        {3022, "Error Number : 3022\nRoutine : Save_Record\nDuplicate key."},
    };
    for (const TextCase& c : cases) {
        // Both values of end must give the same message; only the recorded exit code may differ.
        for (bool end : {false, true}) {
            SCOPED_TRACE(c.number);
            // One fixture serves all the passes, so without clearing, the second pass would count
            // two messages.
            prompter.messages.clear();
            exitCodes.clear();
            ReportError(state, c.number, QStringLiteral("Duplicate key."),
                        QStringLiteral("Save_Record"), end);
            ASSERT_EQ(prompter.messages.size(), 1);
            EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8(c.text));
            EXPECT_EQ(prompter.messages[0].buttons, Buttons::Ok);
            EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
            EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Quillbox"));
            // Asking to end calls endProgram once with code 1; otherwise it is not called.
            EXPECT_EQ(exitCodes, end ? QList<int>{1} : QList<int>{});
        }
    }
}

TEST_F(ReportErrorTest, EngineErrorOverloadNamesRoutineAndDescription) {
    // This overload takes the number and the description from the EngineError, so the caller adds
    // only the routine name.
    ReportError(state, EngineError(3343, QStringLiteral("Unrecognized database format.")),
                QStringLiteral("Open_Database"), true);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral(
                  "Error Number : 3343\nRoutine : Open_Database\nUnrecognized database format."));
    EXPECT_EQ(exitCodes, QList<int>{1});
}

TEST_F(ReportErrorTest, LockedRowNeverEndsTheProgram) {
    // The last argument asks for the program to end, which a locked row must override.
    ReportError(state, 3260, QStringLiteral("locked"), QStringLiteral("Save_Record"), true);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("The Current Record Is Locked By Another User."));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(state.ReplyFlag, QStringLiteral("1"));
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(ReportErrorTest, ChangedRowOffersRefreshWhenTheCardDiffers) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        prompter.messages.clear();
        // A card that differs from its stored row.
        struct DifferingCard : ShownRecord {
            int shown = 0;
            // Starting from "unset" tells a call with an empty argument apart from no call at all.
            QString skip = QStringLiteral("unset");
            bool cardDiffersFromStoredRecord(const QString& s) override {
                skip = s;
                return true;
            }
            void ShowCurrentRecord() override { ++shown; }
        } card;
        state.shownRecord = &card;
        // Set back so that the "1" checked below comes from this pass and not from the one before.
        state.ReplyFlag = QStringLiteral("0");
        prompter.setNextAnswer(answer);
        ReportError(state, 3197, QStringLiteral("changed"), QStringLiteral("Save_Record"), true);
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_EQ(prompter.lastText(),
                  QStringLiteral("The Current Record Has Changed Since You\nDisplayed It.\n"
                                 "Before Changing This Record It Needs To Be Refreshed.\n\n"
                                 "Do You Which To Refresh This Record Now"));
        EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
        EXPECT_EQ(prompter.messages[0].icon, Icon::Question);
        EXPECT_EQ(card.skip, QString());
        EXPECT_EQ(card.shown, answer == Answer::Yes ? 1 : 0);
        // The card dies at the end of this pass, so the pointer must not outlive it.
        state.shownRecord = nullptr;
        EXPECT_EQ(state.ReplyFlag, QStringLiteral("1"));
    }
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(ReportErrorTest, ChangedRowWithoutRowToEditReportsItLocked) {
    // The card equals the stored row, but there is no row to take again.
    UnchangedCard card;
    state.shownRecord = &card;
    ReportError(state, 3197, QStringLiteral("changed"), QStringLiteral("Save_Record"), true);
    state.shownRecord = nullptr;
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The Current Record Is Locked By Another User.")});
    EXPECT_EQ(state.ReplyFlag, QStringLiteral("1"));
    EXPECT_TRUE(exitCodes.isEmpty());
}

} // namespace
} // namespace qb::test
