/*
 * Drives OpenAddressDatabase through its ways in and out, with a prompter that answers from a
 * queue and dialogs played by callbacks. A test prepares the folder (empty, missing, damaged,
 * blocked or held by another session), queues answers and compares the messages and what state
 * holds afterwards. Success leaves state.db and state.mainRs set and state.header filled; giving
 * up ends with the GiveUp message and no database. state lives through a whole test, so several
 * tests open more than once with it. Two tests leave this path: mainRecordsetSql is checked alone,
 * and ReportError on an open recordset.
 */
#include "core/AppState.h"
#include "data/CreateAddressDatabase.h"
#include "data/OpenAddressDatabase.h"
#include "data/ReportError.h"
#include "engine/Database.h"
#include "engine/EngineTestSupport.h"
#include "engine/Recordset.h"
#include "support/ScriptedDialogHost.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace qb::test {
namespace {

// A scripted prompter that also lets the test act while a message is up
// (the user fixing the problem before pressing Retry).
class HookedPrompter : public ScriptedPrompter {
public:
    // The hook runs before the queued answer is returned, so whatever it mends is in place when
    // the program acts on the answer.
    Answer ask(const QString& text, Buttons buttons, Icon icon) override {
        if (onAsk)
            onAsk(text);
        return ScriptedPrompter::ask(text, buttons, icon);
    }
    std::function<void(const QString&)> onAsk;
};

// Last message of a run that ends without a database by the user's choice.
const QString GiveUp = QStringLiteral("Without a database Quillbox is unable to continue.");
QString createOne(const QString& folder) {
    return QStringLiteral("Database does not exist in ") + folder +
           QStringLiteral("\nDo you wish to create one?");
}

class OpenAddressDatabaseTest : public TestEnv {
protected:
    // Takes the place of the base fixture's prompter of the same name. It stands before state,
    // which is built with it, because members are made in order of declaration.
    HookedPrompter prompter;
    void SetUp() override {
        TestEnv::SetUp();
        state.DatabaseFolder = dbFolder();
        state.settingsStore.setInMemory(
            [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
        // The exit code is noted instead of ending the process, so a test goes on after a fatal
        // error and can check it.
        state.endProgram = [this](int code) { exitCodes << code; };
        state.headerChanged = [this] { ++headerChanges; };
    }

    // A database made the way the program makes it, in `folder`.
    void makeDatabase(const QString& folder,
                      const std::array<ExtraFieldDefinition, 10>& fields = {}) {
        QDir().mkpath(folder);
        // Its own state and prompter keep the messages and header changes of the creation out of
        // the counts the test checks.
        ScriptedPrompter quiet;
        AppState other(quiet);
        other.DatabaseFolder = folder;
        ScriptedDialogHost host;
        host.createDialog = [&](AppState& s, ExtraFieldsMode) { s.extraFields = fields; };
        ASSERT_EQ(CreateAddressDatabase(other, host), CreateOutcome::Created)
            << quiet.texts().join('|').toStdString();
    }
    void addRecord(int number, const QString& surname, const QString& extra2 = {}) {
        // A separate connection that closes on return. The Header counters are left as they are.
        auto db = Database::open(dbPath());
        db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, Extra_Field_2) "
                                   "VALUES (?, ?, ?)"),
                    {number, surname, extra2});
    }
    QStringList surnamesInOrder() {
        QStringList out;
        // Walks the recordset from the start wherever it stood and leaves it at the end.
        for (state.mainRs->MoveFirst(); !state.mainRs->isEOF(); state.mainRs->MoveNext())
            out << state.mainRs->text(QStringLiteral("Surname"));
        return out;
    }
    // The "Network Drive Location" dialog as a user who types `folder` and
    // presses "&Create New" (the dialog's own steps, without a screen).
    std::function<bool(AppState&)> createNewIn(const QString& folder) {
        // folder is captured by value because the callback runs after this function has returned.
        // It opens the database itself, inside the outer OpenAddressDatabase call, which then has
        // to take the open one over and not ask again.
        return [this, folder](AppState& s) {
            s.DatabaseFolder = folder;
            CreateAddressDatabase(s, dialogs);
            return OpenAddressDatabase(s, dialogs);
        };
    }

