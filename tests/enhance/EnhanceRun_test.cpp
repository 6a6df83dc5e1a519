// The clean-up pass "&Enhance Data": the texts one record receives, and the
// pass over a real database file shared with real second programs.
#include "core/Hourglass.h"
#include "data/RecordTestFixture.h"
#include "engine/Statement.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "enhance/EnhanceRun.h"
#include "support/PeerProcess.h"

#include <sqlite3.h>

namespace qb::test {
namespace {

// ---------------------------------------------------------------------------
// EnhanceRecord

struct RecordCase {
    const char* name;
    QString home;
    EnhanceFields in;
    EnhanceFields out;
};

class EnhanceRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(EnhanceRecordTest, GivesTheCleanedTexts) {
    const RecordCase& c = GetParam();
    EXPECT_EQ(EnhanceRecord(c.in, c.home), c.out);
}

EnhanceFields fields(std::initializer_list<QString> texts) {
    EnhanceFields f;
    QString* members[] = {&f.Title,          &f.First_Name,     &f.Surname,        &f.Initials,
                          &f.Address_Line_1, &f.Address_Line_2, &f.Address_Line_3, &f.Suburb,
                          &f.State,          &f.Postcode,       &f.Country,        &f.Company_Name};
    int i = 0;
    for (const QString& t : texts)
        *members[i++] = t;
    return f;
}

const QString Twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");

INSTANTIATE_TEST_SUITE_P(
    Fields, EnhanceRecordTest,
    ::testing::Values(
        // Columns: Title, First_Name, Surname, Initials, Address_Line_1..3,
        // Suburb, State, Postcode, Country, Company_Name.
        RecordCase{"CapitalsAndUpperCase", "USA",
                   fields({"  mr ", "JOHN", "o'brien-smith", "jb", "12 smith st", "gpo box 4",
                           "(rear) flat", "nth ridge", "nsw", "2000", "gb", "BROWN'S HARDWARE"}),
                   fields({"Mr", "John", "O'Brien-Smith", "JB", "12 Smith Street", "Gpo Box 4",
                           "(rear) Flat", "NORTH RIDGE", "NSW", "2000", "UNITED KINGDOM",
                           "Brown's Hardware"})},
        RecordCase{"PostOfficeBoxesOnLineOne", "USA",
                   fields({"", "", "", "", "po box 7", "", "", "", "", "", "", ""}),
                   fields({"", "", "", "", "PO Box 7", "", "", "", "", "", "", ""})},
        RecordCase{"GeneralPostOfficeBox", "USA",
                   fields({"", "", "", "", "GPO BOX 1234", "", "", "", "", "", "", ""}),
                   fields({"", "", "", "", "GPO Box 1234", "", "", "", "", "", "", ""})},
        RecordCase{"SpacedPostOfficeBox", "USA",
                   fields({"", "", "", "", "p o box 7", "", "", "", "", "", "", ""}),
                   fields({"", "", "", "", "PO Box 7", "", "", "", "", "", "", ""})},
        // State and postcode keep 17 characters, the suburb all of its 20.
        RecordCase{"CutLengths", "USA",
                   fields({"professor x", "bartholomew-alexander", "x", "abcdefg", "", "", "",
                           Twenty.toLower(), Twenty.left(18), Twenty, "", ""}),
                   fields({"Professor", "Bartholomew-Alexande", "X", "ABCDE", "", "", "", Twenty,
                           Twenty.left(17), Twenty.left(17), "", ""})},
        // A street type expanded past 30 characters is cut again.
        RecordCase{
            "LineOneCutAfterItsStreetType", "USA",
            fields({"", "", "", "", "12 wooloomooloo waterfront st", "", "", "", "", "", "", ""}),
            fields({"", "", "", "", "12 Wooloomooloo Waterfront Str", "", "", "", "", "", "", ""})},
        RecordCase{
            "AustralianStateByPostcode", "AUST",
            fields({"", "", "", "", "", "", "", "canberra", "nsw", "2600", "", ""}),
            fields({"", "", "", "", "", "", "", "CANBERRA", "ACT", "2600", "AUSTRALIA", ""})},
        RecordCase{
            "UnitedKingdomPostcode", "UK",
            fields({"", "", "", "", "", "", "", "london", "", "sw1a 1aa", "", ""}),
            fields({"", "", "", "", "", "", "", "LONDON", "", "SW1A 1AA", "United Kingdom", ""})},
        RecordCase{"CompanyCapitals", "USA",
                   fields({"", "", "", "", "", "", "", "", "", "", "",
                           "smith ab & co pty ltd of the very long company name street"}),
                   fields({"", "", "", "", "", "", "", "", "", "", "",
                           "Smith AB & Co Pty Ltd Of The Very Long Company Nam"})}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// The pass over a database

// The messy record every row of the test database starts as, and what the
// pass makes of it with the home country "AUST".
const QStringList Columns = {"Title",          "First_Name",     "Surname",        "Initials",
                             "Address_Line_1", "Address_Line_2", "Address_Line_3", "Suburb",
                             "State",          "Postcode",       "Country",        "Telephone",
                             "Company_Name",   "Comments"};
const QStringList Messy = {
    "mr",        "john", "o'brien-smith", "jb", "12 smith st", "gpo box 4",     " rear",
    "nth ridge", "",     "2600",          "",   "555 1234 x",  "smith ab & co", "keep me as i am"};
const QStringList Clean = {"Mr",
                           "John",
                           "O'Brien-Smith",
                           "JB",
                           "12 Smith Street",
                           "Gpo Box 4",
                           "Rear",
                           "NORTH RIDGE",
                           "ACT",
                           "2600",
                           "AUSTRALIA",
                           "555 1234 x",
                           "Smith AB & Co",
                           "keep me as i am"};

QString surnameOf(const QString& base, int number) {
    return base + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

class EnhanceRunTest : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        if (IsSkipped())
            return;
        state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("AUST"); });
        window.setWindowEnabled = [this](bool on) { enabledCalls << on; };
        window.drawProgress = [this](const QString& caption, qint64 done, qint64 total) {
            captions << caption;
            steps << done;
            totals << total;
        };
        window.clearProgress = [this] { ++clears; };
        oldHourglass_ = Hourglass::hook();
        Hourglass::hook() = [this](bool on) { hourglass += on ? 1 : -1; };
    }
    void TearDown() override {
        Hourglass::hook() = oldHourglass_;
        if (state.db)
            sqlite3_commit_hook(sqliteHandleOf(*state.db), nullptr, nullptr);
        RecordTest::TearDown();
    }

