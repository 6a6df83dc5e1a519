#include "EngineTestSupport.h"
#include "SharedFolder.h"
#include "engine/sqlite/LockFile.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "engine/sqlite/TextCollation.h"
#include "support/TestEnv.h"

#include <QRegularExpression>
#include <sqlite3.h>

using namespace qb;
using namespace qb::test;

namespace {

int collationMentions(Database& db) {
    return db.scalar("SELECT count(*) FROM sqlite_master WHERE instr(sql, 'QB_NOCASE') > 0")
        .toInt();
}

class LegacyCollationTest : public TestEnv {};

TEST_F(LegacyCollationTest, AFileOfAnEarlierBuildIsRewrittenWithoutTheCollation) {
    makeEarlierBuildDatabase(dbPath());
    // What a rewrite killed half way left: its copy and the copy's journal.
    for (const char* leftover : {"QBCONV0A1B2C3D.MDB", "QBCONV0A1B2C3D.MDB-journal"}) {
        QFile f(dbFolder() + leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial copy");
    }
    // A file of the user's own that only looks alike stays.
    QFile own(dbFolder() + "QBCONV notes.txt");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    QMap<int, qint64> rowids;
    {
        sqlite3* raw = nullptr;
        sqlite3_open(QFile::encodeName(dbPath()).constData(), &raw);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT Record_Number, rowid FROM Records", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            rowids.insert(sqlite3_column_int(st, 0), sqlite3_column_int64(st, 1));
        sqlite3_finalize(st);
        sqlite3_close(raw);
    }

    auto db = Database::open(dbPath());
    EXPECT_EQ(collationMentions(*db), 0);
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    const QStringList order = surnames(*db);
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(QSet<QString>(order.begin(), order.begin() + 2), (QSet<QString>{"adams", "ADAMS"}));
    EXPECT_EQ(QSet<QString>(order.begin() + 2, order.end()), (QSet<QString>{"Müller", "MÜLLER"}));
    for (auto it = rowids.cbegin(); it != rowids.cend(); ++it)
        EXPECT_EQ(db->scalar("SELECT rowid FROM Records WHERE Record_Number = ?", {it.key()})
                      .toLongLong(),
                  it.value());
    EXPECT_TRUE(db->scalar("SELECT sql FROM sqlite_master WHERE name = 'Surname_Index'")
                    .toString()
                    .contains("COLLATE NOCASE"));
    EXPECT_EQ(db->scalar("SELECT Next_Record_Number FROM Header").toInt(), 5);
    // Nothing of this rewriting or of the one killed before is left.
    EXPECT_EQ(QDir(dbFolder()).entryList({"QBCONV*"}, QDir::Files),
              QStringList{"QBCONV notes.txt"});
}

TEST_F(LegacyCollationTest, AFileAnotherProgramHasOpenIsUsedAsItIs) {
    makeEarlierBuildDatabase(dbPath());
    // Another program's hold on the presence lock.
    const int other = lockfile::acquire(SqliteDatabase::lockFilePath(dbPath()), false);
    {
        auto db = Database::open(dbPath());
        EXPECT_GT(collationMentions(*db), 0);
        EXPECT_EQ(surnames(*db).size(), 4);
        auto rs = db->OpenRecordset(QStringLiteral("Records"));
        rs->FindFirst(QStringLiteral("Surname = ?"), {QStringLiteral("müller")});
        EXPECT_FALSE(rs->NoMatch());
        EXPECT_EQ(db->Execute("UPDATE Records SET Fax = '1' WHERE Surname = 'adams'"), 2);
    }
    lockfile::release(other);
    // Once nobody else has it open, the next open rewrites it.
    auto db = Database::open(dbPath());
    EXPECT_EQ(collationMentions(*db), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records WHERE Fax = '1'").toInt(), 2);
}

// A colleague's program is the first to open, alone, a file of an earlier
// build another user made, in a group folder and in one open to all with the
// sticky bit (where nobody may rename over another user's file): the file is
// rewritten, and stays its owner's.
TEST(LegacyCollationAccountsTest, AColleagueConvertsAFileAnotherUserMade) {
    TestAccount a(QStringLiteral("qbtest_a"));
    TestAccount b(QStringLiteral("qbtest_b"));
    if (!a.ok || !b.ok)
        GTEST_SKIP() << "needs root to make and use the accounts qbtest_a and qbtest_b";
    const gid_t office = 4321;
    for (const mode_t mode : {mode_t(02775), mode_t(01777)}) {
        SCOPED_TRACE(mode);
        const bool group = mode & S_ISGID;
        StickyFolder folder;
        ASSERT_TRUE(folder.ok());
        const QByteArray folderName = QFile::encodeName(folder.path());
        if (group) {
            ASSERT_EQ(::chown(folderName.constData(), uid_t(-1), office), 0);
        }
        ASSERT_EQ(::chmod(folderName.constData(), mode), 0);
        const QString path = folder.path() + "QUILLBOX.MDB";
        makeEarlierBuildDatabase(path);
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chown(name.constData(), a.uid, group ? office : a.gid), 0);
        ASSERT_EQ(::chmod(name.constData(), group ? 0664 : 0666), 0);

        PeerProcess other(QStringLiteral(QUILLBOX_PEER_PATH), {"engine-session", path}, int(b.uid),
                          int(group ? office : b.gid));
        ASSERT_EQ(other.line(), "ready");
        other.send("count");
        EXPECT_EQ(other.line(), "4");
        other.send("quit");
        other.finish();

        if (!group) {
            EXPECT_EQ(ownerOf(path), a.uid);
        }
        // As the stock sqlite3 shell sees it: no collation of the program.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, "SELECT Surname FROM Records ORDER BY Surname", nullptr,
                               nullptr, &error),
                  SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(raw);
        EXPECT_EQ(QDir(folder.path()).entryList({"QBCONV*"}, QDir::Files), QStringList());
    }
}

} // namespace
