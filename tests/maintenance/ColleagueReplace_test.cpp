/*
 * Runs a peer program as separate processes under two accounts and checks what a restructure,
 * restore or backup by one of them does to files belonging to the other. SetUp prepares the folder
 * with the mode under test and has the owner create a database with three records, Owner-0 to
 * Owner-2. The tests then start peers through as(), follow them by the lines they print, and read
 * the resulting files themselves. They compare content, file owner and messages, and look for
 * working copies left in the folder.
 */
#include "data/DatabaseFiles.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "support/OtherAccounts.h"
#include "support/PeerProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <sys/stat.h>

namespace qb::test {
namespace {

// The group of the office's group folder; the peers run with it.
constexpr gid_t OfficeGroup = 4321;

const QString BackupDone =
    QStringLiteral("message: A Backup of the Quillbox database was successfully made.");
const QString BackupExists = QStringLiteral(
    "message: A previous backup already exists. Do you wish to overwrite this backup?");

// A path that stat fails on gives uid_t(-1), which matches neither account, so a missing file
// fails the ownership checks.
uid_t ownerOf(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// The sorting gives a fixed order, so that callers can compare the whole list.
QStringList surnamesIn(const QString& path) {
    auto db = Database::open(path);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Records ORDER BY Surname"));
    QStringList names;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
        names << rs->text(QStringLiteral("Surname"));
    return names;
}

// Two colleagues under their own accounts share a database folder, either a
// group folder (2775) or one open to all with the sticky bit (1777): the
// owner creates the database, the colleague restructures, restores and backs
// it up. In the sticky folder nobody may rename over another user's file.
class ColleagueReplaceTest : public TestEnv, public ::testing::WithParamInterface<mode_t> {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        owner = otherAccount(QStringLiteral("qbpeer1"));
        colleague = otherAccount(QStringLiteral("qbcolleague"));
        // The skip returns from SetUp and keeps the test body from running, so the tests may
        // dereference owner and colleague without asking.
        if (!owner || !colleague)
            GTEST_SKIP() << "needs root to make and use the accounts qbpeer1 and qbcolleague";
        ::chmod(QFile::encodeName(root()).constData(), 0755);
        const QByteArray folder = QFile::encodeName(dbFolder());
        if (groupFolder()) {
            ASSERT_EQ(::chown(folder.constData(), uid_t(-1), OfficeGroup), 0);
        }
        // chmod sets the mode exactly, whatever the umask. It has to come before the first peer
        // starts, since the owner's account creates the database in this folder.
        ASSERT_EQ(::chmod(folder.constData(), GetParam()), 0);
        auto creator = as(*owner, {QStringLiteral("create-database"), dbFolder()});
        ASSERT_EQ(creator->line(), QStringLiteral("created"));
        creator->finish();
        addRecords(*owner, 3, QStringLiteral("Owner"));
    }

    // 02775 contains the set-group-ID bit 02000 and 01777 does not, so the mode alone tells the
    // two folders apart.
    bool groupFolder() const { return GetParam() & S_ISGID; }

    // The peer program with `args` under `account` (with the folder's group
    // in the group folder).
    std::unique_ptr<PeerProcess> as(const Account& account, const QStringList& args) {
        // In the group folder both accounts run with the same group, which is what gives them
        // write access through the folder's mode 2775. In the sticky folder each keeps its own
        // group and gets in through the rights for others.
        return std::make_unique<PeerProcess>(QStringLiteral(QUILLBOX_PEER_PATH), args, account.uid,
                                             groupFolder() ? int(OfficeGroup) : account.gid);
    }
    void addRecords(const Account& account, int count, const QString& name) {
        auto adder =
            as(account, {QStringLiteral("add-records"), dbPath(), QString::number(count), name});
        // The peer waits after "ready" until it is sent a line. "done" must be read before the
        // caller goes on, or it could look at the database before the records are in. A failed
        // ASSERT here leaves only this helper, not the calling test.
        ASSERT_EQ(adder->line(), QStringLiteral("ready"));
        adder->send();
        EXPECT_EQ(adder->line(), QStringLiteral("done"));
        adder->finish();
    }
    // What the peer prints from its start to its end.
    static QStringList allLines(PeerProcess& peer) {
        QStringList lines;
        // An empty line counts as the end of the output, so everything the peer prints before it
        // ends up in the list.
        for (QString line = peer.line(); !line.isEmpty(); line = peer.line())
            lines << line;
        peer.finish();
        return lines;
    }
    QStringList copiesLeft() const {
        // Working copies are hidden files or start with QBCOPY. Without QDir::Hidden the dot files
        // would not be listed, and QDir::Files keeps out the entries "." and "..".
        return QDir(dbFolder())
            .entryList({QStringLiteral(".*"), QStringLiteral("QBCOPY*")},
                       QDir::Files | QDir::Hidden);
    }

    std::optional<Account> owner;
    std::optional<Account> colleague;
};

TEST_P(ColleagueReplaceTest, AColleagueRestructuresTheOwnersDatabase) {
    auto peer = as(*colleague, {QStringLiteral("restructure"), dbPath(), QStringLiteral("Dept"),
                                QStringLiteral("12")});
    EXPECT_EQ(allLines(*peer),
              (QStringList{QStringLiteral("reserved"), QStringLiteral("replaced")}));
    EXPECT_EQ(quillboxDatabaseProblem(dbPath(), true), QString());
    auto db = Database::open(dbPath());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT XF1 FROM Header")).toString(),
              QStringLiteral("Dept"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT XFL1 FROM Header")).toInt(), 12);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Records")).toInt(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt(), 3);
    // Only the sticky folder forbids renaming over the owner's file, so only there must the file
    // keep its owner; in the group folder either outcome is accepted.
    if (!groupFolder()) {
        EXPECT_EQ(ownerOf(dbPath()), uid_t(owner->uid)) << "written into, never renamed over";
    }
    EXPECT_EQ(copiesLeft(), QStringList());
}

TEST_P(ColleagueReplaceTest, AColleagueRestoresOverTheOwnersDatabase) {
    const QString backup = root() + QStringLiteral("/QBBACKUP.MDB");
    // The backup is taken while the database holds three records. The two "Later" records added
    // next must be gone after the restore, which shows that the old content came back.
    ASSERT_TRUE(QFile::copy(dbPath(), backup));
    addRecords(*owner, 2, QStringLiteral("Later"));
    auto peer = as(*colleague, {QStringLiteral("restore"), dbPath(), backup});
    EXPECT_EQ(allLines(*peer),
              (QStringList{QStringLiteral("reserved"), QStringLiteral("restored")}));
    EXPECT_EQ(quillboxDatabaseProblem(dbPath(), true), QString());
    EXPECT_EQ(surnamesIn(dbPath()),
              (QStringList{QStringLiteral("Owner-0"), QStringLiteral("Owner-1"),
                           QStringLiteral("Owner-2")}));
    if (!groupFolder()) {
        EXPECT_EQ(ownerOf(dbPath()), uid_t(owner->uid));
    }
    EXPECT_EQ(copiesLeft(), QStringList());
    // The owner goes on working in the restored file.
    addRecords(*owner, 1, QStringLiteral("After"));
    // Three restored records and the new one make 4; the owner can still write to the file after
    // the colleague replaced its content.
    EXPECT_EQ(surnamesIn(dbPath()).size(), 4);
}

TEST_P(ColleagueReplaceTest, AColleagueBacksUpOverTheOwnersBackup) {
    const QString backup = dbFolder() + QStringLiteral("QBBACKUP.MDB");
    auto first = as(*owner, {QStringLiteral("backup"), dbPath(), dbFolder()});
    EXPECT_EQ(allLines(*first), (QStringList{BackupDone, QStringLiteral("done")}));
    ASSERT_EQ(ownerOf(backup), uid_t(owner->uid));
    addRecords(*colleague, 2, QStringLiteral("Colleague"));

    auto second = as(*colleague, {QStringLiteral("backup"), dbPath(), dbFolder()});
    // The question about the existing backup is followed by the success message, so the peer goes
    // on with the overwriting.
    EXPECT_EQ(allLines(*second), (QStringList{BackupExists, BackupDone, QStringLiteral("done")}));
    EXPECT_EQ(quillboxDatabaseProblem(backup, true), QString());
    // Three records of the owner and two of the colleague: the older backup held only 3, so 5
    // proves that it was replaced.
    EXPECT_EQ(surnamesIn(backup).size(), 5);
    EXPECT_EQ(copiesLeft(), QStringList());
}

// The cases of the sticky folder alone, where the colleague's backup is
// written into the owner's older one (in a group folder it is renamed over).
class StickyFolderColleagueTest : public ColleagueReplaceTest {};

// Where the colleague truly cannot replace the owner's backup, the message
// says why: the owner, and the folder's sticky bit.
TEST_P(StickyFolderColleagueTest, ABackupOnlyItsOwnerMayReplaceNamesOwnerAndStickyBit) {
    const QString backup = dbFolder() + QStringLiteral("QBBACKUP.MDB");
    // The doubled backslash stands for a backslash and an n in the peer's output, which keeps a
    // message of several lines on one printed line.
    const QString start =
        QStringLiteral("message: The database backup could not be completed.\\nThe file ") +
        backup + QStringLiteral(" belongs to qbpeer1 and ");
    // dbFolder() ends with a slash, which the message leaves out.
    const QString end = QStringLiteral(", and the folder ") + dbFolder().chopped(1) +
                        QStringLiteral(" has the sticky bit, so only qbpeer1 may replace it.");
    struct Case {
        const char* name;
        mode_t mode;
        QByteArray content; // empty: a backup the owner made
        QString why;
    };
    // Each case blocks the writing into the old backup in its own way: with 0644 the colleague may
    // only read it, while with 0666 it could be written but its content is no database. The sticky
    // bit rules out replacing the file in both.
    const std::vector<Case> cases = {
        {"read-only backup", 0644, QByteArray(), QStringLiteral("is read-only for qbcolleague")},
        {"not a database", 0666, QByteArray("notes, not a backup"),
         QStringLiteral("is not a database")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(backup);
        if (c.content.isEmpty()) {
            auto first = as(*owner, {QStringLiteral("backup"), dbPath(), dbFolder()});
            ASSERT_EQ(allLines(*first), (QStringList{BackupDone, QStringLiteral("done")}));
        } else {
            QFile f(backup);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
            f.close();
            // The test process created this file, so it has to be handed to the owner for the
            // message to name qbpeer1.
            ASSERT_EQ(::chown(QFile::encodeName(backup).constData(), owner->uid, owner->gid), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), c.mode), 0);
        QFile before(backup);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // Kept to show that the failed attempt leaves the old backup unchanged byte for byte.
        const QByteArray bytes = before.readAll();

        auto second = as(*colleague, {QStringLiteral("backup"), dbPath(), dbFolder()});
        EXPECT_EQ(allLines(*second),
                  (QStringList{BackupExists, start + c.why + end, QStringLiteral("done")}));
        QFile after(backup);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
        EXPECT_EQ(copiesLeft(), QStringList());
    }
}

// A restructure of the colleague's that was killed left its copy, which the
// sticky bit keeps the owner from removing: the owner's restructure empties
// it and builds in it.
TEST_P(StickyFolderColleagueTest, ACopyAColleaguesKilledRunLeftIsBuiltIn) {
    const QString copy = dbFolder() + QStringLiteral("QBCOPY.MDB");
    // The journal and the lock file are left behind too, so the owner's run meets all three under
    // the colleague's account. Mode 0666 lets the owner write into them although it may not remove
    // them.
    for (const QString& file :
         {copy, copy + QStringLiteral("-journal"), SqliteDatabase::lockFilePath(copy)}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left over by a killed run");
        f.close();
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chown(name.constData(), colleague->uid, colleague->gid), 0);
        ASSERT_EQ(::chmod(name.constData(), 0666), 0);
    }
    auto peer = as(*owner, {QStringLiteral("restructure"), dbPath(), QStringLiteral("Dept"),
                            QStringLiteral("12")});
    EXPECT_EQ(allLines(*peer),
              (QStringList{QStringLiteral("reserved"), QStringLiteral("replaced")}));
    auto db = Database::open(dbPath());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT XF1 FROM Header")).toString(),
              QStringLiteral("Dept"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Records")).toInt(), 3);
    // What stays of the colleague's copy holds nothing.
    EXPECT_EQ(QFileInfo(copy).size(), 0);
    // QFileInfo gives size 0 for a missing file as well, so these checks hold whether the files
    // were emptied or are gone.
    EXPECT_EQ(QFileInfo(copy + QStringLiteral("-journal")).size(), 0);
}

// A backup another program is writing (past the wait) is busy, whoever owns
// it: the message says so, not that the file is somebody else's.
TEST_P(StickyFolderColleagueTest, ABackupInUseByAnotherProgramSaysSo) {
    const QString backup = dbFolder() + QStringLiteral("QBBACKUP.MDB");
    auto first = as(*owner, {QStringLiteral("backup"), dbPath(), dbFolder()});
    ASSERT_EQ(allLines(*first), (QStringList{BackupDone, QStringLiteral("done")}));
    auto writer = as(*owner, {QStringLiteral("engine-session"), backup});
    ASSERT_EQ(writer->line(), QStringLiteral("ready"));
    writer->send(QStringLiteral("begin"));
    ASSERT_EQ(writer->line(), QStringLiteral("ok"));
    // The open transaction with an update in it keeps the backup locked until the rollback below.
    // The answer is awaited before the colleague starts, so that the lock is surely held by then.
    writer->send(QStringLiteral("exec\tUPDATE Records SET Fax = '1'"));
    ASSERT_FALSE(writer->line().startsWith(QStringLiteral("error")));

    auto second = as(*colleague, {QStringLiteral("backup"), dbPath(), dbFolder()});
    const QStringList lines = allLines(*second);
    // Stops the test here if lines are missing, since the checks below index into the list.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], BackupExists);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(
        "message: The database backup could not be completed.\\nThe data is locked by another "
        "user")))
        << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(QStringLiteral("sticky"))) << lines[1].toStdString();
    writer->send(QStringLiteral("rollback"));
    writer->send(QStringLiteral("quit"));
    writer->finish();
    // The refused backup and the writer's rollback both leave the old backup with its 3 records.
    EXPECT_EQ(surnamesIn(backup).size(), 3);
    EXPECT_EQ(copiesLeft(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Folders, ColleagueReplaceTest, ::testing::Values(02775, 01777),
                         [](const ::testing::TestParamInfo<mode_t>& folder) {
                             return std::string(folder.param & S_ISGID ? "GroupFolder"
                                                                       : "StickyFolder");
                         });

// A suite runs only the tests registered under its own name, so the tests of the base class are
// not repeated here.
INSTANTIATE_TEST_SUITE_P(Folders, StickyFolderColleagueTest, ::testing::Values(01777),
                         [](const ::testing::TestParamInfo<mode_t>&) {
                             return std::string("StickyFolder");
                         });

} // namespace
} // namespace qb::test
