/*
 * Changes the extra fields of real address databases and compares what they hold before and after.
 * The fixture creates and opens a database with two extra fields; a test then inserts rows by SQL,
 * edits the form from currentForm() and passes it to modify(), which takes the database
 * exclusively and runs the change. After Replaced the database is closed, so reopen() must come
 * before any look at the result; after Invalid or Failed it is still held. The derived fixtures
 * run the same steps with records that cannot be copied and on a server's database.
 */
#include "core/AppState.h"
#include "data/AnywhereSearch.h"
#include "data/Card.h"
#include "data/CreateAddressDatabase.h"
#include "data/DatabaseFiles.h"
#include "data/ModifyDatabaseStructure.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "maintenance/ReserveDatabase.h"
#include "support/ScriptedDialogHost.h"
#include "support/ServerDatabase.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace qb::test {
namespace {

// Follows the number of records, hence the blank at the start. It is compared character for
// character, spelling included, so it can change only together with the program's message.
const QString Question = QStringLiteral(
    " record(s) could not be transfer to the new database. Are you sure you wish these changes "
    "to be made? If you select the YES then those records which could not be transfered will "
    "be lost.");

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database with two extra fields ("Birthday" 30, "Dept" 10) in a folder of
// the test, reserved for this program as "&Modify Extra Fields" does.
class ModifyStructureTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        makeDatabase(dbFolder());
    }
    // Closes from the user to the used: the operations work on the state, and the records come
    // from the database. All of it happens before the base class tidies up, and each reset does
    // nothing if SetUp never got that far.
    void TearDown() override {
        ops.reset();
        state.mainRs.reset();
        state.db.reset();
        TestEnv::TearDown();
    }
    // May be called again for another folder or a server's address, so it first closes what the
    // last call opened. The new database is left open in state, with operations made for it.
    void makeDatabase(const QString& folder) {
        ops.reset();
        state.mainRs.reset();
        state.db.reset();
        state.DatabaseFolder = folder;
        state.UserLockName = QStringLiteral("alice");
        state.settingsStore.setInMemory(
            [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
        // Stands in for the user filling in the Create dialog: clears all the extra fields, then
        // defines the first two.
        dialogs.createDialog = [](AppState& s, ExtraFieldsMode) {
            s.extraFields = {};
            s.extraFields[0] = {QStringLiteral("Birthday"), QStringLiteral("30")};
            s.extraFields[1] = {QStringLiteral("Dept"), QStringLiteral("10")};
        };
        ASSERT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);
        ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
        ops = std::make_unique<RecordOperations>(state, card, &dialogs);
    }
    QString path() const { return state.databasePath(); }

    // Adds records straight into the file: number, surname, extra 1, extra 2,
    // comments; a null QVariant stays null.
    void insert(int number, const QVariant& surname, const QVariant& extra1 = {},
                const QVariant& extra2 = {}, const QVariant& comments = {},
                const QString& lockedBy = QString()) {
        // Writes past RecordOperations, so the Header does not follow; tests call setHeader()
        // afterwards. Values are bound and not pasted into the SQL, so apostrophes such as the one
        // in O'Neil need no care.
        state.db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, "
                                         "Extra_Field_1, Extra_Field_2, Comments, Locked_Flag) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {number, surname, extra1, extra2, comments, lockedBy});
    }
    void setHeader(int count, int next) {
        state.db->Execute(
            QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
            {count, next});
    }
    // Failure comes back as text in code, so an empty string means success. After it state.db is
    // open in exclusive mode, as ModifyDatabaseStructure() is given it here.
    void reserve() {
        QString code;
        ReserveDatabase(state, code);
        ASSERT_TRUE(code.isEmpty());
        ASSERT_TRUE(state.db);
        ASSERT_EQ(state.db->mode(), Database::Mode::Exclusive);
    }
    // The form as the Create dialog in modify mode shows the database now.
    StructureForm currentForm() {
        StructureForm f;
        f.captions[0] = QStringLiteral("Birthday");
        f.lengths[0] = QStringLiteral("30");
        f.captions[1] = QStringLiteral("Dept");
        f.lengths[1] = QStringLiteral("10");
        // Rows 3 to 10 are unused: no caption and a length of 0. Such a row is accepted; the
        // length is held against a row only when it has a caption.
        for (int n = 2; n < 10; ++n)
            f.lengths[n] = QStringLiteral("0");
        // The caption brings its own opening bracket and the closing one is not added, so record 2
        // of 2 is noted as "Modifying Database (2/2".
        f.drawProgress = [this](const QString& caption, qint64 done, qint64 total) {
            progress << QStringLiteral("%1%2/%3").arg(caption).arg(done).arg(total);
        };
        // Rows are counted from 1 here, so a value of 0 in focused means that no box was pointed
        // out.
        f.focusLength = [this](int n) { focused = n; };
        return f;
    }
    // Takes the form by value, so the caller's form is not touched. It reserves the database on
    // each call, whether state.db is closed, shared or still exclusive from an earlier try.
    ModifyOutcome modify(StructureForm form) {
        reserve();
        return ModifyDatabaseStructure(state, form);
    }
    // Opens the database shared again, as the menu command does.
    void reopen() {
        // Records in these tests are numbered from 1, so none has the number 0.
        ops->ReopenAndFind(QStringLiteral("0"));
        ASSERT_TRUE(state.db);
    }
    QVariant stored(int number, const QString& column) {
        // The column name is joined into the text because SQL parameters can stand for values
        // only, not for names.
        return state.db->scalar(QStringLiteral("SELECT ") + column +
                                    QStringLiteral(" FROM Records WHERE Record_Number = ?"),
                                {number});
    }
    QVariant header(const QString& column) {
        return state.db->scalar(QStringLiteral("SELECT ") + column +
                                QStringLiteral(" FROM Header"));
    }
    int rowCount() {
        return state.db->scalar(QStringLiteral("SELECT count(*) FROM Records")).toInt();
    }
    // The records the "Anywhere" search finds in the open database.
    QVector<qint64> found(const QString& typed) {
        AnywhereResult result = searchAnywhere(*state.db, anywhereQuery(typed));
        // A search without matches has the status Found as well; it shows as an empty list, as for
        // "twin" below.
        EXPECT_EQ(result.status, AnywhereResult::Status::Found) << typed.toStdString();
        QVector<qint64> numbers;
        // Matches are fetched in portions of up to 100 until the end. The pointer is tested first,
        // as it may be null.
        while (result.matches && !result.matches->atEnd())
            numbers += result.matches->fetch(100);
        return numbers;
    }
    bool copyLeft() const {
        const QString copy = state.DatabaseFolder + QStringLiteral("QBCOPY.MDB");
        // Looks for the copy itself, its SQLite journal and its lock file; one of them is enough
        // to count as left over.
        return QFile::exists(copy) || QFile::exists(copy + QStringLiteral("-journal")) ||
               QFile::exists(state.DatabaseFolder + QStringLiteral("QBCOPY.LDB"));
    }

    AppState state{prompter};
    MemoryCard card;
    ScriptedDialogHost dialogs;
    // Made from state, card and the address of dialogs, so it is declared after them and destroyed
    // before them.
    std::unique_ptr<RecordOperations> ops;
    QStringList progress;
    int focused = 0;
};

