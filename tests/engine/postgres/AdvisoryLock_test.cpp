#include "engine/postgres/PgTestCluster.h"
#include "support/OtherAccounts.h"
#include "support/PeerProcess.h"

namespace qb::test {
namespace {

class AdvisoryLockTest : public PgTest {};

// Programs hold the database together; a maintenance command holds it alone,
// and says who is in the way.
TEST_F(AdvisoryLockTest, PresenceAndExclusiveBetweenTwoConnections) {
    const QString clerk = makeRole(QStringLiteral("LOGIN"));
    auto first = connect(PgConnection::Use::Shared, clerk);
    auto second = connect(PgConnection::Use::Shared);
    QString why;
    EXPECT_EQ(engineErrorOf([&] { connect(PgConnection::Use::Exclusive); }, &why), err::FileInUse);
    EXPECT_TRUE(why.contains(QStringLiteral(" is in use by ")) && why.contains(clerk))
        << why.toStdString();
    first.reset();
    second.reset();

    auto maintenance = connect(PgConnection::Use::Exclusive);
    EXPECT_EQ(engineErrorOf([&] { connect(PgConnection::Use::Shared, clerk); }, &why),
              err::FileInUse);
    EXPECT_TRUE(why.contains(QStringLiteral(" is reserved by ")) &&
                why.contains(QStringLiteral("for maintenance")))
        << why.toStdString();
    EXPECT_EQ(engineErrorOf([&] { connect(PgConnection::Use::Exclusive); }), err::FileInUse);
    // Connections that take no lock are not kept out.
    EXPECT_EQ(connect()->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    maintenance.reset();
    EXPECT_EQ(connect(PgConnection::Use::Shared)->use(), PgConnection::Use::Shared);
}

// The lock belongs to one database: another database of the same server is free.
TEST_F(AdvisoryLockTest, KeysAreTheDatabases) {
    auto present = connect(PgConnection::Use::Shared);
    const QString other = uniqueName(QStringLiteral("qbtest_other_"));
    quoted(admin(), QStringLiteral("CREATE DATABASE %I"), {other});
    {
        auto elsewhere =
            PgConnection::open(location().withDatabase(other).uri(), PgConnection::Use::Exclusive);
        EXPECT_EQ(elsewhere->use(), PgConnection::Use::Exclusive);
    }
    quoted(admin(), QStringLiteral("DROP DATABASE %I WITH (FORCE)"), {other});
}

// The same between two programs, the peer under another Unix account when
// the tests run as root (it reaches the cluster's socket as any account may).
TEST_F(AdvisoryLockTest, PresenceAndExclusiveBetweenTwoProcesses) {
    const std::optional<Account> account = otherAccount(QStringLiteral("qbpeer1"));
    const int uid = account ? account->uid : -1;
    const int gid = account ? account->gid : -1;
    const QString clerk = makeRole(QStringLiteral("LOGIN"));
    {
        PeerProcess peer(QStringLiteral(QUILLBOX_PEER_PATH),
                         {QStringLiteral("pg-hold"), uri(clerk), QStringLiteral("shared")}, uid,
                         gid);
        ASSERT_EQ(peer.line(), QStringLiteral("held"));
        QString why;
        EXPECT_EQ(engineErrorOf([&] { connect(PgConnection::Use::Exclusive); }, &why),
                  err::FileInUse);
        EXPECT_TRUE(why.contains(clerk)) << why.toStdString();
        peer.send();
        EXPECT_EQ(peer.finish(), 0);
    }
    auto maintenance = connect(PgConnection::Use::Exclusive);
    for (const char* use : {"shared", "exclusive"}) {
        PeerProcess peer(QStringLiteral(QUILLBOX_PEER_PATH),
                         {QStringLiteral("pg-hold"), uri(clerk), QString::fromLatin1(use)}, uid,
                         gid);
        EXPECT_TRUE(peer.line().startsWith(QStringLiteral("refused 3045 "))) << use;
        peer.send();
        EXPECT_EQ(peer.finish(), 0);
    }
    maintenance.reset();
    // A program that dies lets go of its lock with its session.
    PeerProcess peer(QStringLiteral(QUILLBOX_PEER_PATH),
                     {QStringLiteral("pg-hold"), uri(clerk), QStringLiteral("exclusive")}, uid,
                     gid);
    ASSERT_EQ(peer.line(), QStringLiteral("held"));
    peer.killHard();
    const auto freed = [&] {
        return owner()
                   .scalar(
                       QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = $1"),
                       {clerk})
                   .toLongLong() == 0;
    };
    for (int i = 0; i < 200 && !freed(); ++i)
        owner().exec(QStringLiteral("SELECT pg_sleep(0.05)"));
    EXPECT_EQ(connect(PgConnection::Use::Exclusive)->use(), PgConnection::Use::Exclusive);
}

} // namespace
} // namespace qb::test