    // Adds records 1..n, all as Messy with the surname numbered, as an
    // import would: in one transaction with the Header counters.
    void addMessyRecords(int n) {
        Database& db = *state.db;
        db.BeginTrans();
        for (int number = 1; number <= n; ++number) {
            QStringList values = Messy;
            values[2] = surnameOf(Messy[2], number);
            QVariantList params{number};
            for (const QString& v : values)
                params << v;
            db.Execute(QStringLiteral("INSERT INTO Records (Record_Number, ") +
                           Columns.join(QStringLiteral(", ")) +
                           QStringLiteral(", Locked_Flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?, '')"),
                       params);
        }
        db.Execute(QStringLiteral("UPDATE Header SET Record_Count = Record_Count + ?, "
                                  "Next_Record_Number = Next_Record_Number + ?"),
                   {n, n});
        db.CommitTrans();
        ops->RequeryAndRefind();
    }

    // Every column of a stored record, as the file holds it.
    QVariantList row(int number) {
        Statement st(*state.db, QStringLiteral("SELECT * FROM Records WHERE Record_Number = ?"));
        st.bind({number});
        QVariantList values;
        if (st.step())
            for (int i = 0; i < st.columnCount(); ++i)
                values << st.value(i);
        return values;
    }
    QStringList texts(int number) {
        QStringList values;
        for (const QString& column : Columns)
            values << stored(number, column).toString();
        return values;
    }
    QStringList expectedClean(int number) {
        QStringList values = Clean;
        values[2] = surnameOf(Clean[2], number);
        return values;
    }
    QStringList expectedMessy(int number) {
        QStringList values = Messy;
        values[2] = surnameOf(Messy[2], number);
        return values;
    }