TEST_F(ModifyStructureTest, AllCaptionsEmptiedLeavesNoExtraField) {
    insert(1, QStringLiteral("Adams"), QStringLiteral("1 May"), QStringLiteral("Sales"));
    insert(2, QStringLiteral("Baker"), QStringLiteral("2 June"), QStringLiteral("Stores"));
    // The next number is 7 with only 2 records, so the check below can tell a number carried over
    // from one worked out from the count, which would be 3.
    setHeader(2, 7);
    StructureForm form = currentForm();
    // Only the caption is emptied and the length stays "30": the missing caption alone removes the
    // field, and its stored length must still become 0.
    form.captions[0].clear();
    form.captions[1].clear();
    EXPECT_EQ(modify(form), ModifyOutcome::Replaced);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(state.db) << "the exclusive database is closed for the shared reopen";
    EXPECT_EQ(progress.last(), QStringLiteral("Modifying Database (2/2"));
    reopen();
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(header(QStringLiteral("XF%1").arg(n)).toString(), NotUsed);
        EXPECT_EQ(header(QStringLiteral("XFL%1").arg(n)).toInt(), 0);
        EXPECT_EQ(state.header.XF[n - 1], NotUsed);
    }
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(stored(1, QStringLiteral("Extra_Field_1")).toString(), QString());
    EXPECT_EQ(stored(2, QStringLiteral("Extra_Field_2")).toString(), QString());
    EXPECT_EQ(header(QStringLiteral("Record_Count")).toInt(), 2);
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")).toInt(), 7);
    EXPECT_FALSE(copyLeft());
    // An empty text means that no problem was found, so the rebuilt file also passes the program's
    // own check of its structure.
    EXPECT_EQ(quillboxDatabaseProblem(path(), true), QString());
}

