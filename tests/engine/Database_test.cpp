/*
 * Opens, creates, locks and writes database files on disk, and checks that each refused operation
 * ends in its own error number. Failing calls run inside engineErrorOf, which hands back that
 * number, with 0 standing for success. Where two programs must meet, a PeerSession drives a second
 * process: each call waits for the peer's reply line, so the peer's lock is known to be held
 * before this side tries its own work. The tests that need a read-only folder or a tiny disk skip
 * themselves where the system won't provide one.
 */
#include "EngineTestSupport.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <thread>

using namespace qb;
using namespace qb::test;

namespace {

class DatabaseTest : public TestEnv {};

TEST_F(DatabaseTest, OpenAndCreateFailuresCarryTheirNumbers) {
    // A database that exists, a file that is no database, and a file standing
    // where a folder should be.
    createAddressDatabase(dbPath());
    const QString garbage = dbFolder() + QStringLiteral("NOTADB.MDB");
    {
        // The block closes the file before it is copied below. QFile buffers what is written, so a
        // copy taken while it is still open could miss the bytes.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString plainFile = dbFolder() + QStringLiteral("PLAIN");
    QFile(garbage).copy(plainFile);

    struct Case {
        const char* what;
        std::function<void()> run;
        int number;
    };
    // A missing name in an existing folder gives FileNotFound, while a parent that is missing or
    // is no folder gives PathNotValid, for opening and creating alike.
    const std::vector<Case> cases = {
        {"missing file", [&] { Database::open(dbFolder() + "NONE.MDB"); }, err::FileNotFound},
        {"missing folder", [&] { Database::open(root() + "/gone/QUILLBOX.MDB"); },
         err::PathNotValid},
        {"folder is a file", [&] { Database::open(plainFile + "/QUILLBOX.MDB"); },
         err::PathNotValid},
        {"create in missing folder", [&] { Database::create(root() + "/gone/QUILLBOX.MDB"); },
         err::PathNotValid},
        {"create over existing file", [&] { Database::create(dbPath()); }, err::FileExists},
        {"not a database", [&] { Database::open(garbage); }, err::UnrecognizedFormat},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a text left by an earlier case can't pass for this
        // one's.
        QString description;
        EXPECT_EQ(engineErrorOf(c.run, &description), c.number) << c.what;
        EXPECT_FALSE(description.isEmpty()) << c.what;
    }
    // The refused create left the existing database as it was.
    auto db = Database::open(dbPath());
    EXPECT_EQ(db->tableNames(),
              (QStringList{"Records", "Header", "Records_Trash", "Records_Changes"}));
}

TEST_F(DatabaseTest, LockFileLiesBesideTheDatabase) {
    // The lock file's extension follows the case of the one it replaces: .MDB gives .LDB and .mdb
    // gives .ldb. A name without an extension gets .LDB appended.
    EXPECT_EQ(SqliteDatabase::lockFilePath("/a/b/QUILLBOX.MDB"), "/a/b/QUILLBOX.LDB");
    EXPECT_EQ(SqliteDatabase::lockFilePath("/a/b/qbcopy.mdb"), "/a/b/qbcopy.ldb");
    EXPECT_EQ(SqliteDatabase::lockFilePath("/a/b/NAME"), "/a/b/NAME.LDB");
    auto db = createAddressDatabase(dbPath());
    EXPECT_TRUE(QFileInfo::exists(dbFolder() + "QUILLBOX.LDB"));
    // Several shared opens, in this program too, live side by side.
    auto second = Database::open(dbPath());
    // The first connection is still open here, so the single Header row is read by one shared
    // holder beside another.
    EXPECT_EQ(second->scalar("SELECT count(*) FROM Header").toInt(), 1);
}

TEST_F(DatabaseTest, ExclusiveOpenWaitsForEveryOtherProgramToClose) {
    // The returned pointer is dropped at once, which closes the database. Kept in a variable, it
    // would be a shared hold of this program and would block the exclusive opens below.
    createAddressDatabase(dbPath());
    {
        PeerSession peer(dbPath());
        ASSERT_TRUE(peer.ready()) << peer.firstLine().toStdString();
        EXPECT_EQ(engineErrorOf([&] { Database::open(dbPath(), Database::Mode::Exclusive); }),
                  err::FileInUse);
        peer.quit();
        // The database opened here lives only to the end of the statement, so the next peer can
        // take the file exclusively.
        EXPECT_NO_THROW(Database::open(dbPath(), Database::Mode::Exclusive));
    }
    {
        // Held exclusively elsewhere: shared opens are refused, here and there.
        PeerSession peer(dbPath(), "exclusive");
        ASSERT_TRUE(peer.ready()) << peer.firstLine().toStdString();
        EXPECT_EQ(engineErrorOf([&] { Database::open(dbPath()); }), err::FileInUse);
        peer.quit();
    }
    auto exclusive = Database::open(dbPath(), Database::Mode::Exclusive);
    // A refused peer still starts and answers. Its first line is then the error instead of
    // "ready".
    PeerSession refused(dbPath());
    EXPECT_TRUE(refused.firstLine().startsWith("error 3045")) << refused.firstLine().toStdString();
    // Within one program the same rule holds.
    EXPECT_EQ(engineErrorOf([&] { Database::open(dbPath()); }), err::FileInUse);
    // The exclusive hold has to go before the last open, since it shuts out this program's own
    // shared opens as well.
    exclusive.reset();
    EXPECT_NO_THROW(Database::open(dbPath()));
}

TEST_F(DatabaseTest, AnotherProgramsWriteTransactionGives3260AfterTheTimeout) {
    auto db = createAddressDatabase(dbPath());
    PeerSession peer(dbPath());
    ASSERT_TRUE(peer.ready());
    ASSERT_EQ(peer.call({"begin"}), "ok");
    // The added row stays uncommitted until the commit further down. The counts on either side of
    // that commit, 0 and then 1, depend on it.
    ASSERT_EQ(peer.call({"add", "1", "Peer"}), "ok");
    // Shortens the wait, so each refusal below comes after about 200 milliseconds.
    db->setBusyTimeout(200);
    EXPECT_EQ(engineErrorOf([&] { db->BeginTrans(); }), err::RecordLocked);
    // A BeginTrans that failed must not count as a level of nesting, or a later CommitTrans would
    // be paired with a transaction that never began.
    EXPECT_FALSE(db->inTransaction());
    // A lone statement outside a transaction needs the same write lock and gives up with the same
    // number.
    EXPECT_EQ(engineErrorOf([&] { db->Execute("UPDATE Header SET Record_Count = 5"); }),
              err::RecordLocked);
    // Opening and reading go on meanwhile and see only saved rows.
    EXPECT_EQ(Database::open(dbPath())->scalar("SELECT count(*) FROM Header").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records").toInt(), 0);
    ASSERT_EQ(peer.call({"commit"}), "ok");
    db->BeginTrans();
    db->Execute("UPDATE Header SET Record_Count = 1");
    db->CommitTrans();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records").toInt(), 1);
}

TEST_F(DatabaseTest, AConnectionWaitingForALockIsSeenWaitingUntilItsTurnOrTimeout) {
    auto db = createAddressDatabase(dbPath());
    auto watcher = Database::open(dbPath());
    EXPECT_FALSE(watcher->othersWaiting());
    PeerSession peer(dbPath());
    ASSERT_TRUE(peer.ready());
    ASSERT_EQ(peer.call({"begin"}), "ok");
    ASSERT_EQ(peer.call({"add", "1", "Peer"}), "ok");
    EXPECT_FALSE(watcher->othersWaiting()); // holding the lock is not waiting for it

    // A write here waits for the peer's transaction.
    int writeError = -1;
    // While this thread runs, db belongs to it alone and the main thread uses only watcher and
    // peer. writeError is read after join for the same reason.
    std::thread writer([&] {
        writeError = engineErrorOf([&] {
            db->BeginTrans();
            db->Execute("UPDATE Header SET Record_Count = 1");
            db->CommitTrans();
        });
    });
    bool seen = false;
    QElapsedTimer waited;
    waited.start();
    // The peer may commit only once the writer has been seen waiting; committing sooner could let
    // the write through without a wait. The three-second limit keeps a failure from hanging the
    // run.
    while (!seen && waited.elapsed() < 3000) {
        seen = watcher->othersWaiting();
        if (!seen)
            QThread::msleep(1);
    }
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread that has not been
    // joined, which ends the whole program.
    EXPECT_TRUE(seen);
    EXPECT_EQ(peer.call({"commit"}), "ok");
    writer.join();
    EXPECT_EQ(writeError, 0);
    EXPECT_FALSE(watcher->othersWaiting());

    // A wait that gives up is not left marked either.
    ASSERT_EQ(peer.call({"begin"}), "ok");
    ASSERT_EQ(peer.call({"add", "2", "Peer"}), "ok");
    db->setBusyTimeout(100);
    EXPECT_EQ(engineErrorOf([&] { db->BeginTrans(); }), err::RecordLocked);
    EXPECT_FALSE(watcher->othersWaiting());
    EXPECT_EQ(peer.call({"commit"}), "ok");
}

TEST_F(DatabaseTest, UnwritableFolderGives3051) {
    // Made in an ordinary folder and closed, then copied, because nothing can be written to the
    // target once it is read-only.
    createAddressDatabase(dbPath());
    const QString folder = root() + "/readonly/";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(dbPath(), folder + "QUILLBOX.MDB"));
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a read-only folder here (no bind mount, no permissions)";
    QString description;
    EXPECT_EQ(engineErrorOf([&] { Database::open(folder + "QUILLBOX.MDB"); }, &description),
              err::CannotOpen);
    EXPECT_FALSE(description.isEmpty());
    EXPECT_EQ(engineErrorOf([&] { Database::create(folder + "NEW.MDB"); }), err::CannotOpen);
}

TEST_F(DatabaseTest, FullDiskGives3026) {
    const QString folder = root() + "/small";
    // Declared before db, so it is destroyed after it and the database is closed before the disk
    // is unmounted.
    SmallDisk disk(folder, "192k");
    if (!disk.ok())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
    auto db = createAddressDatabase(folder + "/QUILLBOX.MDB");
    // 192k is 196608 bytes, room for at most 65 comments of 3000 characters, so the disk is full
    // long before the limit of 500 rows.
    const QString comment(3000, QLatin1Char('c'));
    int number = 0;
    int n = 1;
    for (; n < 500 && number == 0; ++n)
        number = engineErrorOf([&] {
            db->Execute("INSERT INTO Records (Record_Number, Comments) VALUES (?, ?)",
                        {n, comment});
        });
    EXPECT_EQ(number, err::DiskFull) << "after " << n << " rows";
}

TEST_F(DatabaseTest, TransactionsCommitRollBackAndNest) {
    auto db = createAddressDatabase(dbPath());
    const QString insert = "INSERT INTO Records (Record_Number, Surname) VALUES (?, ?)";
    db->BeginTrans();
    db->Execute(insert, {1, "Kept"});
    // The inner level is undone on its own: row 2 goes, while row 1 and the outer transaction
    // stay. The next inner level commits row 3, which is saved only when the outer one commits as
    // well.
    db->BeginTrans();
    db->Execute(insert, {2, "Dropped"});
    db->Rollback();
    EXPECT_TRUE(db->inTransaction());
    db->BeginTrans();
    db->Execute(insert, {3, "Nested"});
    db->CommitTrans();
    db->CommitTrans();
    EXPECT_FALSE(db->inTransaction());
    // The inner SELECT sorts the rows first, so that the joined text has a fixed order to compare.
    EXPECT_EQ(db->scalar("SELECT group_concat(Surname) FROM (SELECT Surname FROM Records ORDER "
                         "BY Record_Number)")
                  .toString(),
              "Kept,Nested");

    db->BeginTrans();
    db->Execute(insert, {4, "Gone"});
    db->Rollback();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records").toInt(), 2);
    // With no transaction open, CommitTrans is an error but Rollback does nothing, so cleanup code
    // may call it without asking first.
    EXPECT_EQ(engineErrorOf([&] { db->CommitTrans(); }), err::NoTransaction);
    EXPECT_NO_THROW(db->Rollback());
}

TEST_F(DatabaseTest, StatementsBindValuesAndReportErrors) {
    auto db = createAddressDatabase(dbPath());
    EXPECT_EQ(
        db->Execute("INSERT INTO Records (Record_Number, Surname) VALUES (?, ?)", {7, "O'Neil"}),
        1);
    // Text compares without regard to case, for bound values and for literals in double quotes.
    EXPECT_EQ(db->scalar("SELECT Record_Number FROM Records WHERE Surname = ?", {"o'neil"}), 7);
    EXPECT_EQ(db->scalar("SELECT Record_Number FROM Records WHERE Surname = \"O'NEIL\""), 7);
    EXPECT_TRUE(db->scalar("SELECT Surname FROM Records WHERE Record_Number = 99").isNull());
    // The insert left Locked_Flag out, so it is null and this update finds one row. The flag is
    // then "alice", and the next update, which looks for an empty text, finds none.
    EXPECT_EQ(
        db->Execute("UPDATE Records SET Locked_Flag = ? WHERE Locked_Flag IS NULL", {"alice"}), 1);
    EXPECT_EQ(db->Execute("UPDATE Records SET Locked_Flag = ? WHERE Locked_Flag = ''", {"bob"}), 0);

    struct Case {
        const char* sql;
        QVariantList params;
        int number;
    };
    // Number 7 was inserted above, so the first case clashes with it. The second has one
    // placeholder and no value, and the last is refused because it holds two statements.
    const std::vector<Case> cases = {
        {"INSERT INTO Records (Record_Number) VALUES (?)", {7}, err::DuplicateKey},
        {"INSERT INTO Records (Record_Number) VALUES (?)", {}, err::ParameterCount},
        {"SELEKT * FROM Records", {}, err::SyntaxError},
        {"SELECT * FROM Nowhere", {}, err::TableNotFound},
        {"CREATE TABLE Header(X LONG)", {}, err::TableExists},
        {"SELECT 1; SELECT 2", {}, err::SyntaxError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineErrorOf([&] { db->Execute(c.sql, c.params); }), c.number) << c.sql;

    EXPECT_EQ(db->fieldNames("Header").mid(0, 3),
              (QStringList{"Record_Count", "Next_Record_Number", "XF1"}));
    // An unknown table gives an empty list here, not the TableNotFound that selecting from it
    // gives.
    EXPECT_TRUE(db->fieldNames("Nowhere").isEmpty());
}

} // namespace
