/*
 * Checks how a PostgreSQL address is told from a folder path, split into its parts and written
 * back as a URI. What parse reads must survive uri() and a second parse, including escaped
 * characters and options such as sslmode. Text that parse cannot accept raises an EngineError.
 */
#include "engine/EngineError.h"
#include "engine/postgres/ServerLocation.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(ServerLocation, RecognisesServerAddressesInNetworkPath) {
    struct Case {
        const char* path;
        bool server;
    };
    // Spaces in front and capitals in the scheme are accepted, and the host may be empty, but a
    // single slash after the colon is not enough.
    const Case cases[] = {
        {"postgresql://db.office/book", true},
        {"postgres://db.office:5433/book?sslmode=require", true},
        {"  PostgreSQL://db.office/book", true},
        {"postgresql:///book", true},
        {"/srv/office book/", false},
        {"postgresql:/nothing", false},
        {"", false},
        {"C:\\QUILLBOX\\", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isServerLocation(QString::fromUtf8(c.path)), c.server) << c.path;
}

TEST(ServerLocation, TakesTheAddressApartAndBuildsItAgain) {
    const ServerLocation l = ServerLocation::parse(
        QStringLiteral("postgresql://clerk@db.office:5433/the%20book?sslmode=require"));
    EXPECT_EQ(l.host(), QStringLiteral("db.office"));
    EXPECT_EQ(l.port(), QStringLiteral("5433"));
    EXPECT_EQ(l.role(), QStringLiteral("clerk"));
    EXPECT_EQ(l.database(), QStringLiteral("the book"));
    EXPECT_EQ(l.value(QStringLiteral("sslmode")), QStringLiteral("require"));
    EXPECT_EQ(l.describe(),
              QStringLiteral("the database the book on the server db.office (port 5433)"));

    // Changing the database must leave the host and the options as they were.
    const ServerLocation again =
        ServerLocation::parse(l.withDatabase(QStringLiteral("other")).uri());
    EXPECT_EQ(again.database(), QStringLiteral("other"));
    EXPECT_EQ(again.host(), QStringLiteral("db.office"));
    EXPECT_EQ(again.value(QStringLiteral("sslmode")), QStringLiteral("require"));

    // An escaped host that decodes to an absolute path names a Unix socket folder.
    const ServerLocation socket =
        ServerLocation::parse(QStringLiteral("postgresql://%2Fvar%2Frun%2Fpg:5432/book"));
    EXPECT_EQ(socket.host(), QStringLiteral("/var/run/pg"));
    EXPECT_EQ(socket.describe(), QStringLiteral("the database book on the server on this machine "
                                                "(socket folder /var/run/pg, port 5432)"));
    // uri() has to escape the slashes again, or the host would end at the first one.
    EXPECT_EQ(ServerLocation::parse(socket.uri()).host(), QStringLiteral("/var/run/pg"));
}

TEST(ServerLocation, RefusesWhatIsNoServerAddress) {
    // The first text lacks the scheme; the second has it but carries an unknown keyword.
    for (const char* text : {"/srv/book/", "postgresql://db/book?nosuchkeyword=1"}) {
        try {
            ServerLocation::parse(QString::fromUtf8(text));
            // Reached only when parse returns without throwing.
            ADD_FAILURE() << text;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), err::CannotOpen) << text;
        }
    }
}

} // namespace
} // namespace qb