TEST_F(ModifyStructureTest, ShorteningKeepsTheFirstCharactersAndEveryApostrophe) {
    // Thirty characters, the full length of the field as it was created. With the new length of 10
    // only "1234567890" may remain.
    const QString longText = QStringLiteral("123456789012345678901234567890");
    insert(1, QStringLiteral("O'Neil"), longText, QStringLiteral("R&D"),
           QStringLiteral("Don't call before 9 o'clock"), QStringLiteral("bob"));
    insert(2, QStringLiteral("D'Arcy"), QVariant(), QStringLiteral("It's"), QVariant());
    insert(3, QStringLiteral("Smith"), QStringLiteral("short"), QVariant());
    setHeader(3, 4);
    StructureForm form = currentForm();
    form.lengths[0] = QStringLiteral("10");
    form.captions[1] = QStringLiteral("Boss's Dept");
    EXPECT_EQ(modify(form), ModifyOutcome::Replaced);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    reopen();
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(stored(1, QStringLiteral("Extra_Field_1")).toString(), QStringLiteral("1234567890"));
    EXPECT_EQ(stored(1, QStringLiteral("Surname")).toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(stored(1, QStringLiteral("Comments")).toString(),
              QStringLiteral("Don't call before 9 o'clock"));
    EXPECT_EQ(stored(1, QStringLiteral("Locked_Flag")).toString(), QString())
        << "locks are not carried over";
    EXPECT_EQ(stored(2, QStringLiteral("Surname")).toString(), QStringLiteral("D'Arcy"));
    EXPECT_EQ(stored(2, QStringLiteral("Extra_Field_1")).toString(), QString()) << "null is empty";
    EXPECT_EQ(stored(2, QStringLiteral("Extra_Field_2")).toString(), QStringLiteral("It's"));
    EXPECT_EQ(stored(3, QStringLiteral("Extra_Field_1")).toString(), QStringLiteral("short"));
    EXPECT_EQ(header(QStringLiteral("XFL1")).toInt(), 10);
    EXPECT_EQ(header(QStringLiteral("XF2")).toString(), QStringLiteral("Boss's Dept"));
    EXPECT_EQ(state.header.XFL[0], 10);
    // The copy's index holds the records as they were copied.
    EXPECT_EQ(found(QStringLiteral("o'neil")), QVector<qint64>{1});
    EXPECT_EQ(found(QStringLiteral("1234567890")), QVector<qint64>{1});
    // Eleven digits occur only in the text before it was cut. Finding nothing shows that the index
    // was built from the shortened value.
    EXPECT_EQ(found(QStringLiteral("12345678901")), QVector<qint64>{});
    EXPECT_EQ(found(QStringLiteral("short")), QVector<qint64>{3});
}

TEST_F(ModifyStructureTest, ClearDataEmptiesTheFieldButKeepsItsDefinition) {
    insert(1, QStringLiteral("Adams"), QStringLiteral("1 May"), QStringLiteral("Sales"));
    setHeader(1, 2);
    StructureForm form = currentForm();
    // The index counts from 0, so this is the second field: "Sales" goes, while its caption
    // "Dept", its length of 10 and the data of the first field stay.
    form.clearData[1] = true;
    EXPECT_EQ(modify(form), ModifyOutcome::Replaced);
    reopen();
    EXPECT_EQ(stored(1, QStringLiteral("Extra_Field_1")).toString(), QStringLiteral("1 May"));
    EXPECT_EQ(stored(1, QStringLiteral("Extra_Field_2")).toString(), QString());
    EXPECT_EQ(header(QStringLiteral("XF2")).toString(), QStringLiteral("Dept"));
    EXPECT_EQ(header(QStringLiteral("XFL2")).toInt(), 10);
}

TEST_F(ModifyStructureTest, EmptyDatabaseIsRebuiltWithoutProgress) {
    StructureForm form = currentForm();
    form.captions[2] = QStringLiteral("Region");
    form.lengths[2] = QStringLiteral("12a"); // boxes 1 to 7 take the number it starts with
    EXPECT_EQ(modify(form), ModifyOutcome::Replaced);
    // There are no records to copy, so the progress callback is not called even once.
    EXPECT_TRUE(progress.isEmpty());
    reopen();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(header(QStringLiteral("XF3")).toString(), QStringLiteral("Region"));
    EXPECT_EQ(header(QStringLiteral("XFL3")).toInt(), 12);
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")).toInt(), 1);
}

TEST_F(ModifyStructureTest, RefusedLengthsLeaveTheDatabaseAlone) {
    struct Case {
        int row;
        const char* length;
    };
    const QByteArray before = fileBytes(path());
    // Row 3 refuses "abc", which starts with no number. Rows 8 and 9 are stricter: "12a" is
    // refused in row 8, though row 3 takes it as 12 in the test above, and row 9 refuses the
    // leading blank of " 5".
    for (const Case& c : {Case{1, "0"}, Case{3, "abc"}, Case{7, ""}, Case{8, "12a"}, Case{9, " 5"},
                          Case{10, "0"}}) {
        SCOPED_TRACE(c.length);
        StructureForm form = currentForm();
        // A caption puts the row in use; without one its length would not be looked at.
        form.captions[c.row - 1] = QStringLiteral("Field");
        form.lengths[c.row - 1] = QString::fromLatin1(c.length);
        prompter.messages.clear();
        focused = 0;
        EXPECT_EQ(modify(form), ModifyOutcome::Invalid);
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_EQ(prompter.messages[0].text,
                  QStringLiteral("Field %1 length must be greater than zero").arg(c.row));
        EXPECT_EQ(prompter.messages[0].buttons, Buttons::Ok);
        EXPECT_EQ(prompter.messages[0].icon, Icon::None);
        EXPECT_EQ(focused, c.row);
        // Still held for the user to correct the boxes and try again.
        ASSERT_TRUE(state.db);
        EXPECT_EQ(state.db->mode(), Database::Mode::Exclusive);
        EXPECT_FALSE(copyLeft());
    }
    // Closes the exclusive hold first, so the bytes are compared after all the refused tries and
    // the release.
    state.db.reset();
    EXPECT_EQ(fileBytes(path()), before);
}

// Records the copy cannot take: two records with one number in a file whose
// unique index another tool removed.
class FailingRecordsTest : public ModifyStructureTest {
protected:
    void SetUp() override {
        ModifyStructureTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this test the lines
        // below would run on a database that was never opened.
        if (IsSkipped())
            return;
        // SQLite refuses to drop an index while a read on the same connection is unfinished, so
        // the open records go first.
        state.mainRs.reset();
        state.db->Execute(QStringLiteral("DROP INDEX Record_Number_Index"));
        // Both rows carry the number 1, which the unique index of the copy allows once. Adams is
        // copied first and kept; Twin is the one record that cannot be taken.
        insert(1, QStringLiteral("Adams"));
        insert(1, QStringLiteral("Twin"));
        insert(2, QStringLiteral("Baker"));
        // Counts all three rows, so that the test with the answer Yes can see the count corrected
        // to 2.
        setHeader(3, 3);
        before = fileBytes(path());
    }
    QByteArray before;
};

TEST_F(FailingRecordsTest, NoKeepsTheDatabase) {
    prompter.setNextAnswer(Answer::No);
    EXPECT_EQ(modify(currentForm()), ModifyOutcome::Kept);
    // One record failed, so the question starts with 1. There is no other message.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("1") + Question});
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
    EXPECT_FALSE(copyLeft());
    EXPECT_EQ(fileBytes(path()), before);
}

TEST_F(FailingRecordsTest, YesTakesTheCopyWithoutThem) {
    prompter.setNextAnswer(Answer::Yes);
    EXPECT_EQ(modify(currentForm()), ModifyOutcome::Replaced);
    reopen();
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(header(QStringLiteral("Record_Count")).toInt(), 2) << "the records it holds";
    EXPECT_EQ(found(QStringLiteral("adams")), QVector<qint64>{1});
    // The lost record must be missing from the search index as well as from the table; otherwise a
    // search would lead to a record that is not there.
    EXPECT_EQ(found(QStringLiteral("twin")), QVector<qint64>{});
    EXPECT_EQ(found(QStringLiteral("baker")), QVector<qint64>{2});
}

TEST_F(ModifyStructureTest, ACopyLeftByAnInterruptedRunIsReplaced) {
    insert(1, QStringLiteral("Adams"), QStringLiteral("1 May"));
    setHeader(1, 2);
    const QString copy = dbFolder() + QStringLiteral("QBCOPY.MDB");
    // The journal matters as much as the copy: SQLite looks for one by the name of the database it
    // opens, so an old journal could be taken for the new copy's.
    for (const QString& f : {copy, copy + QStringLiteral("-journal")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Plain text and not a database, so the run cannot succeed by going on with the old copy.
        file.write("left over");
    }
    EXPECT_EQ(modify(currentForm()), ModifyOutcome::Replaced);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(copyLeft());
    reopen();
    EXPECT_EQ(stored(1, QStringLiteral("Extra_Field_1")).toString(), QStringLiteral("1 May"));
}

TEST_F(ModifyStructureTest, FullDiskMidCopyLeavesTheDatabaseByteForByte) {
    SmallDisk disk(root() + QStringLiteral("/small"), 1024 * 1024);
    QB_REQUIRE_SMALL_DISK(disk);
    makeDatabase(disk.folder());
    // Fill the database to more than half of the disk: its copy cannot fit.
    int number = 1;
    // The size is read from the file, so it grows only as each batch of 200 is committed. At 600
    // KB or more of a 1024 KB disk, at most 424 KB are left for the copy.
    while (QFileInfo(path()).size() < 600 * 1024) {
        state.db->BeginTrans();
        for (int i = 0; i < 200; ++i, ++number)
            insert(number, QStringLiteral("Name%1").arg(number), QStringLiteral("x"), QVariant(),
                   QString(300, QLatin1Char('c')));
        state.db->CommitTrans();
    }
    // The loop leaves number one past the last record: after 400 rows it is 401, so the Header
    // gets 400 records and 401 as the next number.
    setHeader(number - 1, number);
    state.mainRs.reset();
    // Closed so that the bytes are read from a file at rest. The call of modify() below opens it
    // again, exclusively.
    state.db.reset();
    const QByteArray before = fileBytes(path());

    EXPECT_EQ(modify(currentForm()), ModifyOutcome::Failed);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_FALSE(copyLeft());
    ASSERT_TRUE(state.db) << "still held, for another try or Cancel";
    // Gives up the exclusive hold before the bytes are compared and the database is opened shared.
    state.db.reset();
    EXPECT_EQ(fileBytes(path()), before);
    reopen();
    EXPECT_EQ(rowCount(), number - 1);
}

} // namespace
} // namespace qb::test

