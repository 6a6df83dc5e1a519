/*
 * Runs BackupDatabase and RestoreDatabase against a real database file and checks three things
 * afterwards: the messages shown, the files left on disk and the state the program is in. A test
 * first sets what the file chooser and the prompter will answer, then makes the call with the
 * number of the record to return to. Both calls need the database to themselves, so most tests end
 * by checking that it is open shared again with the right record on the card. Where the raw bytes
 * of the database are compared, the recordset and then the database are closed first. Other
 * processes, a small disk and planted leftover files supply the failures.
 */
#include "data/DatabaseFiles.h"
#include "data/RecordTestFixture.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/RestoreDatabase.h"
#include "support/PeerProcess.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace qb::test {
namespace {

// The tests compare these texts whole, so a change of wording in the program has to be made here
// as well.
const QString BackupDone =
    QStringLiteral("A Backup of the Quillbox database was successfully made.");
const QString BackupExists =
    QStringLiteral("A previous backup already exists. Do you wish to overwrite this backup?");
// Asked with Retry and Cancel when the chosen path leads to no file; Retry looks at the path
// again.
const QString NotValidPath = QStringLiteral("A Valid Path/Filename was not specified.");
const QString Restored = QStringLiteral("The Quillbox database was successfully Restored.");

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The bytes are on disk when this returns, because the QFile
// closes as it goes out of scope. A failed ASSERT leaves this helper but not the test that called
// it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The records of a database file, read by another connection.
QStringList surnamesIn(const QString& path) {
    // A connection of its own sees what was committed to the file, not what the program holds in
    // memory. The names come sorted, so expected lists are written in alphabetical order.
    auto db = Database::open(path);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Records ORDER BY Surname"));
    QStringList names;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
        names << rs->text(QStringLiteral("Surname"));
    return names;
}

// Files in a folder whose name starts with a dot: what a copy left behind.
QStringList hiddenFiles(const QString& folder) {
    // Without QDir::Hidden, Qt leaves dot files out of the listing. The names come sorted, which
    // lets a caller compare them with an ordered list.
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// Starts each test with two records, Adams and Oakes, with Oakes on the card. A restore that works
// brings back these two and drops what a test added later.
class BackupRestoreTest : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // lines below would run on a fixture that was not set up.
        if (IsSkipped())
            return;
        first = addRecord(QStringLiteral("Adams"));
        second = addRecord(QStringLiteral("Oakes"));
        show(second);
        // Messages raised while the records were added are dropped, so that a test can count from
        // zero.
        prompter.messages.clear();
    }
    // The file chooser answers `path` and records the request it got.
    void chooserAnswers(const QString& path) {
        // The path is captured by value because the function runs later, when the argument is
        // gone. It gives the same answer at each call until another is set, so a Retry meets the
        // same path again.
        dialogs.fileChooser = [this, path](const FileChoiceRequest& request) {
            chooserRequests << requestLine(request);
            return path;
        };
    }
    // The purpose is the word put into the sentence, "Backup" or "Restore", so a test also proves
    // which of the two operations asked.
    QString inUseText(const QString& purpose) const {
        return QStringLiteral("This database is currently being used by other users. To ") +
               purpose +
               QStringLiteral(" the database structure you must be the only user accessing the "
                              "file ") +
               dbPath();
    }
    // The database is open shared again and the card shows `number`.
    void expectBackOn(const QString& number) {
        // Stops here when the database was not reopened, since the next line would otherwise
        // follow a null pointer.
        ASSERT_TRUE(state.db);
        EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
        ASSERT_TRUE(state.mainRs);
        // The label is compared as text; an empty string stands for a new record that has no
        // number yet.
        EXPECT_EQ(card.Label22(), number);
    }

    int first = 0, second = 0;
    QStringList chooserRequests;
};