    // Observes the commits of this program's connection: the rows of
    // Records changed by each committed transaction, as SQLite reports them
    // (the search index the triggers write beside them is not counted).
    void watchCommits() {
        changesAtStart_ = recordsChanged_;
        sqlite3_update_hook(
            sqliteHandleOf(*state.db),
            [](void* self, int, const char*, const char* table, sqlite3_int64) {
                if (qstrcmp(table, "Records") == 0)
                    ++static_cast<EnhanceRunTest*>(self)->recordsChanged_;
            },
            this);
        sqlite3_commit_hook(
            sqliteHandleOf(*state.db),
            [](void* self) {
                auto* t = static_cast<EnhanceRunTest*>(self);
                t->commitTotals_ << t->recordsChanged_;
                return 0;
            },
            this);
    }
    QList<qint64> rowsPerCommit() const {
        QList<qint64> sizes;
        qint64 before = changesAtStart_;
        for (qint64 total : commitTotals_) {
            sizes << total - before;
            before = total;
        }
        return sizes;
    }

    // The pass ended and left the window usable: enabled again, the strip
    // cleared, the pointer back, no transaction open, the program running.
    void expectEndedCleanly() {
        EXPECT_EQ(enabledCalls, (QList<bool>{false, true}));
        EXPECT_EQ(clears, 1);
        EXPECT_EQ(hourglass, 0);
        EXPECT_FALSE(state.db->inTransaction());
        EXPECT_EQ(endedWith, -1);
        // The larger page cache of the run is given back.
        EXPECT_EQ(state.db->scalar(QStringLiteral("PRAGMA cache_size")).toInt(),
                  -Database::DefaultPageCacheKiB);
    }

    void run() { EnhanceAllRecords(*ops, window); }

    QStringList peerArgs(const QString& command, const QStringList& rest) {
        return QStringList{command, dbPath()} + rest;
    }