namespace qb::test {
namespace {

// The same on a server's database: built in a file of this machine, then put
// in the place of the server's tables in one transaction.
class ModifyStructureOnServerTest : public ModifyStructureTest {
protected:
    void SetUp() override {
        // Calls the SetUp of TestEnv and not that of the direct base, which would make a database
        // in a file.
        TestEnv::SetUp();
        server.emplace();
        // Skipping returns from here at once, so makeDatabase() is not reached. TearDown still
        // runs and finds nothing open.
        if (!server->ok())
            GTEST_SKIP() << ServerDatabase::SkipReason;
        makeDatabase(server->uri());
    }
    void TearDown() override {
        // The base closes the connection first; only then is the server's database let go.
        ModifyStructureTest::TearDown();
        server.reset();
    }
    // Optional, so that it is created in SetUp, after the test environment is ready, and ended at
    // a set point in TearDown.
    std::optional<ServerDatabase> server;
};

TEST_F(ModifyStructureOnServerTest, NewCaptionsAndLengthsTakeTheServersTablesPlace) {
    insert(1, QStringLiteral("Adams"), QStringLiteral("1 May 1970, a long text"),
           QStringLiteral("Sales"), QStringLiteral("likes tea"), QStringLiteral("bob"));
    insert(2, QStringLiteral("Müller"), QStringLiteral("2 June"), QStringLiteral("Stores"));
    setHeader(2, 7);
    StructureForm form = currentForm();
    form.captions[0] = QStringLiteral("Born");
    // Cuts "1 May 1970, a long text" to its first 6 characters, "1 May ". The blank at the end
    // counts as one of them and must survive on the server.
    form.lengths[0] = QStringLiteral("6");
    form.captions[2] = QStringLiteral("E-mail");
    form.lengths[2] = QStringLiteral("40");
    EXPECT_EQ(modify(form), ModifyOutcome::Replaced);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join(u'|').toStdString();
    reopen();
    EXPECT_EQ(header(QStringLiteral("XF1")).toString(), QStringLiteral("Born"));
    EXPECT_EQ(header(QStringLiteral("XFL1")).toInt(), 6);
    EXPECT_EQ(header(QStringLiteral("XF3")).toString(), QStringLiteral("E-mail"));
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(stored(1, QStringLiteral("Extra_Field_1")).toString(), QStringLiteral("1 May "));
    EXPECT_EQ(stored(1, QStringLiteral("Comments")).toString(), QStringLiteral("likes tea"));
    // The record was inserted as locked by bob; as with a file, the lock is not carried over.
    EXPECT_EQ(stored(1, QStringLiteral("Locked_Flag")).toString(), QString());
    EXPECT_EQ(stored(2, QStringLiteral("Surname")).toString(), QStringLiteral("Müller"));
    EXPECT_EQ(header(QStringLiteral("Record_Count")).toInt(), 2);
    // The number 7 comes from the old Header; with 2 records a number worked out from the count
    // would be 3.
    EXPECT_EQ(header(QStringLiteral("Next_Record_Number")).toInt(), 7);
    // The new field takes its length on the server too.
    EXPECT_EQ(state.db->Execute(QStringLiteral("UPDATE Records SET Extra_Field_3 = ? WHERE "
                                               "Record_Number = 2"),
                                {QStringLiteral("m@example.org")}),
              1);
}

} // namespace
} // namespace qb::test