// A prompter through which the test acts while a message is up, as the user
// would before answering it.
class HookedPrompter : public ScriptedPrompter {
public:
    // May be left empty; ask then behaves just like the scripted prompter.
    std::function<void(const QString& text)> onMessage;
    // The hook runs before the answer is handed back, so by the time the caller acts on Retry the
    // cause of the message is already gone.
    Answer ask(const QString& text, Buttons buttons, Icon icon) override {
        if (onMessage)
            onMessage(text);
        return ScriptedPrompter::ask(text, buttons, icon);
    }
};

// Two backups in one test: the first is cancelled while the peer holds the file, the second goes
// through because the peer quits while the message is up.
TEST_F(BackupRestoreTest, SecondProgramHoldingTheDatabaseCancelThenRetry) {
    const QString backups = root() + QStringLiteral("/backups/");
    QDir().mkpath(backups);
    chooserAnswers(backups);
    // Held by pointer so that the hook further down can end the peer in the middle of a backup and
    // then destroy it.
    auto peer =
        std::make_unique<PeerProcess>(QStringLiteral(QUILLBOX_PEER_PATH),
                                      QStringList{QStringLiteral("engine-session"), dbPath()});
    // The backup must not start before the peer reports that it has the database, or there would
    // be no conflict to see.
    ASSERT_EQ(peer->line(), QStringLiteral("ready"));

    // Answers are queued before the call, because the question comes up while BackupDatabase is
    // running.
    prompter.setNextAnswer(Answer::Cancel);
    BackupDatabase(*ops, dialogs, QString::number(second));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, inUseText(QStringLiteral("Backup")));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::RetryCancel);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Critical);
    // Sole use of the file is settled before the user is asked for a place, so the chooser has not
    // appeared yet.
    EXPECT_EQ(dialogs.fileChooserCalls, 0);
    EXPECT_FALSE(QFile::exists(backups + QStringLiteral("QBBACKUP.MDB")));
    expectBackOn(QString::number(second));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Oakes"));

    // Retry after the second program has closed the database succeeds.
    HookedPrompter releasing;
    state.prompter = &releasing;
    releasing.onMessage = [&](const QString& text) {
        // The check for the peer lets the hook act once; after the reset there is nothing left to
        // stop. The text check keeps it from acting on the final message.
        if (text == inUseText(QStringLiteral("Backup")) && peer) {
            peer->send(QStringLiteral("quit"));
            peer->finish();
            peer.reset();
        }
    };
    releasing.setNextAnswer(Answer::Retry);
    BackupDatabase(*ops, dialogs, QString::number(second));
    // The replaced prompter is a local of this test, so the pointer is put back before that object
    // is destroyed and the fixture is torn down.
    state.prompter = &prompter;
    // The in-use message appears once, which shows that the first Retry after the peer left was
    // enough.
    EXPECT_EQ(releasing.texts(), (QStringList{inUseText(QStringLiteral("Backup")), BackupDone}));
    EXPECT_EQ(surnamesIn(backups + QStringLiteral("QBBACKUP.MDB")),
              (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes")}));
    expectBackOn(QString::number(second));
}

TEST_F(BackupRestoreTest, RestoreNamesItsPurposeWhileAnotherProgramHasTheFile) {
    PeerProcess peer(QStringLiteral(QUILLBOX_PEER_PATH),
                     {QStringLiteral("engine-session"), dbPath()});
    ASSERT_EQ(peer.line(), QStringLiteral("ready"));
    prompter.setNextAnswer(Answer::Cancel);
    RestoreDatabase(*ops, dialogs, QString::number(first));
    EXPECT_EQ(prompter.texts(), QStringList{inUseText(QStringLiteral("Restore"))});
    EXPECT_EQ(dialogs.fileChooserCalls, 0);
    expectBackOn(QString::number(first));
}

TEST_F(BackupRestoreTest, BackupIntoAFolderWritesAWholeSnapshot) {
    const QString backups = root() + QStringLiteral("/backups/");
    QDir().mkpath(backups);
    chooserAnswers(backups);
    BackupDatabase(*ops, dialogs, QString::number(first));
    // The recorded line has three parts separated by tabs; the middle one shows that the chooser
    // starts in the database's own folder.
    EXPECT_EQ(chooserRequests,
              QStringList{QStringLiteral("Quillbox Backup Database(QBBACKUP.MDB)\t") + dbFolder() +
                          QStringLiteral("\tSet Quillbox Backup Database Location")});
    EXPECT_EQ(prompter.texts(), QStringList{BackupDone});
    EXPECT_EQ(prompter.messages.last().icon, Icon::Exclamation);
    // The chooser answered with a folder ending in a slash, and the backup supplies the file name
    // itself.
    const QString backup = backups + QStringLiteral("QBBACKUP.MDB");
    EXPECT_EQ(quillboxDatabaseProblem(backup, true), QString());
    EXPECT_EQ(surnamesIn(backup), (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes")}));
    EXPECT_TRUE(hiddenFiles(backups).isEmpty()) << hiddenFiles(backups).join(' ').toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &st), 0);
    // 0444 is the read bit of owner, group and others. A file of mode 0600 would leave 0400 here
    // and fail.
    EXPECT_EQ(st.st_mode & 0444, 0444u) << "readable by every colleague";
    expectBackOn(QString::number(first));

    // The stock sqlite3 shell finds the backup sound.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // The skip stands last so that the checks above have already run on a machine without the
    // shell.
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    QProcess p;
    p.start(shell, {backup, QStringLiteral("pragma integrity_check;")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString error = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("ok"))
        << error.toStdString();
}

TEST_F(BackupRestoreTest, AnExistingBackupIsReplacedOnlyOnYes) {
    // Here the chooser names the file itself instead of a folder; both forms lead to the same
    // backup.
    const QString backup = root() + QStringLiteral("/QBBACKUP.MDB");
    chooserAnswers(backup);
    struct Case {
        Answer answer;
        bool replaced;
    };
    for (const Case& c :
         {Case{Answer::No, false}, Case{Answer::Cancel, false}, Case{Answer::Yes, true}}) {
        SCOPED_TRACE(int(c.answer));
        // Written anew in each round, so that each answer meets the same older file. It is no
        // database, which makes a replaced file easy to tell from a kept one.
        writeFile(backup, "an older backup");
        prompter.messages.clear();
        prompter.setNextAnswer(c.answer);
        BackupDatabase(*ops, dialogs, QString::number(second));
        ASSERT_FALSE(prompter.messages.isEmpty());
        EXPECT_EQ(prompter.messages[0].text, BackupExists);
        EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
        if (c.replaced) {
            EXPECT_EQ(prompter.texts(), (QStringList{BackupExists, BackupDone}));
            EXPECT_EQ(surnamesIn(backup).size(), 2);
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{BackupExists});
            EXPECT_EQ(fileBytes(backup), QByteArray("an older backup"));
        }
        expectBackOn(QString::number(second));
    }
}

TEST_F(BackupRestoreTest, CancelledChooserCopiesNothing) {
    // No answer was given to the chooser beforehand, which here amounts to the user cancelling it.
    // It is called once and no message follows.
    BackupDatabase(*ops, dialogs, QString::number(second));
    EXPECT_EQ(dialogs.fileChooserCalls, 1);
    EXPECT_TRUE(prompter.messages.isEmpty());
    expectBackOn(QString::number(second));
}

TEST_F(BackupRestoreTest, BackupOntoAFullDiskSaysSoAndKeepsTheOlderBackup) {
    // Enough records that the database outgrows the small disk.
    state.db->BeginTrans();
    // The comments alone take 1500 times 200, or 300,000 bytes, against the 131,072 bytes of the
    // disk below. One transaction around the loop saves a commit for each row.
    for (int i = 0; i < 1500; ++i)
        state.db->Execute(
            QStringLiteral("INSERT INTO Records (Record_Number, Surname, Comments) "
                           "VALUES (?, ?, ?)"),
            {1000 + i, QStringLiteral("Name%1").arg(i), QString(200, QLatin1Char('c'))});
    state.db->CommitTrans();
    SmallDisk disk(root() + QStringLiteral("/small"), 128 * 1024);
    QB_REQUIRE_SMALL_DISK(disk);
    const QString backup = disk.folder() + QStringLiteral("QBBACKUP.MDB");
    writeFile(backup, "an older backup");
    chooserAnswers(disk.folder());
    prompter.setNextAnswer(Answer::Yes);

    BackupDatabase(*ops, dialogs, QString::number(second));
    ASSERT_EQ(prompter.messages.size(), 2);
    EXPECT_EQ(prompter.messages[0].text, BackupExists);
    EXPECT_TRUE(prompter.messages[1].text.startsWith(
        QStringLiteral("The database backup could not be completed.\n")))
        << prompter.messages[1].text.toStdString();
    // Yes was answered, and still the older backup has to survive. It may give way only once the
    // new copy is complete, so the copy cannot be written straight over it.
    EXPECT_EQ(fileBytes(backup), QByteArray("an older backup"));
    // The unfinished copy is removed too; left behind, it would go on filling the disk.
    EXPECT_TRUE(hiddenFiles(disk.folder()).isEmpty());
    expectBackOn(QString::number(second));
}

TEST_F(BackupRestoreTest, ABackupRemovesWhatAKilledBackupLeftUnlessAnotherIsUnderWay) {
    const QString backups = root() + QStringLiteral("/backups/");
    QDir().mkpath(backups);
    chooserAnswers(backups);
    // What backups killed in the middle of the copy left.
    const QStringList leftovers = {QStringLiteral(".QBBACKUP.MDB.0123abcd.tmp"),
                                   QStringLiteral(".QBBACKUP.MDB.0123abcd.tmp-journal"),
                                   QStringLiteral(".QBBACKUP.MDB.89abcdef.tmp-journal")};
    struct Case {
        const char* name;
        bool otherBackupUnderWay;
    };
    for (const Case& c : {Case{"another backup under way", true}, Case{"no other backup", false}}) {
        SCOPED_TRACE(c.name);
        // Another program writing a backup (of another database) into the
        // same folder, whose copy may be one of those files.
        std::optional<CopyInFolder> other;
        // Lives until the end of the round, so in the second round no other backup is under way.
        if (c.otherBackupUnderWay)
            other.emplace(backups, QStringLiteral("QBBACKUP.MDB"));
        // Written after the other backup has begun, so whatever is missing later was removed by
        // the backup under test.
        for (const QString& name : leftovers)
            writeFile(backups + name, "left over");
        prompter.messages.clear();
        // The first round finds no backup and is not asked. The second finds the one made by the
        // first and has to agree to replace it.
        if (QFile::exists(backups + QStringLiteral("QBBACKUP.MDB")))
            prompter.setNextAnswer(Answer::Yes);
        BackupDatabase(*ops, dialogs, QString::number(second));
        // Only the last message counts, as the second round also has the overwrite question. With
        // no messages the index is -1, and value then gives an empty string instead of failing.
        EXPECT_EQ(prompter.texts().value(prompter.texts().size() - 1), BackupDone);
        // While another backup runs, one of these files could be its copy, so all three stay;
        // otherwise all three go.
        EXPECT_EQ(hiddenFiles(backups), c.otherBackupUnderWay ? leftovers : QStringList());
        EXPECT_EQ(surnamesIn(backups + QStringLiteral("QBBACKUP.MDB")).size(), 2);
    }
}

TEST_F(BackupRestoreTest, BackupIntoAMissingFolderSaysSo) {
    // The folder is not created for the user; the backup ends with one message and the program
    // carries on with its database.
    chooserAnswers(root() + QStringLiteral("/no such folder/"));
    BackupDatabase(*ops, dialogs, QString::number(second));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].text.startsWith(
        QStringLiteral("The database backup could not be completed.\n")));
    expectBackOn(QString::number(second));
}

