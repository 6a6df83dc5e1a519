#include "engine/postgres/PgTestCluster.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qb::test {
namespace {

// A TCP port on 127.0.0.1 that accepts connections into its queue and never
// answers: a server that hangs.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::listen(fd_, 8) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port nobody listens on (taken, then given back).
int closedPort() {
    SilentPort p;
    return p.port();
}

class PgOpenTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(dir_.isValid());
        // A role that logs in with a password, and libpq's password files.
        passwordRole_ = makeRole(QStringLiteral("LOGIN PASSWORD %L IN ROLE quillbox_password"),
                                 {QStringLiteral("right horse")});
        writePassFile(QStringLiteral("right.pgpass"), QStringLiteral("right horse"));
        writePassFile(QStringLiteral("wrong.pgpass"), QStringLiteral("battery staple"));
        writePassFile(QStringLiteral("none.pgpass"), QString());
    }
    void writePassFile(const QString& name, const QString& password) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (!password.isEmpty())
            f.write((QStringLiteral("*:*:*:") + passwordRole_ + QLatin1Char(':') + password +
                     QLatin1Char('\n'))
                        .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QString withPassFile(const QString& name) const {
        return location(passwordRole_).with(QStringLiteral("passfile"), dir_.filePath(name)).uri();
    }

    QTemporaryDir dir_;
    QString passwordRole_;
};

// The password comes from libpq's own file.
TEST_F(PgOpenTest, PasswordFromThePassFileOpens) {
    auto conn = PgConnection::open(withPassFile(QStringLiteral("right.pgpass")));
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT current_user")).toString(), passwordRole_);
    if (!testClusterTcpUri().isEmpty()) {
        const ServerLocation tcp =
            ServerLocation::parse(testClusterTcpUri())
                .withDatabase(database())
                .withRole(passwordRole_)
                .with(QStringLiteral("passfile"), dir_.filePath(QStringLiteral("right.pgpass")));
        auto overTcp = PgConnection::open(tcp.uri());
        EXPECT_EQ(overTcp->scalar(QStringLiteral("SELECT inet_client_addr()::text")).toString(),
                  QStringLiteral("127.0.0.1/32"));
    }
}

// Each way an opening fails gives its one message (3051), and none waits
// longer than the connect timeout.
TEST_F(PgOpenTest, EachBadLocationHasItsMessage) {
    SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    const QString noConnect = makeRole(QStringLiteral("LOGIN"));
    const QString noLogin = makeRole(QStringLiteral("NOLOGIN"));
    quoted(admin(), QStringLiteral("REVOKE CONNECT ON DATABASE %I FROM PUBLIC"), {database()});
    struct Case {
        const char* what;
        QString uri;
        QString message;
    };
    const QString db = database();
    const int closed = closedPort();
    const std::vector<Case> cases = {
        {"unknown host", QStringLiteral("postgresql://no-such-host.invalid/") + db,
         QStringLiteral("The server name no-such-host.invalid is not known: check the spelling "
                        "in NetworkPath32.")},
        {"wrong port", QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(closed).arg(db),
         QStringLiteral("No PostgreSQL server is running on 127.0.0.1 (port %1): check the port "
                        "number and that the server is started.")
             .arg(closed)},
        {"no socket there",
         location().with(QStringLiteral("host"), QStringLiteral("/nonexistent")).uri(),
         QStringLiteral("No PostgreSQL server is running on this machine (socket folder "
                        "/nonexistent, port ") +
             location().port() + QStringLiteral("): check the port number")},
        {"server that does not answer",
         QStringLiteral("postgresql://127.0.0.1:%1/%2?connect_timeout=2")
             .arg(silent.port())
             .arg(db),
         QStringLiteral("No answer from the server 127.0.0.1 (port %1) within 2 seconds")
             .arg(silent.port())},
        {"wrong password", withPassFile(QStringLiteral("wrong.pgpass")),
         QStringLiteral("The password for the role ") + passwordRole_ +
             QStringLiteral(" was refused by the server on this machine")},
        {"no password", withPassFile(QStringLiteral("none.pgpass")),
         QStringLiteral("asks for the password of the role ") + passwordRole_ +
             QStringLiteral(" and none is stored: add a line host:port:database:role:password "
                            "to ~/.pgpass (mode 0600).")},
        {"database missing", location().withDatabase(QStringLiteral("qb_no_such_book")).uri(),
         QStringLiteral("There is no database qb_no_such_book on the server on this machine")},
        {"role missing", location(QStringLiteral("qb_nobody")).uri(),
         QStringLiteral("has no role qb_nobody.")},
        {"role without the right to connect", uri(noConnect),
         QStringLiteral("The role ") + noConnect +
             QStringLiteral(" may not connect to the database ") + db +
             QStringLiteral(" on the server on this machine")},
        {"role that may not log in", uri(noLogin),
         QStringLiteral("The role ") + noLogin + QStringLiteral(" may not log in to the server")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        QString why;
        EXPECT_EQ(
            engineErrorOf([&] { PgConnection::open(c.uri, PgConnection::Use::Shared, 3); }, &why),
            err::CannotOpen);
        EXPECT_LT(clock.elapsed(), 3000 + 5000);
        EXPECT_TRUE(why.contains(c.message)) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("right horse")));
        EXPECT_FALSE(why.contains(QStringLiteral("battery staple")));
    }
}

// A password in NetworkPath32 is refused before anything is sent, and the
// message never repeats it.
TEST(PgOpen, PasswordInTheLocationIsRefused) {
    const QStringList uris = {
        QStringLiteral("postgresql://clerk:s3cr3t-word@db.office/book"),
        QStringLiteral("postgres://db.office/book?user=clerk&password=s3cr3t-word"),
    };
    for (const QString& u : uris) {
        SCOPED_TRACE(u.toStdString());
        QString why;
        EXPECT_EQ(engineErrorOf([&] { PgConnection::open(u); }, &why), err::CannotOpen);
        EXPECT_TRUE(why.contains(QStringLiteral("holds a password"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("~/.pgpass"))) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("s3cr3t"))) << why.toStdString();
    }
}

} // namespace
} // namespace qb::test
