/*
 * Checks where the sync password file lies and how its contents and permissions decide the result.
 * Tests that need a file write one at the path SyncSecretFilePath() gives, then look at both
 * halves of the PasswordLookup. A password comes with an empty problem, a refused file gives a
 * problem alone, and a missing file gives neither.
 */
#include "support/TestEnv.h"
#include "sync/SyncPassword.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace qb::test {

namespace {

class SyncPassword : public TestEnv {
protected:
    // Sets the mode after closing, because the umask would affect the mode a new file gets at
    // creation.
    QString writeSecret(const QByteArray& text, mode_t mode) {
        const QString path = SyncSecretFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
};

TEST_F(SyncPassword, TheSecretFileLiesBesideTheSettings) {
    EXPECT_EQ(SyncSecretFilePath(), configHome() + QStringLiteral("/quillbox/carddav.secret"));
}

TEST_F(SyncPassword, AFileOnlyTheUserMayReadGivesItsFirstLine) {
    // The space and colon belong to the password; the CR, the LF and the second line do not.
    writeSecret("pa ss:w0rd\r\nsecond line\n", 0600);
    const PasswordLookup found =
        LookUpSyncPassword(QStringLiteral("https://dav.example/book/"), QStringLiteral("ann"));
    ASSERT_TRUE(found.password.has_value()) << found.problem.toStdString();
    EXPECT_EQ(*found.password, QStringLiteral("pa ss:w0rd"));
    EXPECT_EQ(found.problem, QString());
}

TEST_F(SyncPassword, AFileOthersMayReadOrWriteIsRefused) {
    const struct {
        mode_t mode;
        const char* shown;
    } cases[] = {{0644, "0644"}, {0640, "0640"}, {0604, "0604"}, {0620, "0620"}, {0602, "0602"}};
    for (const auto& c : cases) {
        // Rewrites the same file each time; every mode listed keeps the owner's write bit, so
        // reopening it works.
        const QString path = writeSecret("secret\n", c.mode);
        const PasswordLookup found = ReadSyncSecretFile(path);
        EXPECT_FALSE(found.password.has_value()) << c.shown;
        EXPECT_EQ(found.problem,
                  QStringLiteral("The password file %1 may be read by others (mode %2): make it "
                                 "yours alone (chmod 600 %1).")
                      .arg(path, QLatin1String(c.shown)));
    }
}

TEST_F(SyncPassword, NoFileIsNoPasswordAndNoProblem) {
    const PasswordLookup found = ReadSyncSecretFile(SyncSecretFilePath());
    EXPECT_FALSE(found.password.has_value());
    EXPECT_EQ(found.problem, QString());
}

} // namespace

} // namespace qb::test
