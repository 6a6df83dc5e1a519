#include "engine/postgres/WriteCounter.h"

#include "engine/postgres/PgConnection.h"
#include "engine/postgres/PgResult.h"

namespace qb::writecounter {

namespace {

const QString Table = QStringLiteral("qb_writes");

// Runs DDL the server writes from a template whose names are quoted by
// format() (%1$I: the schema; %2$I: a table, %2$L: a literal).
void runFormatted(PgConnection& conn, const QString& templ, const QString& value = {}) {
    conn.exec(conn.scalar(QStringLiteral("SELECT format($1::text, current_schema(), $2::text)"),
                          {templ, value})
                  .toString());
}

void addTrigger(PgConnection& conn, const QString& serverTable) {
    runFormatted(conn,
                 QStringLiteral("CREATE TRIGGER qb_writes AFTER INSERT OR UPDATE OR DELETE OR "
                                "TRUNCATE ON %1$I.%2$I FOR EACH STATEMENT EXECUTE FUNCTION "
                                "%1$I.qb_note_write()"),
                 serverTable);
}

// Counts once a transaction: a run of statements in one transaction adds
// one (counting each would leave a long chain of row versions to walk).
const QString Body = QStringLiteral(
    "BEGIN IF current_setting('qb.counted', true) IS DISTINCT FROM txid_current()::text THEN "
    "PERFORM set_config('qb.counted', txid_current()::text, true); INSERT INTO qb_writes AS w "
    "(writer, n) VALUES (pg_backend_pid(), 1) ON CONFLICT (writer) DO UPDATE SET n = w.n + 1; "
    "END IF; RETURN NULL; END");

// Every role that writes the tables runs the trigger; the function writes
// the count with its owner's rights.
void makeFunction(PgConnection& conn) {
    runFormatted(conn,
                 QStringLiteral("CREATE OR REPLACE FUNCTION %1$I.qb_note_write() RETURNS trigger "
                                "LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1$I, "
                                "pg_temp AS %2$L"),
                 Body);
}

bool present(PgConnection& conn) {
    return conn
        .scalar(QStringLiteral("SELECT to_regclass('qb_writes') IS NOT NULL AND "
                               "to_regprocedure('qb_note_write()') IS NOT NULL"))
        .toBool();
}

} // namespace

void ensure(PgConnection& conn) {
    if (!present(conn)) {
        if (!conn.scalar(QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')"))
                 .toBool())
            return;
        conn.begin();
        try {
            conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS qb_writes (writer INTEGER "
                                     "PRIMARY KEY, n BIGINT NOT NULL)"));
            makeFunction(conn);
            conn.exec(QStringLiteral("GRANT SELECT ON qb_writes TO PUBLIC"));
            conn.commit();
        } catch (...) {
            if (conn.inTransaction())
                conn.rollback();
            throw;
        }
    }
    // A function of an earlier build is made anew by its owner.
    if (conn.scalar(QStringLiteral("SELECT prosrc <> $1 AND pg_has_role(proowner, 'USAGE') FROM "
                                   "pg_proc WHERE oid = to_regprocedure('qb_note_write()')"),
                    {Body})
            .toBool())
        makeFunction(conn);
    const PgResult missing = conn.exec(QStringLiteral(
        "SELECT c.relname FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace "
        "AND c.relkind = 'r' AND c.relname <> 'qb_writes' AND pg_has_role(c.relowner, 'USAGE') "
        "AND NOT EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = "
        "'qb_writes')"));
    for (int row = 0; row < missing.rowCount(); ++row)
        addTrigger(conn, missing.value(row, 0).toString());
}

void countWritesOn(PgConnection& conn, const QString& serverTable) {
    if (serverTable == Table || !present(conn) || counts(conn, serverTable))
        return;
    addTrigger(conn, serverTable);
}

bool counts(PgConnection& conn, const QString& serverTable) {
    return conn
        .scalar(QStringLiteral("SELECT to_regclass('qb_writes') IS NOT NULL AND EXISTS (SELECT 1 "
                               "FROM pg_trigger WHERE tgrelid = to_regclass($1) AND tgname = "
                               "'qb_writes')"),
                {serverTable})
        .toBool();
}

QString othersSql() {
    return QStringLiteral(
        "SELECT coalesce(sum(n), 0)::bigint FROM qb_writes WHERE writer <> pg_backend_pid()");
}

} // namespace qb::writecounter