    AppState state{prompter};
    ScriptedDialogHost dialogs;
    bool opened = false; // what the last OpenAddressDatabase returned
    QList<int> exitCodes;
    int headerChanges = 0;
};

TEST_F(OpenAddressDatabaseTest, FirstStartInEmptyFolderCreatesAndOpensOnYes) {
    // No answer is queued, so the prompter's default has to count as Yes for this question.
    opened = OpenAddressDatabase(state, dialogs);

    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, createOne(dbFolder()));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Question);
    EXPECT_EQ(dialogs.createDialogCalls, 1);
    EXPECT_TRUE(opened);
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->path(), dbPath());
    ASSERT_TRUE(state.mainRs);
    EXPECT_FALSE(state.mainRs->hasCurrent()); // no records yet
    EXPECT_EQ(state.header.Record_Count, 0);
    EXPECT_EQ(state.header.Next_Record_Number, 1);
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(state.header.XF[n], NotUsed);
        EXPECT_EQ(state.header.XFL[n], 0);
    }
    // One report for one successful open, even with a database just created.
    EXPECT_EQ(headerChanges, 1);
    const ExtraFieldPanel panel = extraFieldPanel(state.header);
    for (bool visible : panel.visible)
        EXPECT_FALSE(visible);
}

TEST_F(OpenAddressDatabaseTest, NoToCreateGivesUp) {
    prompter.setNextAnswer(Answer::No);
    opened = OpenAddressDatabase(state, dialogs);

    EXPECT_EQ(prompter.texts(), (QStringList{createOne(dbFolder()), GiveUp}));
    EXPECT_EQ(prompter.messages[1].buttons, Buttons::Ok);
    EXPECT_EQ(prompter.messages[1].icon, Icon::Critical);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(state.db);
    EXPECT_EQ(dialogs.createDialogCalls, 0);
    EXPECT_FALSE(QFile::exists(dbPath()));
    EXPECT_EQ(headerChanges, 0);
}