TEST_F(BackupRestoreTest, RestoreFromAMissingPathAsksToRetry) {
    chooserAnswers(root() + QStringLiteral("/nothing/QBBACKUP.MDB"));
    const QByteArray before = fileBytes(dbPath());
    // Two answers for two questions: Retry meets the same missing path and asks again, and Cancel
    // then ends the restore.
    prompter.setNextAnswer(Answer::Retry);
    prompter.setNextAnswer(Answer::Cancel);
    RestoreDatabase(*ops, dialogs, QString::number(first));
    EXPECT_EQ(prompter.texts(), (QStringList{NotValidPath, NotValidPath}));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::RetryCancel);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Critical);
    // The recordset goes before the database it reads from. With both closed, the file can be
    // compared byte for byte with its earlier state.
    state.mainRs.reset();
    state.db.reset();
    EXPECT_EQ(fileBytes(dbPath()), before);
    ops->ReopenAndFind(QString::number(first));
}

TEST_F(BackupRestoreTest, RestoreWhenThePathAppearsOnRetry) {
    const QString folder = root() + QStringLiteral("/later/");
    chooserAnswers(folder);
    const QString source = root() + QStringLiteral("/source.mdb");
    // The copy is taken before Baker is added, so it holds two records where the live database
    // holds three.
    ASSERT_TRUE(QFile::copy(dbPath(), source));
    addRecord(QStringLiteral("Baker"));
    prompter.messages.clear();
    HookedPrompter retrying;
    state.prompter = &retrying;
    // The user puts the backup in place while the question is up.
    retrying.onMessage = [&](const QString& text) {
        // Limited to this one message, since the hook is also called for the final one, when the
        // file is already in place.
        if (text == NotValidPath) {
            QDir().mkpath(folder);
            QFile::copy(source, folder + QStringLiteral("QBBACKUP.MDB"));
        }
    };
    retrying.setNextAnswer(Answer::Retry);
    RestoreDatabase(*ops, dialogs, QString::number(first));
    state.prompter = &prompter;
    EXPECT_EQ(retrying.texts(), (QStringList{NotValidPath, Restored}));
    // Two and not three: Baker was added after the copy, so the restore has really replaced the
    // database.
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(BackupRestoreTest, RestoreRefusesWhatIsNoQuillboxDatabase) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // Builds the file through the SQLite library itself, so that it holds the given statements and
    // nothing that the program adds to a database of its own.
    auto sqliteFile = [](const QString& path, const QStringList& statements) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        for (const QString& s : statements)
            sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // The full set of columns, so that each of the last three cases departs from a proper database
    // in one point.
    const QString schema = QStringLiteral(
        "CREATE TABLE Records(Record_Number INTEGER, Title TEXT, First_Name TEXT, Surname TEXT, "
        "Initials TEXT, Address_Line_1 TEXT, Address_Line_2 TEXT, Address_Line_3 TEXT, Suburb "
        "TEXT, State TEXT, Postcode TEXT, Country TEXT, Telephone TEXT, Fax TEXT, "
        "Mobile_Telephone TEXT, Company_Name TEXT, Company_Telephone TEXT, Comments TEXT, "
        "Locked_Flag TEXT, Extra_Field_1 TEXT, Extra_Field_2 TEXT, Extra_Field_3 TEXT, "
        "Extra_Field_4 TEXT, Extra_Field_5 TEXT, Extra_Field_6 TEXT, Extra_Field_7 TEXT, "
        "Extra_Field_8 TEXT, Extra_Field_9 TEXT, Extra_Field_10 TEXT)");
    const QString header = QStringLiteral("CREATE TABLE Header(Record_Count INTEGER)");
    const std::vector<Case> cases = {
        {"text file",
         [](const QString& p) { writeFile(p, "Surname,First Name\r\nAdams,Ann\r\n"); }},
        {"empty file", [](const QString& p) { writeFile(p, QByteArray()); }},
        {"other tables",
         [&](const QString& p) { sqliteFile(p, {QStringLiteral("CREATE TABLE t(x)")}); }},
        {"no Header row",
         [&](const QString& p) {
             // Both tables are right but Header is empty. With the next case, which has two rows,
             // this pins the rule that Header holds exactly one.
             sqliteFile(p, {schema, header});
         }},
        {"two Header rows",
         [&](const QString& p) {
             sqliteFile(p, {schema, header, QStringLiteral("INSERT INTO Header VALUES (1),(2)")});
         }},
        {"Records without Locked_Flag",
         [&](const QString& p) {
             // The replacement must match the schema text exactly, comma and space included. If
             // the column were written differently above, nothing would be cut out and the case
             // would test a complete table.
             sqliteFile(p,
                        {QString(schema).replace(QStringLiteral("Locked_Flag TEXT, "), QString()),
                         header, QStringLiteral("INSERT INTO Header VALUES (0)")});
         }},
    };
    const QByteArray before = fileBytes(dbPath());
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root() + QStringLiteral("/case%1.mdb").arg(i++);
        c.make(path);
        chooserAnswers(path);
        prompter.messages.clear();
        RestoreDatabase(*ops, dialogs, QString::number(first));
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages[0].text.startsWith(
            QStringLiteral("The file ") + path +
            QStringLiteral(" is not a Quillbox database and was not restored.\n")))
            << prompter.messages[0].text.toStdString();
        // Checked after each refusal, because the next case starts from the state this one leaves.
        expectBackOn(QString::number(first));
        EXPECT_EQ(rowCount(), 2);
    }
    state.mainRs.reset();
    state.db.reset();
    EXPECT_EQ(fileBytes(dbPath()), before);
}

