/*
 * Checks where the program keeps its lock and that one running instance keeps out a second. The
 * first tests cover the per-user folder and the conditions under which it is turned down, the next
 * the path of the lock file, and the last takes the lock here and tries again from another process
 * and from this one. Environment variables changed on the way are put back, because they belong to
 * the whole test process.
 */
#include "app/SingleInstance.h"
#include "support/PeerProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;

class SingleInstanceTest : public test::TestEnv {
protected:
    // Uses lstat, so a link would report its own mode and not its target's. The mask drops the
    // file type and keeps the permission bits; a missing path gives 0.
    static mode_t modeOf(const QString& path) {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
    // Runs `f` with XDG_RUNTIME_DIR set to `value` ("" unsets it).
    template <typename F> static auto withRuntimeDir(const QString& value, F f) {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        if (value.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(value));
        // The result is kept so that the variable can be put back before returning; `f` must
        // therefore return a value.
        auto result = f();
        qputenv("XDG_RUNTIME_DIR", saved);
        return result;
    }
};

TEST_F(SingleInstanceTest, ThePrivateFolderIsMadeForThisUserOnly) {
    const QString folder = SingleInstance::privateFolder(root(), ::geteuid());
    EXPECT_EQ(folder, root() + QString("/quillbox-%1").arg(::geteuid()));
    EXPECT_EQ(modeOf(folder), 0700u);
    // Found again as it is.
    EXPECT_EQ(SingleInstance::privateFolder(root(), ::geteuid()), folder);
}

TEST_F(SingleInstanceTest, AFolderOthersMayEnterALinkOrAnotherOwnersFolderIsNotUsed) {
    const QString open = root() + QString("/quillbox-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_EQ(SingleInstance::privateFolder(root(), ::geteuid()), "");

    // A separate parent folder, because root() already holds a folder of the same name from the
    // step above.
    const QString links = root() + "/links";
    QDir().mkpath(links);
    // The target is private and owned by this user, so being reached through a link is the only
    // thing that can rule it out.
    QDir().mkpath(root() + "/target");
    ::chmod(QFile::encodeName(root() + "/target").constData(), 0700);
    QFile::link(root() + "/target", links + QString("/quillbox-%1").arg(::geteuid()));
    EXPECT_EQ(SingleInstance::privateFolder(links, ::geteuid()), "");

    // A folder named for another account but owned by this one.
    EXPECT_EQ(SingleInstance::privateFolder(root(), ::geteuid() + 1), "");
}

TEST_F(SingleInstanceTest, TheLockPlaceDoesNotDependOnTheRuntimeFolder) {
    const QString first =
        withRuntimeDir(root() + "/one", [] { return SingleInstance::lockFilePath(); });
    const QString second = withRuntimeDir("", [] { return SingleInstance::lockFilePath(); });
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first.startsWith(QString("/tmp/quillbox-%1/quillbox-").arg(::geteuid())))
        << first.toStdString();
    EXPECT_TRUE(first.endsWith(".lock"));
    // Another settings file is another program.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root() + "/other-config"));
    EXPECT_NE(SingleInstance::lockFilePath(), first);
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(SingleInstanceTest, ASecondProgramWithAnotherRuntimeFolderIsRefused) {
    // Stays in scope to the end, so the lock is held during both later attempts.
    SingleInstance mine;
    ASSERT_TRUE(mine.acquire());
    const QString answer = withRuntimeDir(root() + "/elsewhere", [] {
        test::PeerProcess second(QUILLBOX_PEER_PATH, {"hold-instance"});
        return second.line();
    });
    EXPECT_EQ(answer, "busy");
    // A second object in the same process is refused just like another process.
    SingleInstance again;
    EXPECT_FALSE(again.acquire());
}
