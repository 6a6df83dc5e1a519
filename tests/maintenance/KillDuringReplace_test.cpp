#include "core/AppState.h"
#include "data/CreateAddressDatabase.h"
#include "data/DatabaseFiles.h"
#include "engine/Database.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "support/OtherAccounts.h"
#include "support/PeerProcess.h"
#include "support/ScriptedDialogHost.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <memory>
#include <sys/stat.h>

namespace qb::test {
namespace {

// Who runs the program that is killed, and where.
enum class Runner {
    Owner,     // the database's owner, in a folder of its own
    Colleague, // another account, in a folder open to all with the sticky bit
               // (1777), where it may not rename over the owner's file
};

// A program restructuring or restoring the database is killed (SIGKILL) at
// random moments: every time, QUILLBOX.MDB must be a whole database that opens
// and holds one of the states it may be in, never a mix or a torn file.
class KillDuringReplaceTest : public TestEnv, public ::testing::WithParamInterface<Runner> {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        if (GetParam() == Runner::Colleague) {
            owner = otherAccount(QStringLiteral("qbpeer1"));
            colleague = otherAccount(QStringLiteral("qbcolleague"));
            if (!owner || !colleague)
                GTEST_SKIP() << "needs root to make and use the accounts qbpeer1 and qbcolleague";
            ::chmod(QFile::encodeName(root()).constData(), 0755);
        }
    }

    // In the colleague's run: the database's files become the owner's, as the
    // owner's program made them, in a folder with the sticky bit.
    void handToOwner() {
        if (!owner)
            return;
        ASSERT_EQ(::chmod(QFile::encodeName(dbFolder()).constData(), 01777), 0);
        for (const QString& file : {dbPath(), dbPath() + QStringLiteral("-journal"),
                                    SqliteDatabase::lockFilePath(dbPath())}) {
            const QByteArray name = QFile::encodeName(file);
            if (!QFile::exists(file))
                continue;
            ASSERT_EQ(::chown(name.constData(), owner->uid, owner->gid), 0);
            ASSERT_EQ(::chmod(name.constData(), 0666), 0);
        }
    }

    // A Quillbox database at `folder`/QUILLBOX.MDB with `count` records whose
    // surnames start with `prefix`.
    void makeDatabase(const QString& folder, int count, const QString& prefix) {
        QDir().mkpath(folder);
        AppState state(prompter);
        ScriptedDialogHost dialogs;
        state.DatabaseFolder = folder;
        dialogs.createDialog = [](AppState& s, ExtraFieldsMode) {
            s.extraFields = {};
            s.extraFields[0] = {QStringLiteral("First"), QStringLiteral("20")};
        };
        ASSERT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);
        auto db = Database::open(folder + QStringLiteral("QUILLBOX.MDB"));
        db->BeginTrans();
        for (int i = 1; i <= count; ++i)
            db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, Comments, "
                                       "Extra_Field_1) VALUES (?, ?, ?, ?)"),
                        {i, prefix + QString::number(i), QString(120, QLatin1Char('c')),
                         QStringLiteral("extra value %1").arg(i)});
        db->Execute(QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
                    {count, count + 1});
        db->CommitTrans();
    }

    // Runs the peer with `args` and kills it `delayMs` after it has reserved
    // the database (or lets it finish when delayMs < 0). Returns the time the
    // run took after the reservation.
    qint64 runPeer(const QStringList& args, int delayMs) {
        auto peer = std::make_unique<PeerProcess>(QStringLiteral(QUILLBOX_PEER_PATH), args,
                                                  colleague ? colleague->uid : -1,
                                                  colleague ? colleague->gid : -1);
        EXPECT_EQ(peer->line(), QStringLiteral("reserved"));
        QElapsedTimer clock;
        clock.start();
        if (delayMs >= 0) {
            QThread::msleep(delayMs);
            peer.reset(); // SIGKILL, then waits for the end
        } else {
            const QStringList out = peer->untilOutcome();
            EXPECT_TRUE(out.last() == QLatin1String("replaced") ||
                        out.last() == QLatin1String("restored"))
                << out.join('|').toStdString();
            peer->finish();
        }
        return clock.elapsed();
    }

    // The database must open, pass its check, and hold one of `counts` records.
    // (Opening it first rolls back a write into it that was cut off, as the
    // next program to open it does.)
    void expectWhole(const QList<int>& counts, int round) {
        SCOPED_TRACE(round);
        if (hasUnfinishedJournal(dbPath()))
            ++rolledBack;
        std::unique_ptr<Database> db;
        ASSERT_NO_THROW(db = Database::open(dbPath()));
        ASSERT_EQ(quillboxDatabaseProblem(dbPath(), true), QString());
        const int rows = db->scalar(QStringLiteral("SELECT count(*) FROM Records")).toInt();
        EXPECT_TRUE(counts.contains(rows)) << rows;
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt(), rows);
        if (owner) {
            EXPECT_EQ(fileOwner(), uid_t(owner->uid)) << "written into, never renamed over";
        }
    }
    // A moment to kill the run at, `window` ms being a whole run: any in the
    // owner's run; in the colleague's, one in its later half, where the copy
    // is written into the database rather than renamed over it.
    int killDelay(qint64 window) const {
        const auto span = quint32(owner ? window / 2 : window);
        return int(window - span + QRandomGenerator::global()->bounded(span));
    }
    uid_t fileOwner() const {
        struct stat st = {};
        return ::stat(QFile::encodeName(dbPath()).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
    }

    std::optional<Account> owner;
    std::optional<Account> colleague;
    int rolledBack = 0; // rounds that ended in the middle of a write into the database
};