TEST_F(BackupRestoreTest, ARestoreThatCannotBeCompletedSaysWhy) {
    // A backup far larger than the small disk the database lies on.
    state.db->BeginTrans();
    for (int i = 0; i < 1500; ++i)
        state.db->Execute(
            QStringLiteral("INSERT INTO Records (Record_Number, Surname, Comments) "
                           "VALUES (?, ?, ?)"),
            {1000 + i, QStringLiteral("Name%1").arg(i), QString(200, QLatin1Char('c'))});
    state.db->CommitTrans();
    // Closed before the copy, so that the file is complete on disk and no connection is using it.
    state.mainRs.reset();
    state.db.reset();
    const QString big = root() + QStringLiteral("/big.mdb");
    ASSERT_TRUE(QFile::copy(dbPath(), big));
    SmallDisk disk(root() + QStringLiteral("/small"), 128 * 1024);
    QB_REQUIRE_SMALL_DISK(disk);
    // From here on the program's database is a new one on the small disk. The big copy, over
    // 300,000 bytes, cannot fit beside it in 131,072.
    state.DatabaseFolder = disk.folder();
    ASSERT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);
    ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
    const QByteArray before = fileBytes(state.databasePath());
    chooserAnswers(big);
    prompter.messages.clear();

    // The new database has no records, so there is no number to come back to and 0 is passed.
    RestoreDatabase(*ops, dialogs, QStringLiteral("0"));
    ASSERT_EQ(prompter.messages.size(), 1);
    const QStringList lines = prompter.messages[0].text.split(QLatin1Char('\n'));
    // Two lines are expected, the failure and then its cause; the count is asserted first because
    // both are read by index.
    ASSERT_EQ(lines.size(), 2) << prompter.messages[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("The database restore could not be completed"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("The disk is full"))) << lines[1].toStdString();
    EXPECT_TRUE(hiddenFiles(disk.folder()).isEmpty());
    state.mainRs.reset();
    state.db.reset();
    // Byte for byte the same: a restore that runs out of room must not have touched the database
    // it was to replace.
    EXPECT_EQ(fileBytes(disk.folder() + QStringLiteral("QUILLBOX.MDB")), before);
}

