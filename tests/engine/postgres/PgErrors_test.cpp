#include "engine/postgres/PgError.h"
#include "engine/postgres/PgTestCluster.h"

namespace qb::test {
namespace {

class PgErrorsTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (IsSkipped())
            return;
        owner().exec(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, v text)"));
        owner().exec(QStringLiteral("INSERT INTO t VALUES (1, 'one')"));
    }
};

TEST_F(PgErrorsTest, UniqueViolationIsDuplicateKey) {
    QString why;
    EXPECT_EQ(engineErrorOf(
                  [&] { owner().exec(QStringLiteral("INSERT INTO t VALUES (1, 'again')")); }, &why),
              err::DuplicateKey);
    EXPECT_TRUE(why.contains(QStringLiteral("duplicate key value violates unique constraint")))
        << why.toStdString();
}

// A row another session holds for longer than the busy wait: 3260, and the
// holder's work is untouched.
TEST_F(PgErrorsTest, LockTimeoutBetweenTwoConnectionsIsRecordLocked) {
    auto holder = connect();
    auto waiter = connect();
    waiter->setBusyTimeout(200);
    holder->begin();
    holder->exec(QStringLiteral("UPDATE t SET v = 'held' WHERE id = 1"));
    QString why;
    EXPECT_EQ(
        engineErrorOf(
            [&] { waiter->exec(QStringLiteral("UPDATE t SET v = 'other' WHERE id = $1"), {1}); },
            &why),
        err::RecordLocked);
    EXPECT_TRUE(why.contains(QStringLiteral("lock timeout"))) << why.toStdString();
    // NOWAIT: the lock is not available at all.
    EXPECT_EQ(engineErrorOf([&] {
                  waiter->exec(QStringLiteral("SELECT * FROM t WHERE id = 1 FOR UPDATE NOWAIT"));
              }),
              err::RecordLocked);
    holder->commit();
    EXPECT_EQ(waiter->execute(QStringLiteral("UPDATE t SET v = 'other' WHERE id = 1")), 1);
}

// A role that may read but not write: the program's words for a database this
// user may not write, with the server's reason.
TEST_F(PgErrorsTest, RoleWithoutWriteRightsIsReadOnly) {
    const QString reader = makeRole(QStringLiteral("LOGIN"));
    quoted(owner(), QStringLiteral("GRANT SELECT ON t TO %I"), {reader});
    auto conn = connect(PgConnection::Use::Plain, reader);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT v FROM t WHERE id = 1")).toString(),
              QStringLiteral("one"));
    QString why;
    EXPECT_EQ(engineErrorOf([&] { conn->exec(QStringLiteral("UPDATE t SET v = 'x'")); }, &why),
              err::ReadOnly);
    EXPECT_TRUE(
        why.startsWith(QStringLiteral("The database ") + database() + QStringLiteral(" on ")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral(" is read-only for the role ") + reader))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("permission denied for table t"))) << why.toStdString();
}

// A database the server keeps read-only (as a standby does) says so in the
// same words.
TEST_F(PgErrorsTest, ReadOnlyDatabaseIsReadOnly) {
    quoted(admin(), QStringLiteral("ALTER DATABASE %I SET default_transaction_read_only = on"),
           {database()});
    auto conn = connect();
    QString why;
    EXPECT_EQ(
        engineErrorOf([&] { conn->exec(QStringLiteral("INSERT INTO t VALUES (2, 'two')")); }, &why),
        err::ReadOnly);
    EXPECT_TRUE(why.contains(QStringLiteral(" is read-only for the role quillbox_admin.")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("cannot execute INSERT in a read-only transaction")))
        << why.toStdString();
}

