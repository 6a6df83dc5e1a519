#include "engine/postgres/PgTestCluster.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

namespace qb::test {
namespace {

class PgConnectionTest : public PgTest {};

// Text that would change a statement if it were pasted into SQL, or a LIKE
// pattern if it were read as one, comes back as it was sent.
TEST_F(PgConnectionTest, HostileTextRoundTrips) {
    owner().exec(QStringLiteral("CREATE TABLE t (id serial PRIMARY KEY, v text)"));
    const QStringList texts = {
        QStringLiteral("O'Brien"),
        QStringLiteral("''; DROP TABLE t; --"),
        QStringLiteral("100% _sure_ %_"),
        QStringLiteral("back\\slash \\\\ \\' \\n"),
        QStringLiteral("\"double\" \"\""),
        QStringLiteral("Müller ÄÖÜ ß œ"),
        QStringLiteral("日本語 Ελληνικά"),
        QStringLiteral("$1 $$ :name ?"),
        QStringLiteral("tab\there\nnew line\r"),
        QString(),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const qint64 id =
            owner()
                .scalar(QStringLiteral("INSERT INTO t (v) VALUES ($1) RETURNING id"), {text})
                .toLongLong();
        EXPECT_EQ(owner().scalar(QStringLiteral("SELECT v FROM t WHERE id = $1"), {id}).toString(),
                  text);
        EXPECT_EQ(owner().scalar(QStringLiteral("SELECT $1::text"), {text}).toString(), text);
        // Matched as itself by =, never as a pattern.
        EXPECT_EQ(owner()
                      .scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = $1"), {text})
                      .toLongLong(),
                  1);
    }
    EXPECT_EQ(owner().scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), texts.size());
}

// Values come back typed by their column; SQL null as a null value.
TEST_F(PgConnectionTest, ReadsValuesByTheirColumnsType) {
    const PgResult r = owner().exec(QStringLiteral(
        "SELECT 42::int, 9000000000::bigint, 7::smallint, true, 2.5::float8, 12.25::numeric, "
        "DATE '2026-03-01', TIMESTAMP '2026-03-01 13:14:15.5', '\\x00ff41'::bytea, 'text'::text, "
        "'chars'::varchar(9), NULL::int, NULL::text"));
    ASSERT_EQ(r.rowCount(), 1);
    struct Case {
        QMetaType::Type type;
        QVariant value;
    };
    const std::vector<Case> cases = {
        {QMetaType::LongLong, qint64(42)},
        {QMetaType::LongLong, qint64(9000000000)},
        {QMetaType::LongLong, qint64(7)},
        {QMetaType::Bool, true},
        {QMetaType::Double, 2.5},
        {QMetaType::Double, 12.25},
        {QMetaType::QDate, QDate(2026, 3, 1)},
        {QMetaType::QDateTime, QDateTime(QDate(2026, 3, 1), QTime(13, 14, 15, 500))},
        {QMetaType::QByteArray, QByteArray("\x00\xff\x41", 3)},
        {QMetaType::QString, QStringLiteral("text")},
        {QMetaType::QString, QStringLiteral("chars")},
    };
    ASSERT_EQ(r.columnCount(), int(cases.size()) + 2);
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const QVariant v = r.value(0, int(c));
        EXPECT_EQ(v.typeId(), int(cases[c].type));
        EXPECT_EQ(v, cases[c].value);
    }
    for (int c = int(cases.size()); c < r.columnCount(); ++c) {
        EXPECT_TRUE(r.isNull(0, c));
        EXPECT_TRUE(r.value(0, c).isNull());
    }
}

// Bound values of each kind arrive as that kind and come back equal.
TEST_F(PgConnectionTest, BindsValuesOfEachKind) {
    owner().exec(QStringLiteral("CREATE TABLE k (i int, b bigint, f float8, t boolean, d date, "
                                "s timestamp, y bytea, x text)"));
    const QVariantList values = {12,
                                 qint64(1) << 40,
                                 -0.125,
                                 true,
                                 QDate(1999, 12, 31),
                                 QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)),
                                 QByteArray("\x00\x01'\\", 4),
                                 QVariant()};
    EXPECT_EQ(owner().execute(
                  QStringLiteral("INSERT INTO k VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"), values),
              1);
    const PgResult r = owner().exec(QStringLiteral("SELECT * FROM k"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toLongLong(), 12);
    EXPECT_EQ(r.value(0, 1).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(r.value(0, 2).toDouble(), -0.125);
    EXPECT_EQ(r.value(0, 3), QVariant(true));
    EXPECT_EQ(r.value(0, 4), QVariant(QDate(1999, 12, 31)));
    EXPECT_EQ(r.value(0, 5), QVariant(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789))));
    EXPECT_EQ(r.value(0, 6), QVariant(QByteArray("\x00\x01'\\", 4)));
    EXPECT_TRUE(r.value(0, 7).isNull());
    EXPECT_EQ(r.columnIndex(QStringLiteral("Y")), 6);
    EXPECT_EQ(r.columnIndex(QStringLiteral("nothing")), -1);
}

TEST_F(PgConnectionTest, TransactionsNestAsSavepoints) {
    owner().exec(QStringLiteral("CREATE TABLE t (v int)"));
    const auto count = [&] {
        return owner().scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong();
    };
    owner().begin();
    owner().exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    owner().begin();
    owner().exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    owner().rollback(); // the inner one only
    EXPECT_TRUE(owner().inTransaction());
    owner().commit();
    EXPECT_FALSE(owner().inTransaction());
    EXPECT_EQ(count(), 1);

    owner().begin();
    owner().exec(QStringLiteral("INSERT INTO t VALUES (3)"));
    owner().rollback();
    EXPECT_EQ(count(), 1);

    EXPECT_EQ(engineErrorOf([&] { owner().commit(); }), err::NoTransaction);
    owner().rollback(); // nothing open: no effect, no error
}

// The busy wait is the server's lock_timeout, kept across reconnects.
TEST_F(PgConnectionTest, BusyTimeoutIsTheSessionsLockTimeout) {
    auto conn = connect();
    EXPECT_EQ(conn->busyTimeout(), 5000);
    EXPECT_EQ(conn->scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("5s"));
    conn->setBusyTimeout(250);
    conn->setStatementTimeout(60000);
    EXPECT_EQ(conn->scalar(QStringLiteral("SHOW lock_timeout")).toString(),
              QStringLiteral("250ms"));
    EXPECT_EQ(conn->scalar(QStringLiteral("SHOW statement_timeout")).toString(),
              QStringLiteral("1min"));
}

} // namespace
} // namespace qb::test