TEST_P(KillDuringReplaceTest, RestructureKilledTenTimes) {
    makeDatabase(dbFolder(), 4000, QStringLiteral("Name"));
    handToOwner();
    const QStringList wide = {QStringLiteral("restructure"), dbPath(),
                              QStringLiteral("First"),       QStringLiteral("20"),
                              QStringLiteral("Second"),      QStringLiteral("15")};
    const QStringList narrow = {QStringLiteral("restructure"), dbPath(), QStringLiteral("First"),
                                QStringLiteral("8")};
    // One whole run shows how long the work lasts on this machine.
    const qint64 window = std::max<qint64>(20, runPeer(wide, -1) * 6 / 5);
    expectWhole({4000}, -1);
    int interrupted = 0; // rounds that ended in the middle of the copy
    for (int round = 0; round < 10; ++round) {
        runPeer(round % 2 ? wide : narrow, killDelay(window));
        expectWhole({4000}, round);
        if (QFile::exists(dbFolder() + QStringLiteral("QBCOPY.MDB")))
            ++interrupted;
        auto db = Database::open(dbPath());
        const int length = db->scalar(QStringLiteral("SELECT XFL1 FROM Header")).toInt();
        EXPECT_TRUE(length == 20 || length == 8) << length;
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Surname FROM Records WHERE Record_Number = "
                                            "4000"))
                      .toString(),
                  QStringLiteral("Name4000"));
    }
    RecordProperty("interrupted_mid_copy", interrupted);
    RecordProperty("interrupted_writing_into_the_database", rolledBack);
    // A run after all that still goes through and clears what was left.
    runPeer(narrow, -1);
    expectWhole({4000}, 10);
    EXPECT_FALSE(QFile::exists(dbFolder() + QStringLiteral("QBCOPY.MDB")));
}

TEST_P(KillDuringReplaceTest, RestoreKilledTenTimes) {
    makeDatabase(dbFolder(), 10, QStringLiteral("Current"));
    handToOwner();
    const QString a = root() + QStringLiteral("/a/");
    const QString b = root() + QStringLiteral("/b/");
    makeDatabase(a, 6000, QStringLiteral("A"));
    makeDatabase(b, 3000, QStringLiteral("B"));
    auto restoreFrom = [&](const QString& folder) {
        return QStringList{QStringLiteral("restore"), dbPath(),
                           folder + QStringLiteral("QUILLBOX.MDB")};
    };
    const qint64 window = std::max<qint64>(20, runPeer(restoreFrom(a), -1) * 6 / 5);
    expectWhole({6000}, -1);
    int interrupted = 0; // rounds that ended in the middle of the copy
    for (int round = 0; round < 10; ++round) {
        runPeer(restoreFrom(round % 2 ? a : b), killDelay(window));
        expectWhole({6000, 3000}, round);
        if (!QDir(dbFolder())
                 .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                 .isEmpty())
            ++interrupted;
    }
    RecordProperty("interrupted_mid_copy", interrupted);
    RecordProperty("interrupted_writing_into_the_database", rolledBack);
    runPeer(restoreFrom(b), -1);
    expectWhole({3000}, 10);
    // Nothing of the interrupted copies is left once a restore went through.
    EXPECT_EQ(QDir(dbFolder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(Runners, KillDuringReplaceTest,
                         ::testing::Values(Runner::Owner, Runner::Colleague),
                         [](const ::testing::TestParamInfo<Runner>& runner) {
                             return std::string(runner.param == Runner::Owner
                                                    ? "Owner"
                                                    : "ColleagueInStickyFolder");
                         });

} // namespace
} // namespace qb::test