// The session ends under the program (the server restarted, an administrator
// ended it): the call that meets it reports a network failure, the next one
// connects again and holds the presence lock again.
TEST_F(PgErrorsTest, LostConnectionIsReportedThenMadeAgain) {
    auto conn = connect(PgConnection::Use::Shared);
    conn->setBusyTimeout(1234);
    const int before = conn->backendPid();
    EXPECT_TRUE(admin()
                    .scalar(QStringLiteral("SELECT pg_terminate_backend($1::int, 10000)"), {before})
                    .toBool());
    QString why;
    EXPECT_EQ(engineErrorOf([&] { conn->exec(QStringLiteral("SELECT 1")); }, &why),
              err::DiskOrNetwork);
    EXPECT_TRUE(why.contains(QStringLiteral("the next action connects to the server again")))
        << why.toStdString();
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT v FROM t WHERE id = $1"), {1}).toString(),
              QStringLiteral("one"));
    EXPECT_NE(conn->backendPid(), before);
    EXPECT_EQ(conn->scalar(QStringLiteral("SHOW lock_timeout")).toString(),
              QStringLiteral("1234ms"));
    // Present again: a maintenance command is refused.
    EXPECT_EQ(engineErrorOf([&] { connect(PgConnection::Use::Exclusive); }), err::FileInUse);
}

// A transaction the loss ended is not open any more after the loss.
TEST_F(PgErrorsTest, LostConnectionEndsTheTransaction) {
    auto conn = connect();
    conn->begin();
    conn->exec(QStringLiteral("INSERT INTO t VALUES (2, 'two')"));
    admin().scalar(QStringLiteral("SELECT pg_terminate_backend($1::int, 10000)"),
                   {conn->backendPid()});
    EXPECT_EQ(engineErrorOf([&] { conn->commit(); }), err::DiskOrNetwork);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 1);
}

// The session cannot be made again (here: the role may no longer log in):
// each call says so, with the cause.
TEST_F(PgErrorsTest, ConnectionThatCannotBeMadeAgainSaysWhy) {
    auto conn = connect();
    // A role that may not log in any more cannot come back.
    const QString role = makeRole(QStringLiteral("LOGIN"));
    auto own = connect(PgConnection::Use::Plain, role);
    quoted(admin(), QStringLiteral("ALTER ROLE %I NOLOGIN"), {role});
    admin().scalar(QStringLiteral("SELECT pg_terminate_backend($1::int, 10000)"),
                   {own->backendPid()});
    EXPECT_EQ(engineErrorOf([&] { own->exec(QStringLiteral("SELECT 1")); }), err::DiskOrNetwork);
    QString why;
    EXPECT_EQ(engineErrorOf([&] { own->exec(QStringLiteral("SELECT 1")); }, &why),
              err::DiskOrNetwork);
    EXPECT_TRUE(why.contains(QStringLiteral("cannot be made again"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("may not log in"))) << why.toStdString();
}

// What each SQLSTATE becomes, the server's reason kept; where a fault cannot
// be caused cheaply (a full disk) this table is its test.
TEST(PgErrorMapping, EachStateHasItsNumber) {
    struct Case {
        const char* state;
        int number;
    };
    const Case cases[] = {
        {"23505", err::DuplicateKey},  {"23502", err::NullNotAllowed},
        {"55P03", err::RecordLocked},  {"40P01", err::RecordLocked},
        {"40001", err::RecordLocked},  {"57014", err::RecordLocked},
        {"42501", err::ReadOnly},      {"25006", err::ReadOnly},
        {"53100", err::DiskFull},      {"53200", err::OutOfMemory},
        {"08006", err::DiskOrNetwork}, {"08001", err::DiskOrNetwork},
        {"57P01", err::DiskOrNetwork}, {"42P01", err::TableNotFound},
        {"42P07", err::TableExists},   {"42703", err::ItemNotFound},
        {"42601", err::SyntaxError},   {"22P02", err::TypeMismatch},
        {"XX000", err::General},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const EngineError e =
            statementError(QString::fromLatin1(c.state), QStringLiteral("the server's words"),
                           QStringLiteral("clerk"), QStringLiteral("book on the server h"));
        EXPECT_EQ(e.number(), c.number);
        EXPECT_TRUE(e.description().contains(QStringLiteral("(the server's words)")))
            << e.description().toStdString();
    }
    EXPECT_EQ(
        statementError(QStringLiteral("53100"), QStringLiteral("could not extend file"), {}, {})
            .description(),
        QStringLiteral("The server's disk is full (could not extend file)"));
}

} // namespace
} // namespace qb::test