TEST_F(OpenAddressDatabaseTest, FailedCreationAsksAgain) {
    // /proc exists but takes no new files: the file is missing, and creating
    // it fails.
    state.DatabaseFolder = QStringLiteral("/proc/");
    prompter.setNextAnswer(Answer::Yes); // create one
    prompter.setNextAnswer(Answer::Ok);  // the error of the creation
    prompter.setNextAnswer(Answer::No);  // the same question again
    opened = OpenAddressDatabase(state, dialogs);

    const QStringList texts = prompter.texts();
    // Question, error of the creation, question, GiveUp. The error at index 1 is only counted, its
    // text is not compared.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], createOne(QStringLiteral("/proc/")));
    EXPECT_EQ(texts[2], createOne(QStringLiteral("/proc/")));
    EXPECT_EQ(texts[3], GiveUp);
    EXPECT_EQ(dialogs.createDialogCalls, 1);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(OpenAddressDatabaseTest, ReadsTheHeaderRowAndExtraFieldPanel) {
    std::array<ExtraFieldDefinition, 10> fields;
    // Slots 1 and 6 are Extra_Field_2 and Extra_Field_7; the gap shows that a field keeps its
    // place and is not moved up.
    fields[1] = {QStringLiteral("Birthday"), QStringLiteral("10")};
    fields[6] = {QStringLiteral("Member's No"), QStringLiteral("6")};
    makeDatabase(dbFolder(), fields);
    addRecord(1, QStringLiteral("Smith"));

    ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(state.header.XF[1], QStringLiteral("Birthday"));
    EXPECT_EQ(state.header.XFL[1], 10);
    EXPECT_EQ(state.header.XF[6], QStringLiteral("Member's No"));
    ASSERT_TRUE(state.mainRs->hasCurrent());
    EXPECT_EQ(state.mainRs->text(QStringLiteral("Surname")), QStringLiteral("Smith"));

    const ExtraFieldPanel panel = extraFieldPanel(state.header);
    for (int n = 0; n < 10; ++n) {
        // Just the two defined slots are visible, with limits 10 and 6; an unused one has a limit
        // of 0.
        EXPECT_EQ(panel.visible[n], n == 1 || n == 6) << n;
        EXPECT_EQ(panel.maxLength[n], n == 1 ? 10 : n == 6 ? 6 : 0) << n;
    }
    EXPECT_EQ(headerChanges, 1);
}

TEST(MainRecordsetSql, SortKeysAndUnknownFields) {
    // The setting is matched without regard to case and written as the column is spelled here:
    // "company_name" gives Company_Name. Surname follows as second key unless it is already the
    // first.
    const QStringList columns = {"Record_Number", "Surname", "Company_Name", "Extra_Field_2"};
    const struct {
        const char* setting;
        const char* sql;
    } cases[] = {
        {"Surname", "SELECT * From Records ORDER BY Surname"},
        {"SURNAME", "SELECT * From Records ORDER BY Surname"},
        {"surname", "SELECT * From Records ORDER BY Surname"},
        {"Extra_Field_2", "SELECT * From Records ORDER BY Extra_Field_2,Surname"},
        {"company_name", "SELECT * From Records ORDER BY Company_Name,Surname"},
        {"", "SELECT * From Records ORDER BY Surname"},
        {"Surname; DROP TABLE Records", "SELECT * From Records ORDER BY Surname"},
        {"Full Name", "SELECT * From Records ORDER BY Surname"},
    };
    // An empty or unknown setting falls back to Surname, and nothing of its text reaches the SQL,
    // as the DROP TABLE case shows.
    for (const auto& c : cases)
        EXPECT_EQ(mainRecordsetSql(QString::fromUtf8(c.setting), columns), QString::fromUtf8(c.sql))
            << c.setting;
}

TEST_F(OpenAddressDatabaseTest, MainRecordsetFollowsTheSortSetting) {
    makeDatabase(dbFolder());
    // "adams" in small letters has to come before "Brown": a plain byte order would put it after
    // "Young".
    addRecord(1, QStringLiteral("Brown"), QStringLiteral("b"));
    addRecord(2, QStringLiteral("adams"), QStringLiteral("b"));
    addRecord(3, QStringLiteral("Young"), QStringLiteral("a"));
    addRecord(4, QStringLiteral("Clark"), QString());

    // By Extra_Field_2 the empty value of Clark comes first, then "a" of Young; adams and Brown
    // share "b" and are parted by surname.
    const struct {
        const char* setting;
        QStringList order;
    } cases[] = {
        {"sURNAME", {"adams", "Brown", "Clark", "Young"}},
        {"Extra_Field_2", {"Clark", "Young", "adams", "Brown"}},
        {"Nonsense'--", {"adams", "Brown", "Clark", "Young"}},
    };
    // state is not reset between the passes, so each open also replaces the recordset of the one
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        state.settingsStore.setInMemory(
            [&](Settings& s) { s.SortSequence = QString::fromUtf8(c.setting); });
        ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
        EXPECT_EQ(surnamesInOrder(), c.order);
        // The setting is kept as written, even when the order fell back to Surname.
        EXPECT_EQ(state.settings.SortSequence, QString::fromUtf8(c.setting));
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(OpenAddressDatabaseTest, PathNoLongerValid) {
    const QString missing = root() + QStringLiteral("/gone/");
    const QString ask = QStringLiteral("The path ") + missing +
                        QStringLiteral(" is no longer valid. Please specify the new path");
    state.DatabaseFolder = missing;

    // Cancel gives up at once.
    prompter.setNextAnswer(Answer::Cancel);
    opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.texts(), (QStringList{ask, GiveUp}));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs.netLocnCalls, 0);

    // OK, then "&Quit" in the dialog tries the same folder again.
    prompter.messages.clear();
    prompter.setNextAnswer(Answer::Ok);
    // The first answer leads to the dialog; the folder is still missing after it, so the same
    // message comes again and takes the second.
    prompter.setNextAnswer(Answer::Cancel);
    opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.texts(), (QStringList{ask, ask, GiveUp}));
    EXPECT_EQ(dialogs.netLocnCalls, 1);
    EXPECT_FALSE(opened);

    // OK, then a new database made in another folder is used as it is.
    prompter.messages.clear();
    const QString other = root() + QStringLiteral("/other/");
    QDir().mkpath(other);
    dialogs.netLocn = createNewIn(other);
    prompter.setNextAnswer(Answer::Ok);
    opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.texts(), QStringList{ask});
    EXPECT_TRUE(opened);
    EXPECT_EQ(state.DatabaseFolder, other);
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->path(), other + QStringLiteral("QUILLBOX.MDB"));
    EXPECT_TRUE(state.mainRs);
    // The open inside the callback may report a header change as well as the outer one, so only a
    // lower limit is checked.
    EXPECT_GE(headerChanges, 1);
}