    EnhanceWindow window;
    QList<bool> enabledCalls;
    QStringList captions;
    QList<qint64> steps;
    QList<qint64> totals;
    int clears = 0;
    int hourglass = 0;

private:
    std::function<void(bool)> oldHourglass_;
    qint64 changesAtStart_ = 0;
    qint64 recordsChanged_ = 0;
    QList<qint64> commitTotals_;
};

TEST_F(EnhanceRunTest, CleansEveryFreeRecordInBatchesOf51AndLeavesAClaimedOneAlone) {
    constexpr int Count = 130;
    addMessyRecords(Count);
    // Another user holds record 61, which lies in the second batch of 51.
    PeerProcess bob(QStringLiteral(QUILLBOX_PEER_PATH),
                    peerArgs(QStringLiteral("claim"), {QStringLiteral("61"), QStringLiteral("bob"),
                                                       QStringLiteral("hold")}));
    ASSERT_EQ(bob.line(), QStringLiteral("claimed"));
    const QVariantList held = row(61);
    ASSERT_EQ(stored(61, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("bob"));
    show(7);
    watchCommits();

    run();

    EXPECT_EQ(row(61), held);
    for (int number = 1; number <= Count; ++number)
        if (number != 61) {
            ASSERT_EQ(texts(number), expectedClean(number)) << "record " << number;
        }
    EXPECT_EQ(stored(1, QStringLiteral("Locked_Flag")).toString(), QString());
    // Records 1-51, 52-102 (record 61 passed unchanged) and 103-130.
    EXPECT_EQ(rowsPerCommit(), (QList<qint64>{51, 50, 28}));

    // The card shows record 7 again, cleaned.
    EXPECT_EQ(card.Label22(), QStringLiteral("7"));
    EXPECT_EQ(shown(QStringLiteral("Surname")), surnameOf(Clean[2], 7));
    EXPECT_EQ(shown(QStringLiteral("Suburb")), QStringLiteral("NORTH RIDGE"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(state.ReplyFlag, QString());
    expectEndedCleanly();
    // Progress: whole percentages of 130 in order, then the end at 100%.
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(captions.count(QStringLiteral("Enhancing Data (")), captions.size());
    EXPECT_EQ(totals.count(Count), totals.size());
    EXPECT_EQ(steps.first(), 1);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.last(), Count);
    EXPECT_EQ(steps.size(), 101); // 1% to 100% once each, then the final step

    bob.send();
    EXPECT_EQ(bob.finish(), 0);
}

// A claim that lands between the reading of a row and its writing still
// keeps the row as it was.
TEST_F(EnhanceRunTest, ARecordClaimedBeforeItIsWrittenKeepsItsValues) {
    addMessyRecords(3);
    window.beforeRowWrite = [this](int number) {
        if (number == 2)
            state.db->Execute(
                QStringLiteral("UPDATE Records SET Locked_Flag = 'bob' WHERE Record_Number = 2"));
    };
    run();
    EXPECT_EQ(texts(1), expectedClean(1));
    EXPECT_EQ(texts(2), expectedMessy(2));
    EXPECT_EQ(stored(2, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("bob"));
    EXPECT_EQ(texts(3), expectedClean(3));
}

TEST_F(EnhanceRunTest, AnEmptyDatabaseIsRefusedAndRecordsAddedByAnotherUserAreCleaned) {
    run();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QStringLiteral("There Are No Names & Addresses To Enhance"));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::Ok);
    EXPECT_TRUE(enabledCalls.isEmpty());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(hourglass, 0);

    // Another user adds records; this program's copy of the count is stale.
    PeerProcess bob(
        QStringLiteral(QUILLBOX_PEER_PATH),
        peerArgs(QStringLiteral("add-records"), {QStringLiteral("2"), QStringLiteral("bob")}));
    ASSERT_EQ(bob.line(), QStringLiteral("ready"));
    bob.send();
    ASSERT_EQ(bob.line(), QStringLiteral("done"));
    EXPECT_EQ(bob.finish(), 0);
    ASSERT_EQ(state.header.Record_Count, 0);

    run();
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(stored(1, QStringLiteral("Surname")).toString(), QStringLiteral("Bob-0"));
    EXPECT_EQ(stored(2, QStringLiteral("Surname")).toString(), QStringLiteral("Bob-1"));
    // The card held no record: it is a new, empty one afterwards.
    EXPECT_EQ(card.Label22(), QString());
    expectEndedCleanly();
}

// A save that fails in the second batch: the first batch stays cleaned, the
// open one is rolled back, the error is reported and the program goes on.
TEST_F(EnhanceRunTest, AFailingSaveRollsBackItsBatchAndReportsWithoutEndingTheProgram) {
    addMessyRecords(70);
    sqlite3* handle = sqliteHandleOf(*state.db);
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TRIGGER fail_60 BEFORE UPDATE ON Records WHEN "
                           "OLD.Record_Number = 60 BEGIN SELECT RAISE(ABORT, 'write failed'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    show(65);

    run();

    for (int number = 1; number <= 51; ++number)
        ASSERT_EQ(texts(number), expectedClean(number)) << "record " << number;
    for (int number = 52; number <= 70; ++number)
        ASSERT_EQ(texts(number), expectedMessy(number)) << "record " << number;
    ASSERT_EQ(prompter.messages.size(), 1);
    // The engine's description follows the routine's name.
    EXPECT_TRUE(prompter.messages[0].text.startsWith(
        QStringLiteral("Error Number : 3000\nRoutine : Enhance_Data\nThe change breaks a rule "
                       "of the table (write failed)")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(card.Label22(), QStringLiteral("65"));
    EXPECT_EQ(shown(QStringLiteral("Surname")), surnameOf(Messy[2], 65));
    expectEndedCleanly();
}

// Another program holds the file's write lock for longer than this one waits.
TEST_F(EnhanceRunTest, ADatabaseHeldByAnotherProgramIsReportedAndChangesNothing) {
    addMessyRecords(5);
    show(2);
    state.db->setBusyTimeout(200);
    PeerProcess other(QStringLiteral(QUILLBOX_PEER_PATH),
                      peerArgs(QStringLiteral("hold-write"), {}));
    ASSERT_EQ(other.line(), QStringLiteral("holding"));

    run();

    ASSERT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The Current Record Is Locked By Another User.")});
    for (int number = 1; number <= 5; ++number)
        EXPECT_EQ(texts(number), expectedMessy(number));
    EXPECT_EQ(card.Label22(), QStringLiteral("2"));
    expectEndedCleanly();

    other.send();
    EXPECT_EQ(other.finish(), 0);
}

} // namespace
} // namespace qb::test
