/*
 * Checks that a database and the files beside it can be written by whoever may write in their
 * folder. The mode calculation is tested alone, then on databases made in folders of a chosen
 * mode, and last with peer processes running under separate Unix accounts. A peer reports its
 * progress in lines; the test waits for the expected line before it goes on, which keeps the steps
 * of the processes in order. Tests that change groups or accounts need root and skip without it.
 */
#include "EngineTestSupport.h"
#include "SharedFolder.h"
#include "engine/sqlite/SharedFileMode.h"
#include "support/TestEnv.h"

#include <QFileInfo>

using namespace qb;
using namespace qb::test;

namespace {

class SharedFileTest : public TestEnv {};

TEST(SharedFileModeTest, FilesTakeTheWriteBitsOfTheirFolder) {
    // Bits are added and never taken away: 0666 stays 0666 in a 0755 folder. Write permission
    // brings read permission with it, so 0640 in a 0733 folder becomes 0666. The sticky and setgid
    // bits of the folder do not pass to the file.
    const std::vector<std::tuple<mode_t, mode_t, mode_t>> cases = {
        // file as created, folder, file as shared
        {0644, 0755, 0644},  {0644, 01777, 0666}, {0644, 0777, 0666}, {0644, 02775, 0664},
        {0600, 02770, 0660}, {0600, 0700, 0600},  {0666, 0755, 0666}, {0640, 0733, 0666},
    };
    for (const auto& [file, folder, expected] : cases)
        EXPECT_EQ(sharedfile::sharedMode(file, folder), expected)
            << std::oct << file << " in " << folder;
}

TEST_F(SharedFileTest, EveryFileTheProgramMakesIsWritableForTheFoldersUsers) {
    ::chmod(QFile::encodeName(dbFolder()).constData(), 01777);
    auto db = createAddressDatabase(dbPath());
    db->Execute("INSERT INTO Records (Record_Number, Surname) VALUES (1, 'Smith')");
    EXPECT_EQ(modeOf(dbPath()), mode_t(0666));
    // The lock file needs the same mode as the database, since colleagues' programs share it too.
    EXPECT_EQ(modeOf(dbFolder() + "QUILLBOX.LDB"), mode_t(0666));
    // The rollback journal stays, emptied, with the database's mode.
    const QString journal = dbPath() + "-journal";
    ASSERT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    EXPECT_EQ(modeOf(journal), mode_t(0666));
    // In this mode SQLite cuts the journal to zero length instead of deleting it. In a sticky
    // folder a colleague could not delete a journal that someone else owns, but can empty one that
    // is writable.
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "truncate");
    // Nothing beside them but the temporary build is gone.
    QStringList names = QDir(dbFolder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{"QUILLBOX.LDB", "QUILLBOX.MDB", "QUILLBOX.MDB-journal"}));
}

TEST_F(SharedFileTest, AFolderOnlyItsOwnerWritesKeepsFilesPrivateToWrite) {
    ::chmod(QFile::encodeName(dbFolder()).constData(), 0755);
    createAddressDatabase(dbPath());
    // 0022 picks out the write bits of group and others; the read bits are left open here.
    EXPECT_EQ(modeOf(dbPath()) & 0022, mode_t(0));
}

TEST_F(SharedFileTest, AGroupFolderGivesItsGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a folder's group needs root";
    // A bare number is enough for chown, with no entry in the group database. uid_t(-1) below
    // leaves the owner as it is.
    const gid_t group = 4321;
    const QByteArray folder = QFile::encodeName(dbFolder());
    ASSERT_EQ(::chown(folder.constData(), uid_t(-1), group), 0);
    // The setgid bit makes new files take the folder's group instead of the group of the process;
    // the group write bit is what turns 0644 into 0664.
    ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
    createAddressDatabase(dbPath());
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(dbPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0664));
}

TEST_F(SharedFileTest, TheOwnersProgramSharesAFileAnEarlierBuildMade) {
    ::chmod(QFile::encodeName(dbFolder()).constData(), 01777);
    createAddressDatabase(dbPath());
    ::chmod(QFile::encodeName(dbPath()).constData(), 0644);
    // Opening alone must widen the mode from 0644 to 0666; no write follows.
    Database::open(dbPath());
    EXPECT_EQ(modeOf(dbPath()), mode_t(0666));
}

// Two colleagues under their own accounts on one database in a folder with the
// sticky bit: the second uses what the first made.
TEST(SharedAccountsTest, AColleagueOpensAndEditsADatabaseAnotherCreated) {
    TestAccount a(QStringLiteral("qbtest_a"));
    TestAccount b(QStringLiteral("qbtest_b"));
    // Without root the accounts are never looked up, so ok stays false and the test skips.
    if (!a.ok || !b.ok)
        GTEST_SKIP() << "needs root to make and use the accounts qbtest_a and qbtest_b";
    StickyFolder folder;
    ASSERT_TRUE(folder.ok());
    const QString path = folder.path() + "QUILLBOX.MDB";

    PeerAs creator(a, {"create-database", folder.path()});
    EXPECT_EQ(creator.line(), "created");
    EXPECT_EQ(creator.finish(), 0);
    // The file belongs to the first account, so the second can write it only through the mode
    // bits.
    EXPECT_EQ(ownerOf(path), a.uid);

    PeerAs adder(b, {"add-records", path, "1", "Colleague"});
    // Stops the test here if the peer did not get ready, before anything is sent to it.
    ASSERT_EQ(adder.line(), "ready");
    adder.send();
    EXPECT_EQ(adder.line(), "done");
    EXPECT_EQ(adder.finish(), 0);

    // Now the other way round: the first account edits the record the second one added.
    PeerAs editor(a, {"save-field", path, "1", "qbtest_a", "Fax", "555 0101"});
    EXPECT_EQ(editor.line(), "saved");
    EXPECT_EQ(editor.finish(), 0);

    auto db = Database::open(path);
    EXPECT_EQ(db->scalar("SELECT Fax FROM Records WHERE Surname = 'colleague-0'").toString(),
              "555 0101");
    // The count kept in Header must agree with the one record added from the other account.
    EXPECT_EQ(db->scalar("SELECT Record_Count FROM Header").toInt(), 1);
}