TEST_F(OpenAddressDatabaseTest, UnexpectedErrorIsReportedAndEndsTheProgram) {
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    opened = OpenAddressDatabase(state, dialogs);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].text.startsWith(QStringLiteral("Error Number : ")));
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("\nRoutine : Open_Database\n")));
    // The file is named, not the statement that found it out.
    EXPECT_TRUE(prompter.messages[0].text.endsWith(
        QStringLiteral("\nThe file ") + dbPath() +
        QStringLiteral(
            " is not a Quillbox database: it is not a database file, or it is damaged.")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    // endProgram only notes the 1 here, so the call comes back and has to return false with no
    // database left in state.
    EXPECT_EQ(exitCodes, QList<int>{1});
    EXPECT_FALSE(opened);
    EXPECT_FALSE(state.db);
}

TEST_F(OpenAddressDatabaseTest, CannotOpen) {
    // A folder where the file should be: the engine cannot open it.
    QDir().mkpath(dbPath());
    const QString ask = QStringLiteral("Unable to open database in ") + dbFolder() +
                        QStringLiteral("\n") + dbPath() +
                        QStringLiteral(" is a folder, not a file\nDo you wish to specify a new "
                                       "database path");
    const QString rectify = QStringLiteral("Please rectify problem with ") + dbFolder() +
                            QStringLiteral(" and then press RETRY button.");

    // Cancel gives up; No, then Cancel gives up.
    prompter.setNextAnswer(Answer::Cancel);
    opened = OpenAddressDatabase(state, dialogs);
    prompter.setNextAnswer(Answer::No);
    prompter.setNextAnswer(Answer::Cancel);
    opened = OpenAddressDatabase(state, dialogs);
    // First run: ask, then Cancel leads to GiveUp. Second run: ask, No leads to rectify, Cancel to
    // GiveUp. That makes five messages, with rectify at index 3.
    EXPECT_EQ(prompter.texts(), (QStringList{ask, GiveUp, ask, rectify, GiveUp}));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Critical);
    EXPECT_EQ(prompter.messages[3].buttons, Buttons::RetryCancel);
    EXPECT_EQ(prompter.messages[3].icon, Icon::Critical);
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs.netLocnCalls, 0);

    // No, the user repairs the folder, Retry opens it.
    prompter.messages.clear();
    prompter.onAsk = [this](const QString& text) {
        // Called for each message, so the text is tested: the folder may go only when the retry
        // message is up. makeDatabase() uses its own prompter and does not come back into this
        // hook.
        if (text.startsWith(QLatin1String("Please rectify"))) {
            QDir(dbPath()).removeRecursively();
            makeDatabase(dbFolder());
        }
    };
    prompter.setNextAnswer(Answer::No);
    prompter.setNextAnswer(Answer::Retry);
    opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.texts(), (QStringList{ask, rectify}));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(state.db);
    // The two runs that gave up reported nothing, and the repair works on another AppState, so
    // only the Retry counts.
    EXPECT_EQ(headerChanges, 1);
}

TEST_F(OpenAddressDatabaseTest, CannotOpenYesTakesTheDatabaseOfTheDialog) {
    QDir().mkpath(dbPath());
    const QString other = root() + QStringLiteral("/other/");
    QDir().mkpath(other);
    dialogs.netLocn = createNewIn(other);
    prompter.setNextAnswer(Answer::Yes);
    opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(dialogs.netLocnCalls, 1);
    EXPECT_TRUE(opened);
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->path(), other + QStringLiteral("QUILLBOX.MDB"));
}

