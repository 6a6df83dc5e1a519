#include "support/TestEnv.h"

#include <QDir>

namespace qb::test {

void TestEnv::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    QDir().mkpath(dbFolder());
    QDir().mkpath(configHome());
    oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
}

void TestEnv::TearDown()
{
    if (oldConfigHome_.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfigHome_);
}

QString fixturesDir()
{
    const QString dir = QStringLiteral(QUILLBOX_FIXTURES_DIR);
    return QDir(dir).exists() ? QDir(dir).canonicalPath() : QString();
}

} // namespace qb::test