TEST_F(BackupRestoreTest, RestoreRollsBackAWriteIntoTheBackupThatWasCutOff) {
    state.db->BeginTrans();
    for (int i = 0; i < 300; ++i)
        state.db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, Comments) "
                                         "VALUES (?, ?, 'as backed up')"),
                          {1000 + i, QStringLiteral("Name%1").arg(i)});
    state.db->CommitTrans();
    const QString backup = root() + QStringLiteral("/QBBACKUP.MDB");
    chooserAnswers(backup);
    BackupDatabase(*ops, dialogs, QString::number(second));
    ASSERT_EQ(prompter.texts(), QStringList{BackupDone});
    // A program writing into the backup (a colleague's backup over it) is
    // killed half way: its journal stays beside it.
    {
        PeerProcess writer(QStringLiteral(QUILLBOX_PEER_PATH),
                           {QStringLiteral("die-in-write"), backup});
        // Waiting for this word makes sure the kill comes after the peer has changed the file; a
        // hard kill gives it no chance to undo the change.
        ASSERT_EQ(writer.line(), QStringLiteral("written"));
        writer.killHard();
    }
    // The test rests on this journal: without it there would be no cut-off write to roll back.
    ASSERT_TRUE(hasUnfinishedJournal(backup));
    addRecord(QStringLiteral("Baker"));
    prompter.messages.clear();

    RestoreDatabase(*ops, dialogs, QString::number(first));
    EXPECT_EQ(prompter.texts(), QStringList{Restored});
    // The two records of the fixture and the 300 added here. Baker, entered after the backup,
    // would make it 303.
    EXPECT_EQ(rowCount(), 302);
    EXPECT_EQ(state.db
                  ->scalar(QStringLiteral("SELECT count(*) FROM Records WHERE Comments = 'as "
                                          "backed up'"))
                  .toInt(),
              300);
    // The rollback happened in the backup itself, so its journal is used up and gone.
    EXPECT_FALSE(hasUnfinishedJournal(backup));
}