TEST_F(OpenAddressDatabaseTest, HeldExclusivelyByAnotherProgram) {
    makeDatabase(dbFolder());
    auto peer = std::make_unique<PeerSession>(dbPath(), QStringLiteral("exclusive"));
    // The peer must hold the file before the first open; otherwise the calls below would find it
    // free.
    ASSERT_TRUE(peer->ready()) << peer->firstLine().toStdString();
    const QString ask = QStringLiteral("The Database in ") + dbFolder() +
                        QStringLiteral(" is locked by another User\nDo you wish to specify a new "
                                       "database path");
    const QString rectify = QStringLiteral("Please rectify problem with ") + dbFolder() +
                            QStringLiteral(" and then press RETRY button.");

    // Cancel gives up; Yes and "&Quit" in the dialog gives up.
    prompter.setNextAnswer(Answer::Cancel);
    opened = OpenAddressDatabase(state, dialogs);
    prompter.setNextAnswer(Answer::Yes);
    opened = OpenAddressDatabase(state, dialogs);
    // Leaving the dialog gives up at once here, while a path that is no longer valid is asked
    // about again.
    EXPECT_EQ(prompter.texts(), (QStringList{ask, GiveUp, ask, GiveUp}));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Critical);
    EXPECT_EQ(dialogs.netLocnCalls, 1);
    EXPECT_FALSE(opened);

    // Yes, and a database in another folder is opened from there.
    prompter.messages.clear();
    const QString other = root() + QStringLiteral("/other/");
    makeDatabase(other);
    // Unlike createNewIn() this only sets the folder and returns true, so opening the database is
    // left to OpenAddressDatabase.
    dialogs.netLocn = [other](AppState& s) {
        // The user points at a folder that already holds a database.
        s.DatabaseFolder = other;
        return true;
    };
    prompter.setNextAnswer(Answer::Yes);
    opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.texts(), QStringList{ask});
    EXPECT_TRUE(opened);
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->path(), other + QStringLiteral("QUILLBOX.MDB"));

    // No: the user has the other program let go, and Retry opens the file.
    prompter.messages.clear();
    state.DatabaseFolder = dbFolder();
    prompter.onAsk = [&](const QString& text) {
        // Destroying the peer ends its hold, just before Retry is returned and the file is tried
        // again.
        if (text.startsWith(QLatin1String("Please rectify")))
            peer.reset();
    };
    prompter.setNextAnswer(Answer::No);
    prompter.setNextAnswer(Answer::Retry);
    opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.texts(), (QStringList{ask, rectify}));
    EXPECT_TRUE(opened);
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->path(), dbPath());
}

TEST_F(OpenAddressDatabaseTest, ChangedRowWithUnchangedCardIsTakenAgain) {
    // ReportError 3197 when the card still equals the stored row: the row is
    // edited again, locked for the edit, without a message.
    makeDatabase(dbFolder());
    addRecord(1, QStringLiteral("Smith"));
    opened = OpenAddressDatabase(state, dialogs);
    ASSERT_TRUE(state.mainRs && state.mainRs->hasCurrent());
    // Switched off first, so the check for true below shows that ReportError turned it on.
    state.mainRs->LockEdits = false;
    // Stands for a card that equals the stored row, whatever the row holds; it draws nothing.
    struct UnchangedCard : ShownRecord {
        bool cardDiffersFromStoredRecord(const QString&) override { return false; }
        void ShowCurrentRecord() override {}
    } card;
    state.shownRecord = &card;
    ReportError(state, 3197, QStringLiteral("changed"), QStringLiteral("Save_Record"), true);
    // card is a local object, so the pointer is taken out of state before it goes.
    state.shownRecord = nullptr;
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(state.mainRs->editing());
    EXPECT_TRUE(state.mainRs->LockEdits);
    EXPECT_TRUE(exitCodes.isEmpty());
    // Ends the edit that ReportError left open before the fixture is torn down.
    state.mainRs->CancelUpdate();
}

} // namespace
} // namespace qb::test
