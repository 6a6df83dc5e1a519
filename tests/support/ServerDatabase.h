#pragma once

#include "engine/postgres/PgTestCluster.h"

#include <QString>
#include <gtest/gtest.h>

namespace qb::test {

// Where an engine test keeps its database: a file in the test's folder, or
// a database on the test cluster (PgTestCluster.h).
enum class EngineForm { File, Server };

inline std::string engineFormName(const ::testing::TestParamInfo<EngineForm>& info) {
    return info.param == EngineForm::File ? "File" : "Server";
}

// A database of its own on the test cluster, made for one test and dropped
// after it. ok() is false when no cluster runs (the test then skips).
class ServerDatabase {
public:
    ServerDatabase() {
        if (testClusterUri().isEmpty())
            return;
        admin_ = PgConnection::open(testClusterUri(), PgConnection::Use::Plain);
        name_ = uniqueName(QStringLiteral("qbtest_"));
        runQuoted(*admin_, QStringLiteral("CREATE DATABASE %I"), {name_});
        uri_ = ServerLocation::parse(testClusterUri()).withDatabase(name_).uri();
    }
    ~ServerDatabase() {
        if (admin_)
            runQuoted(*admin_, QStringLiteral("DROP DATABASE IF EXISTS %I WITH (FORCE)"), {name_});
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool ok() const { return !uri_.isEmpty(); }
    const QString& uri() const { return uri_; }

    static constexpr const char* SkipReason =
        "QUILLBOX_TEST_PG is not set: the server form's cases need the test cluster (the test "
        "command starts it)";

private:
    std::unique_ptr<PgConnection> admin_;
    QString name_;
    QString uri_;
};

} // namespace qb::test