TEST(SharedAccountsTest, AFileAColleagueMayNotWriteNamesItsOwner) {
    TestAccount a(QStringLiteral("qbtest_a"));
    TestAccount b(QStringLiteral("qbtest_b"));
    if (!a.ok || !b.ok)
        GTEST_SKIP() << "needs root to make and use the accounts qbtest_a and qbtest_b";
    // As an earlier build left them: the database, or the journal kept
    // beside it, writable by its owner only.
    for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
        SCOPED_TRACE(suffix.toStdString());
        // A new folder for each round, so the file made read-only in the first cannot cause the
        // error in the second.
        StickyFolder folder;
        ASSERT_TRUE(folder.ok());
        const QString path = folder.path() + "QUILLBOX.MDB";
        PeerAs creator(a, {"create-database", folder.path()});
        ASSERT_EQ(creator.line(), "created");
        creator.finish();
        const QByteArray name = QFile::encodeName(path + suffix);
        // If no journal was left, an empty one is made. This process runs as root and would own
        // it, so it is handed to the first account, whose name the message must give.
        if (!QFile::exists(path + suffix)) {
            QFile(path + suffix).open(QIODevice::WriteOnly);
            ASSERT_EQ(::chown(name.constData(), a.uid, a.gid), 0);
        }
        ASSERT_EQ(::chmod(name.constData(), 0644), 0);

        PeerAs other(b, {"engine-session", path});
        // Just one of the two files was narrowed to 0644, and the message must name that one.
        const QString what = suffix.isEmpty() ? "database" : "journal";
        EXPECT_EQ(other.line(), "error 3027 The " + what + " file " + path + suffix +
                                    " belongs to qbtest_a and is read-only for qbtest_b.");
    }
}

// A program killed in the middle of a write leaves a journal owned by its
// user in a sticky folder, which nobody else may delete; every other user's
// program must still roll it back and go on.
TEST(SharedAccountsTest, ColleaguesRollBackTheJournalOfAProgramThatDied) {
    TestAccount a(QStringLiteral("qbtest_a"));
    TestAccount b(QStringLiteral("qbtest_b"));
    TestAccount c(QStringLiteral("qbtest_c"));
    if (!a.ok || !b.ok || !c.ok)
        GTEST_SKIP() << "needs root to make and use the accounts qbtest_a, _b and _c";
    StickyFolder folder;
    ASSERT_TRUE(folder.ok());
    const QString path = folder.path() + "QUILLBOX.MDB";
    const QString journal = path + "-journal";
    {
        PeerAs creator(a, {"create-database", folder.path()});
        ASSERT_EQ(creator.line(), "created");
        creator.finish();
        PeerAs adder(a, {"add-records", path, "300", "Before"});
        ASSERT_EQ(adder.line(), "ready");
        adder.send();
        ASSERT_EQ(adder.line(), "done");
        adder.finish();
    }
    // An emptied journal stays in place under its first owner. Left there, it would be used again
    // and the owner check below would find the wrong account.
    QFile::remove(journal); // the next journal is B's

    {
        PeerAs dying(b, {"die-in-write", path});
        ASSERT_EQ(dying.line(), "written");
        // Killed after it reported its write, so it gets no chance to roll back or empty the
        // journal.
        dying.killHard();
    }
    ASSERT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(ownerOf(journal), b.uid);
    // An empty journal would leave nothing to roll back, and the rest of the test would prove
    // nothing.
    EXPECT_GT(QFileInfo(journal).size(), 0);

    // The first program to open the database after the crash has to undo the unfinished write from
    // a journal it does not own, before its own save. The third account then has to find the
    // database in order.
    PeerAs first(a, {"save-field", path, "1", "qbtest_a", "Fax", "A was here"});
    EXPECT_EQ(first.line(), "saved");
    EXPECT_EQ(first.finish(), 0);
    PeerAs second(c, {"save-field", path, "2", "qbtest_c", "Fax", "C was here"});
    EXPECT_EQ(second.line(), "saved");
    EXPECT_EQ(second.finish(), 0);

    auto db = Database::open(path);
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    // The wildcard is the Jet star, not the percent sign. With 300 records still there and no
    // comment starting with x, the unfinished write has left no trace.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records WHERE Comments LIKE 'x*'").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records").toInt(), 300);
    EXPECT_EQ(db->scalar("SELECT Fax FROM Records WHERE Record_Number = 1").toString(),
              "A was here");
    EXPECT_EQ(db->scalar("SELECT Fax FROM Records WHERE Record_Number = 2").toString(),
              "C was here");
}

} // namespace
