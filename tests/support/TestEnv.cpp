#include "support/TestEnv.h"

#include <QDir>

namespace qb::test {

void TestEnv::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    QDir().mkpath(dbFolder());
    QDir().mkpath(configHome());
    oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    // A runtime folder of its own. (The one-instance lock does not depend on
    // it: the lock is named after the settings file, which is the test's own.)
    oldRuntimeDir_ = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(runtimeDir());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
}

void TestEnv::TearDown() {
    if (oldConfigHome_.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfigHome_);
    if (oldRuntimeDir_.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntimeDir_);
}

QString fixturesDir() {
    // QUILLBOX_FIXTURES points elsewhere, e.g. from a git worktree that does
    // not sit beside the shared folder.
    const QString override = qEnvironmentVariable("QUILLBOX_FIXTURES");
    const QString dir = override.isEmpty() ? QStringLiteral(QUILLBOX_FIXTURES_DIR) : override;
    return QDir(dir).exists() ? QDir(dir).canonicalPath() : QString();
}

} // namespace qb::test
