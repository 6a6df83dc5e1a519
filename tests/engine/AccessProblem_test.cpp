#include "SharedFolder.h"
#include "engine/Database.h"

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// A colleague whose program cannot open the shared database is told which
// folder stops them and who may use it, not only that it failed.
TEST(AccessProblemTest, AColleagueIsToldWhichFolderRefusesThemAndWhoMayUseIt) {
    TestAccount a(QStringLiteral("qbtest_a"));
    TestAccount b(QStringLiteral("qbtest_b"));
    if (!a.ok || !b.ok)
        GTEST_SKIP() << "needs root to make and use the accounts qbtest_a and qbtest_b";
    const gid_t office = 4321; // a group qbtest_b is not in
    struct Case {
        const char* what;
        mode_t mode;
        QString says; // after "error 3051 " and before the folder
        QString tail;
    };
    const std::vector<Case> cases = {
        {"group folder of another group", 02770,
         "Only its owner qbtest_a and the members of the group 4321 may enter the folder ",
         " (mode 2770); qbtest_b may not."},
        {"folder only its owner writes", 0755, "Only its owner qbtest_a may write in the folder ",
         " (mode 0755); qbtest_b may not."},
        {"folder nobody writes", 0555, "Nobody may write in the folder ", " (mode 0555)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StickyFolder shared;
        ASSERT_TRUE(shared.ok());
        const QString folder = shared.path().chopped(1);
        PeerAs creator(a, {"create-database", shared.path()});
        ASSERT_EQ(creator.line(), "created");
        creator.finish();
        const QByteArray name = QFile::encodeName(folder);
        ASSERT_EQ(::chown(name.constData(), a.uid, office), 0);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);

        PeerAs other(b, {"engine-session", shared.path() + "QUILLBOX.MDB"});
        EXPECT_EQ(other.line(), "error 3051 " + c.says + folder + c.tail);
    }
}

// A journal another tool left writable by its owner only, found after the
// program opened the file: the save that needs it says so with the
// write-protect number, not as a disk or network failure.
TEST(AccessProblemTest, AJournalAColleagueMayNotWriteIsNamedWhenASaveNeedsIt) {
    TestAccount a(QStringLiteral("qbtest_a"));
    TestAccount b(QStringLiteral("qbtest_b"));
    if (!a.ok || !b.ok)
        GTEST_SKIP() << "needs root to make and use the accounts qbtest_a and qbtest_b";
    StickyFolder shared;
    ASSERT_TRUE(shared.ok());
    const QString path = shared.path() + "QUILLBOX.MDB";
    PeerAs creator(a, {"create-database", shared.path()});
    ASSERT_EQ(creator.line(), "created");
    creator.finish();

    PeerAs other(b, {"engine-session", path});
    ASSERT_EQ(other.line(), "ready");
    const QString journal = path + "-journal";
    if (!QFile::exists(journal))
        QFile(journal).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), a.uid, a.gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0644), 0);
    other.send("add\t1\tSmith");
    const QString reply = other.line();
    EXPECT_TRUE(reply.startsWith("error 70 The journal file " + journal +
                                 " belongs to qbtest_a and qbtest_b may not write it"))
        << reply.toStdString();
    other.send("quit");
}

} // namespace
