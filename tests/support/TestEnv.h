#pragma once

#include "support/ScriptedPrompter.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qb::test {

// Base fixture: every test gets its own temporary folder holding a database
// folder ("db/", returned with its trailing "/") and its own XDG_CONFIG_HOME,
// so settings and databases of one test never meet another's.
class TestEnv : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return dir_.path(); }
    QString dbFolder() const { return dir_.path() + QStringLiteral("/db/"); }
    QString dbPath() const { return dbFolder() + QStringLiteral("QUILLBOX.MDB"); }
    QString configHome() const { return dir_.path() + QStringLiteral("/config"); }
    QString runtimeDir() const { return dir_.path() + QStringLiteral("/run"); }
    QString iniPath() const { return configHome() + QStringLiteral("/quillbox/Quillbox.ini"); }

    ScriptedPrompter prompter;

private:
    QTemporaryDir dir_;
    QByteArray oldConfigHome_;
    QByteArray oldRuntimeDir_;
};

// Folder of the shared sample files, or "" when absent (tests then skip).
QString fixturesDir();

} // namespace qb::test