TEST_F(BackupRestoreTest, RestoredDatabaseShowsItsRecordsAndLocks) {
    const QString backup = root() + QStringLiteral("/QBBACKUP.MDB");
    chooserAnswers(backup);
    // The lock is set before the backup, to show that a restore brings it back as it was stored.
    state.db->Execute(
        QStringLiteral("UPDATE Records SET Locked_Flag = 'bob' WHERE Surname = 'Adams'"));
    BackupDatabase(*ops, dialogs, QString::number(second));
    ASSERT_EQ(prompter.texts(), QStringList{BackupDone});
    // Changes after the backup: one record more, one gone.
    addRecord(QStringLiteral("Baker"));
    // The record on the card is the one deleted, so Oakes has to be shown first. One added and one
    // deleted leaves the count at two, so the names, not the count, prove the restore below.
    show(second);
    ops->DeleteRecord();
    ASSERT_EQ(rowCount(), 2);
    prompter.messages.clear();
    // What restores killed at random moments left: a copy with its journal,
    // and a journal whose copy was already removed.
    for (const char* name : {".QUILLBOX.MDB.0123abcd.tmp", ".QUILLBOX.MDB.0123abcd.tmp-journal",
                             ".QUILLBOX.MDB.89abcdef.tmp-journal"})
        writeFile(dbFolder() + QLatin1String(name), "left over");

    RestoreDatabase(*ops, dialogs, QString::number(first));
    EXPECT_EQ(prompter.texts(), QStringList{Restored});
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    // Read from the file through a second connection, apart from what the reopened program shows.
    EXPECT_EQ(surnamesIn(dbPath()),
              (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes")}));
    EXPECT_EQ(stored(first, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("bob"));
    // The reopened database's current record is on the card.
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adams"));
    EXPECT_EQ(card.Label22(), QString::number(first));
    // The count held in memory has to be read again from the restored file and not carried over.
    EXPECT_EQ(state.header.Record_Count, 2);
    EXPECT_TRUE(hiddenFiles(dbFolder()).isEmpty());
    EXPECT_EQ(quillboxDatabaseProblem(dbPath(), true), QString());
}

TEST_F(BackupRestoreTest, BackupAtShutdownEndsOnANewRecord) {
    chooserAnswers(root() + QStringLiteral("/"));
    // 0 is the number of no record, so the program comes back to an empty card: no number on the
    // label and no surname.
    BackupDatabase(*ops, dialogs, QStringLiteral("0"));
    EXPECT_EQ(prompter.texts(), QStringList{BackupDone});
    expectBackOn(QString());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QString());
}

} // namespace
} // namespace qb::test
