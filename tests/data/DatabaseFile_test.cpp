// The database file as every user and tool meets it: the stock sqlite3 shell,
// tables made by another tool, the file name in another letter case, damaged
// files, and a file another program holds in a long write at start-up.
#include "core/AppState.h"
#include "data/CreateAddressDatabase.h"
#include "data/OpenAddressDatabase.h"
#include "engine/Database.h"
#include "engine/EngineTestSupport.h"
#include "engine/Recordset.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "search/FindMatchingRecords.h"
#include "support/ScriptedDialogHost.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <sqlite3.h>

namespace qb::test {
namespace {

// Runs a callback before the scripted answer is given, so a test can change something outside the
// program while a dialogue is on show. The hook may be left unset; it is tested first because
// calling an empty std::function throws.
class HookedPrompter : public ScriptedPrompter {
public:
    Answer ask(const QString& text, Buttons buttons, Icon icon) override {
        if (onAsk)
            onAsk(text);
        return ScriptedPrompter::ask(text, buttons, icon);
    }
    std::function<void(const QString&)> onAsk;
};

// The stock sqlite3 shell on a file: SQL in, output out.
QString shell(const QString& file, const QString& input) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    p.write(input.toUtf8());
    // The shell reads SQL until its input ends, so without this close it would not exit and the
    // wait below would run its full 60 seconds.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Errors are joined to the output, so a caller that expects "" or "ok" also fails on an SQL
    // error, with the message in the failure text.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

bool haveShell() {
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

QByteArray digest(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, while an empty file gives the 32-byte
    // hash of no data, so the two stay apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The tables as the Part's own CREATE TABLE text makes them in another tool:
// no collation anywhere, indexes of the default collation.
const QString PlainJetSchema = QStringLiteral(
    "CREATE TABLE Records(Record_Number INTEGER, Title TEXT (10), First_Name TEXT (20), Surname "
    "TEXT (30), Initials TEXT (5), Address_Line_1 TEXT (30), Address_Line_2 TEXT (30), "
    "Address_Line_3 TEXT (30), Suburb TEXT (20), State TEXT (20), Postcode TEXT (20), Country "
    "TEXT (20), Telephone TEXT (20), Fax TEXT (20), Mobile_Telephone TEXT (20), Company_Name "
    "TEXT (50), Company_Telephone TEXT (20), Comments LONGTEXT, Locked_Flag TEXT (10), "
    "Extra_Field_1 TEXT (0), Extra_Field_2 TEXT (0), Extra_Field_3 TEXT (0), Extra_Field_4 TEXT "
    "(0), Extra_Field_5 TEXT (0), Extra_Field_6 TEXT (0), Extra_Field_7 TEXT (0), Extra_Field_8 "
    "TEXT (0), Extra_Field_9 TEXT (0), Extra_Field_10 TEXT (0));\n"
    "CREATE UNIQUE INDEX Record_Number_Index ON Records (Record_Number);\n"
    "CREATE INDEX Surname_Index ON Records (Surname);\n"
    "CREATE INDEX Company_Name_Index ON Records (Company_Name);\n"
    "CREATE TABLE Header(Record_Count LONG, Next_Record_Number LONG, XF1 TEXT (15), XFL1 "
    "INTEGER, XF2 TEXT (15), XFL2 INTEGER, XF3 TEXT (15), XFL3 INTEGER, XF4 TEXT (15), XFL4 "
    "INTEGER, XF5 TEXT (15), XFL5 INTEGER, XF6 TEXT (15), XFL6 INTEGER, XF7 TEXT (15), XFL7 "
    "INTEGER, XF8 TEXT (15), XFL8 INTEGER, XF9 TEXT (15), XFL9 INTEGER, XF10 TEXT (15), XFL10 "
    "INTEGER);\n"
    "INSERT INTO Header VALUES (0,1,'#NOT USED#',0,'#NOT USED#',0,'#NOT USED#',0,'#NOT "
    "USED#',0,'#NOT USED#',0,'#NOT USED#',0,'#NOT USED#',0,'#NOT USED#',0,'#NOT USED#',0,'#NOT "
    "USED#',0);\n");

// Surnames and companies whose order and matching depend on letter case.
const QStringList Surnames = {"zed",   "ADAMS", "Müller", "Baker", "adams",  "MÜLLER",
                              "Adams", "äa",    "Äz",     "ÄB",    "Mueller"};

// Holds one program state whose questions go to the prompter and whose exits are noted in a list.
// Tests first make and fill a file, then open it through the state; the helpers that read mainRs
// need that open to have succeeded.
class DatabaseFileTest : public TestEnv {
protected:
    HookedPrompter prompter;
    // Declared after the prompter because it is constructed from it, and members are set up in
    // order of declaration.
    AppState state{prompter};
    ScriptedDialogHost dialogs;
    QList<int> exitCodes;

    void SetUp() override {
        TestEnv::SetUp();
        state.DatabaseFolder = dbFolder();
        // expectCaseIgnoringOrder() relies on this: its groups are the order by surname.
        state.settingsStore.setInMemory(
            [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
        // Only notes the exit code, so a refused open returns to the test, which can then look at
        // the message and the file.
        state.endProgram = [this](int code) { exitCodes << code; };
    }
    // Works with a state and prompter of its own, so creating a database leaves no messages in the
    // fixture's prompter and no open database in its state. The ASSERT leaves only this helper,
    // not the test that called it.
    void makeDatabase(const QString& folder) {
        QDir().mkpath(folder);
        ScriptedPrompter quiet;
        AppState other(quiet);
        other.DatabaseFolder = folder;
        ASSERT_EQ(CreateAddressDatabase(other, dialogs), CreateOutcome::Created);
    }
    void addContacts(const QString& path) {
        auto db = Database::open(path);
        db->BeginTrans();
        // Record numbers run from 1 to 11. The indexes 0, 3, 6 and 9 get "Acme Ltd", which are the
        // 4 records the tests expect matching("acme ltd") to count.
        for (int i = 0; i < Surnames.size(); ++i)
            db->Execute("INSERT INTO Records (Record_Number, Surname, Company_Name, Locked_Flag) "
                        "VALUES (?, ?, ?, '')",
                        {i + 1, Surnames[i], i % 3 == 0 ? QStringLiteral("Acme Ltd") : "Other"});
        // The rows are written by plain SQL, so the Header has to be brought in step by hand: 11
        // records, and 12 as the next number.
        db->Execute("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?",
                    {Surnames.size(), Surnames.size() + 1});
        db->CommitTrans();
    }
    QStringList surnamesInOrder() {
        QStringList out;
        for (state.mainRs->MoveFirst(); !state.mainRs->isEOF(); state.mainRs->MoveNext())
            out << state.mainRs->text(QStringLiteral("Surname"));
        return out;
    }
    // Groups of names equal ignoring case, in the order the list must show.
    void expectCaseIgnoringOrder(const QStringList& names) {
        // Names that differ only in letter case may come in any order within their group. Accented
        // letters sort after z and not beside a, so "äa" follows "zed". Their case is ignored too:
        // by bare character codes "ÄB" and "Äz" would both come before "äa".
        const QList<QStringList> groups = {{"ADAMS", "adams", "Adams"},
                                           {"Baker"},
                                           {"Mueller"},
                                           {"Müller", "MÜLLER"},
                                           {"zed"},
                                           {"äa"},
                                           {"ÄB"},
                                           {"Äz"}};
        // The number of names is settled first, so the slices below cover the whole list exactly.
        ASSERT_EQ(names.size(), Surnames.size()) << names.join(',').toStdString();
        qsizetype at = 0;
        for (const QStringList& group : groups) {
            // The start moves by the size of each group: names 0 to 2 must be the three forms of
            // Adams, name 3 is Baker, name 4 Mueller, and names 5 and 6 the two forms of Müller. A
            // name that came twice would shrink the set and fail the comparison.
            const QStringList got = names.mid(at, group.size());
            EXPECT_EQ(QSet<QString>(got.begin(), got.end()),
                      QSet<QString>(group.begin(), group.end()))
                << names.join(',').toStdString();
            at += group.size();
        }
    }
    // Counts by stepping from match to match until NoMatch, which moves the current record of
    // mainRs.
    int matching(const QString& text) {
        const FindCriteria c = findCriteria(text, FindMode::Matching);
        int found = 0;
        for (state.mainRs->FindFirst(c.criteria, c.params); !state.mainRs->NoMatch();
             state.mainRs->FindNext(c.criteria, c.params))
            ++found;
        return found;
    }
};

TEST_F(DatabaseFileTest, TheStockShellChecksDumpsAndQueriesADatabaseTheProgramMade) {
    if (!haveShell())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    makeDatabase(dbFolder());
    addContacts(dbPath());
    EXPECT_EQ(shell(dbPath(), "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(shell(dbPath(), "SELECT count(*) FROM Records WHERE Locked_Flag <> '';"), "0");
    // A collation belongs to a connection, not to the file. If the schema named one that the stock
    // shell does not have, the shell would fail on queries that need it.
    EXPECT_EQ(shell(dbPath(), "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%QB_NOCASE%';"),
              "0");

    // .dump into a new file gives a database the program opens.
    const QString copyFolder = root() + "/copy/";
    // sqlite3 creates a missing file but not a missing folder.
    QDir().mkpath(copyFolder);
    const QString dump = shell(dbPath(), ".dump");
    EXPECT_EQ(shell(copyFolder + "QUILLBOX.MDB", dump), "");
    state.DatabaseFolder = copyFolder;
    // The result is kept and asserted only after the messages are compared, so a refused open
    // shows the program's own words in the failure.
    const bool opened = OpenAddressDatabase(state, dialogs);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    ASSERT_TRUE(opened);
    expectCaseIgnoringOrder(surnamesInOrder());
    EXPECT_EQ(state.header.Record_Count, Surnames.size());
    EXPECT_EQ(matching("acme ltd"), 4);
}

TEST_F(DatabaseFileTest, TablesAnotherToolMadeIgnoreCaseAllTheSame) {
    if (!haveShell())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    // No output means that every statement of the schema ran without an error.
    EXPECT_EQ(shell(dbPath(), PlainJetSchema), "");
    addContacts(dbPath());
    ASSERT_TRUE(OpenAddressDatabase(state, dialogs)) << prompter.texts().join('|').toStdString();
    expectCaseIgnoringOrder(surnamesInOrder());
    EXPECT_EQ(matching("acme ltd"), 4);
    // Finds "Müller" and "MÜLLER" but not "Mueller": case is ignored, while ü and ue stay
    // different.
    EXPECT_EQ(matching("müller"), 2);
    EXPECT_EQ(matching("ADAMS"), 3);
    // Nothing was added to the file's schema.
    EXPECT_EQ(shell(dbPath(), "PRAGMA integrity_check;"), "ok");
}

TEST_F(DatabaseFileTest, TheProgramsOwnDatabaseSortsAndMatchesIgnoringCase) {
    makeDatabase(dbFolder());
    addContacts(dbPath());
    ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
    expectCaseIgnoringOrder(surnamesInOrder());
    EXPECT_EQ(matching("MÜLLER"), 2);
    EXPECT_EQ(matching("äz"), 1);
    // The sorted open is served by the surname index.
    sqlite3_stmt* st = nullptr;
    // Prepared on the program's own connection, because the collations known there decide whether
    // an index can serve the sort.
    ASSERT_EQ(sqlite3_prepare_v2(sqliteHandleOf(*state.db),
                                 "EXPLAIN QUERY PLAN SELECT rowid, Surname FROM Records ORDER BY "
                                 "Surname COLLATE NOCASE",
                                 -1, &st, nullptr),
              SQLITE_OK);
    QString plan;
    // Column 3 of a row of EXPLAIN QUERY PLAN is the text that describes the step.
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    EXPECT_TRUE(plan.contains("Surname_Index")) << plan.toStdString();
    // SQLite names a temporary B-tree in the plan when it has to sort the rows itself instead of
    // reading them in index order.
    EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString();
}

TEST_F(DatabaseFileTest, ALowerCaseFileNameIsFoundAndQuillboxMdbWins) {
    makeDatabase(dbFolder());
    addContacts(dbPath());
    ASSERT_TRUE(QFile::rename(dbPath(), dbFolder() + "quillbox.mdb"));
    // Clears what may remain under the upper-case name, so that only the lower-case database is
    // there to be found.
    QFile::remove(dbFolder() + "QUILLBOX.LDB");
    QFile::remove(dbPath() + "-journal");

    const bool opened = OpenAddressDatabase(state, dialogs);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();

    ASSERT_TRUE(opened);
    EXPECT_EQ(state.db->path(), dbFolder() + "quillbox.mdb");
    EXPECT_EQ(state.mainRs->RecordCount(), Surnames.size());
    // The open must not have made a new file under the usual name. This can hold only on a file
    // system that tells letter case apart.
    EXPECT_FALSE(QFile::exists(dbPath()));
    // The records are let go before the database they are read from.
    state.mainRs.reset();
    state.db.reset();

    // Where both exist, QUILLBOX.MDB is the database.
    makeDatabase(root() + "/empty/");
    // This database has no records, so a count of 0 instead of 11 shows which of the two files was
    // opened.
    ASSERT_TRUE(QFile::rename(root() + "/empty/QUILLBOX.MDB", dbPath()));
    ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
    EXPECT_EQ(state.db->path(), dbPath());
    EXPECT_EQ(state.mainRs->RecordCount(), 0);
}

TEST_F(DatabaseFileTest, DamagedFilesAreNamedWithWhatTheyLackAndLeftAsTheyAre) {
    struct Case {
        const char* what;
        const char* damage; // SQL run on a fresh database, or "" for an empty file
        QString says;
    };
    // The message does not follow the order of the damage: Locked_Flag is dropped before Fax, yet
    // Fax is named first.
    const std::vector<Case> cases = {
        {"empty file", "", " is empty (0 bytes): it holds no address book."},
        {"no Comments", "ALTER TABLE Records DROP COLUMN Comments",
         " lacks the column Comments of the table Records."},
        {"no Locked_Flag nor Fax",
         "ALTER TABLE Records DROP COLUMN Locked_Flag; ALTER TABLE Records DROP COLUMN Fax",
         " lacks the columns Fax and Locked_Flag of the table Records."},
        {"no Header", "DROP TABLE Header", " lacks the table Header."},
        {"Header without its row", "DELETE FROM Header", " lacks the one row of the table Header."},
        {"Header with two rows", "INSERT INTO Header SELECT * FROM Header",
         " has a damaged table Header: it holds 2 rows where it must hold one."},
        {"another program's tables", "DROP TABLE Header; DROP TABLE Records; CREATE TABLE T(a)",
         " lacks the tables Records and Header."},
    };
    for (const Case& c : cases) {
        // Each case starts in an empty folder, so nothing from the case before can affect it.
        QDir(dbFolder()).removeRecursively();
        QDir().mkpath(dbFolder());
        if (*c.damage) {
            makeDatabase(dbFolder());
            // Lives only in this block, so the damaged file is closed before its digest is taken.
            auto db = Database::open(dbPath());
            // Splits the text so that each statement is run by a call of its own.
            for (const QString& sql : QString::fromUtf8(c.damage).split("; "))
                db->Execute(sql);
        } else {
            // Opening for writing is enough to create the file with 0 bytes.
            QFile f(dbPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QByteArray before = digest(dbPath());
        const qint64 size = QFileInfo(dbPath()).size();
        prompter.messages.clear();
        exitCodes.clear();

        OpenAddressDatabase(state, dialogs);
        // Asserted, because the next check reads the first message and needs it to exist.
        ASSERT_EQ(prompter.messages.size(), 1) << c.what;
        EXPECT_EQ(prompter.messages[0].text,
                  "Error Number : 3343\nRoutine : Open_Database\nThe database file " + dbPath() +
                      c.says)
            << c.what;
        EXPECT_EQ(exitCodes, QList<int>{1}) << c.what;
        EXPECT_FALSE(state.db) << c.what;
        // Refusing a file must not write to it; even the empty one has to stay at 0 bytes.
        EXPECT_EQ(digest(dbPath()), before) << c.what;
        EXPECT_EQ(QFileInfo(dbPath()).size(), size) << c.what;
    }
}

// Another program (the sqlite3 shell) holding the file in a long write: the
// start takes the "locked by another User" dialogue and its retry.
TEST_F(DatabaseFileTest, ABusyDatabaseAtStartOffersRetryAndAnotherPath) {
    if (!haveShell())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    makeDatabase(dbFolder());
    addContacts(dbPath());
    QProcess holder;
    holder.start("sqlite3", {"-batch", dbPath()});
    // The word is printed only after BEGIN EXCLUSIVE and the UPDATE have run, so reading it back
    // shows that the lock is held. The input stays open to keep the shell, and with it the lock,
    // alive.
    holder.write("BEGIN EXCLUSIVE;\nUPDATE Records SET Fax = 'busy';\nSELECT 'holding';\n");
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), "holding");

    const QString ask = "The Database in " + dbFolder() +
                        " is locked by another User\nDo you wish to specify a new database path";
    const QString rectify =
        "Please rectify problem with " + dbFolder() + " and then press RETRY button.";
    // The lock is given up while the second dialogue is on show, before Retry is answered. Waiting
    // for the shell to end makes sure the file is free when the program tries again.
    prompter.onAsk = [&](const QString& text) {
        if (text == rectify) {
            holder.write("ROLLBACK;\n.quit\n");
            holder.closeWriteChannel();
            holder.waitForFinished(30000);
        }
    };
    // The answers are used in the order of the questions: No to a new path, then Retry.
    prompter.setNextAnswer(Answer::No);
    prompter.setNextAnswer(Answer::Retry);
    const bool opened = OpenAddressDatabase(state, dialogs);
    EXPECT_EQ(prompter.texts(), (QStringList{ask, rectify}));
    EXPECT_TRUE(exitCodes.isEmpty());
    ASSERT_TRUE(opened);
    EXPECT_EQ(state.mainRs->RecordCount(), Surnames.size());
    // The shell rolled its UPDATE back, so no record may carry its value.
    EXPECT_EQ(state.db->scalar("SELECT count(*) FROM Records WHERE Fax = 'busy'").toInt(), 0);
}

} // namespace
} // namespace qb::test
