#pragma once

// The PostgreSQL tests run against the throwaway cluster that
// scripts/pg-cluster.sh starts (the test command does): QUILLBOX_TEST_PG is
// the URI of its administrative role over the Unix socket, QUILLBOX_TEST_PG_TCP
// the same over 127.0.0.1. Each test gets a database (and roles) of its own,
// dropped at its end.

#include "engine/EngineError.h"
#include "engine/postgres/PgConnection.h"
#include "engine/postgres/ServerLocation.h"
#include "support/EngineErrorOf.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace qb::test {

inline QString testClusterUri() {
    return qEnvironmentVariable("QUILLBOX_TEST_PG");
}
inline QString testClusterTcpUri() {
    return qEnvironmentVariable("QUILLBOX_TEST_PG_TCP");
}

inline QString uniqueName(const QString& prefix) {
    return prefix + QString::number(QRandomGenerator::global()->generate64(), 16);
}

// Runs a statement the server writes from a template with names and
// texts quoted by format() (%I a name, %L a literal): DDL takes no bound values.
inline void runQuoted(PgConnection& on, const QString& templ, const QStringList& args) {
    QString select = QStringLiteral("SELECT format($1::text");
    QVariantList params{templ};
    for (const QString& a : args) {
        params << a;
        select += QStringLiteral(", $") + QString::number(params.size()) + QStringLiteral("::text");
    }
    on.exec(on.scalar(select + QLatin1Char(')'), params).toString());
}

class PgTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (testClusterUri().isEmpty())
            GTEST_SKIP() << "QUILLBOX_TEST_PG is not set: the PostgreSQL tests need the test "
                            "cluster (bash scripts/pg-cluster.sh run -- COMMAND; the test "
                            "command starts it)";
        admin_ = PgConnection::open(testClusterUri(), PgConnection::Use::Plain);
        database_ = uniqueName(QStringLiteral("qbtest_"));
        quoted(*admin_, QStringLiteral("CREATE DATABASE %I"), {database_});
        owner_ = PgConnection::open(uri(), PgConnection::Use::Plain);
    }
    void TearDown() override {
        owner_.reset();
        if (!admin_)
            return;
        quoted(*admin_, QStringLiteral("DROP DATABASE IF EXISTS %I WITH (FORCE)"), {database_});
        for (const QString& role : roles_)
            quoted(*admin_, QStringLiteral("DROP ROLE IF EXISTS %I"), {role});
    }

    static void quoted(PgConnection& on, const QString& templ, const QStringList& args) {
        runQuoted(on, templ, args);
    }

    // A new role of this test, dropped at its end; `options` as CREATE ROLE
    // takes them after the name ("LOGIN", "LOGIN PASSWORD %L" with args ...).
    QString makeRole(const QString& options, const QStringList& args = {}) {
        const QString role = uniqueName(QStringLiteral("qbrole_"));
        roles_ << role;
        quoted(*admin_, QStringLiteral("CREATE ROLE %I ") + options, QStringList{role} + args);
        return role;
    }

    ServerLocation location(const QString& role = {}) const {
        ServerLocation l = ServerLocation::parse(testClusterUri()).withDatabase(database_);
        return role.isEmpty() ? l : l.withRole(role);
    }
    QString uri(const QString& role = {}) const { return location(role).uri(); }
    std::unique_ptr<PgConnection> connect(PgConnection::Use use = PgConnection::Use::Plain,
                                          const QString& role = {}) {
        return PgConnection::open(uri(role), use);
    }

    const QString& database() const { return database_; }
    // The administrative role on the cluster's maintenance database.
    PgConnection& admin() { return *admin_; }
    // The administrative role on this test's database.
    PgConnection& owner() { return *owner_; }

private:
    std::unique_ptr<PgConnection> admin_;
    std::unique_ptr<PgConnection> owner_;
    QString database_;
    QStringList roles_;
};

} // namespace qb::test
