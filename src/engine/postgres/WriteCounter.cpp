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

// The triggers of one table: every INSERT, DELETE and TRUNCATE counts as
// changing its rows; an UPDATE counts under each column whose value it
// changed, told from the rows before and after (by the key; a table without
// the key counts its updates as changing its rows).
void addTriggers(PgConnection& conn, const QString& serverTable) {
    const bool keyed = conn.scalar(QStringLiteral("SELECT count(*) FROM pg_attribute WHERE "
                                                  "attrelid = to_regclass($1) AND attname = "
                                                  "'qb_rowid' AND NOT attisdropped"),
                                   {serverTable})
                           .toInt() > 0;
    runFormatted(conn,
                 QStringLiteral("CREATE TRIGGER qb_writes AFTER INSERT OR DELETE OR TRUNCATE") +
                     (keyed ? QString() : QStringLiteral(" OR UPDATE")) +
                     QStringLiteral(" ON %1$I.%2$I FOR EACH STATEMENT EXECUTE FUNCTION "
                                    "%1$I.qb_note_write()"),
                 serverTable);
    if (keyed)
        runFormatted(conn,
                     QStringLiteral("CREATE TRIGGER qb_updates AFTER UPDATE ON %1$I.%2$I "
                                    "REFERENCING OLD TABLE AS qb_old NEW TABLE AS qb_new FOR EACH "
                                    "STATEMENT EXECUTE FUNCTION %1$I.qb_note_write()"),
                     serverTable);
}

// Each (table, column) counts once a transaction: a run of statements in
// one transaction adds one (counting each would leave a long chain of row
// versions of the count to walk). Column '' stands for the rows themselves,
// and for an update of more than 1,000 rows, whose columns are not compared.
const QString Body = QStringLiteral(
    "DECLARE tx text := txid_current()::text; cols text[] := ARRAY['']; c text; mark text; "
    "BEGIN "
    "IF TG_OP = 'UPDATE' AND TG_NAME = 'qb_updates' THEN "
    "IF (SELECT count(*) FROM (SELECT 1 FROM qb_old LIMIT 1001) AS s) <= 1000 THEN "
    "SELECT coalesce(array_agg(DISTINCT e.key), '{}') INTO cols FROM qb_old o JOIN qb_new n "
    "USING (qb_rowid), jsonb_each(to_jsonb(n)) e WHERE to_jsonb(o) -> e.key IS DISTINCT FROM "
    "e.value; "
    "END IF; END IF; "
    "FOREACH c IN ARRAY cols LOOP "
    "mark := 'qb.w' || md5(TG_TABLE_NAME || '.' || c); "
    "IF current_setting(mark, true) IS DISTINCT FROM tx THEN "
    "PERFORM set_config(mark, tx, true); "
    "INSERT INTO qb_writes AS w (writer, tbl, col, n) VALUES (pg_backend_pid(), TG_TABLE_NAME, "
    "c, 1) ON CONFLICT (writer, tbl, col) DO UPDATE SET n = w.n + 1; "
    "END IF; END LOOP; RETURN NULL; END");

// The counts of sessions that have ended, folded into writer 0 (the sums
// stay as they were): run by every program at its opening.
const QString FoldBody = QStringLiteral(
    "WITH gone AS (DELETE FROM qb_writes WHERE writer <> 0 AND writer NOT IN (SELECT pid FROM "
    "pg_stat_activity WHERE pid IS NOT NULL) RETURNING tbl, col, n) INSERT INTO qb_writes AS w "
    "(writer, tbl, col, n) SELECT 0, tbl, col, sum(n) FROM gone GROUP BY tbl, col ON CONFLICT "
    "(writer, tbl, col) DO UPDATE SET n = w.n + excluded.n");

// Every role that writes the tables runs the trigger; the functions write
// the count with their owner's rights.
void makeFunctions(PgConnection& conn) {
    runFormatted(conn,
                 QStringLiteral("CREATE OR REPLACE FUNCTION %1$I.qb_note_write() RETURNS trigger "
                                "LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1$I, "
                                "pg_temp AS %2$L"),
                 Body);
    runFormatted(conn,
                 QStringLiteral("CREATE OR REPLACE FUNCTION %1$I.qb_fold_writes() RETURNS void "
                                "LANGUAGE sql SECURITY DEFINER SET search_path = %1$I, pg_temp "
                                "AS %2$L"),
                 FoldBody);
}

bool present(PgConnection& conn) {
    return conn
        .scalar(QStringLiteral("SELECT to_regclass('qb_writes') IS NOT NULL AND "
                               "to_regprocedure('qb_note_write()') IS NOT NULL AND "
                               "to_regprocedure('qb_fold_writes()') IS NOT NULL"))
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
            conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS qb_writes (writer INTEGER NOT "
                                     "NULL, tbl TEXT NOT NULL, col TEXT NOT NULL, n BIGINT NOT "
                                     "NULL, PRIMARY KEY (writer, tbl, col))"));
            makeFunctions(conn);
            conn.exec(QStringLiteral("GRANT SELECT ON qb_writes TO PUBLIC"));
            conn.commit();
        } catch (...) {
            if (conn.inTransaction())
                conn.rollback();
            throw;
        }
    }
    if (!present(conn))
        return;
    // Functions of an earlier build are made anew by their owner.
    if (conn.scalar(QStringLiteral("SELECT prosrc <> $1 AND pg_has_role(proowner, 'USAGE') FROM "
                                   "pg_proc WHERE oid = to_regprocedure('qb_note_write()')"),
                    {Body})
            .toBool())
        makeFunctions(conn);
    conn.exec(QStringLiteral("SELECT qb_fold_writes()"));
    const PgResult missing = conn.exec(QStringLiteral(
        "SELECT c.relname FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace "
        "AND c.relkind = 'r' AND c.relname <> 'qb_writes' AND pg_has_role(c.relowner, 'USAGE') "
        "AND NOT EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = "
        "'qb_writes')"));
    for (int row = 0; row < missing.rowCount(); ++row)
        addTriggers(conn, missing.value(row, 0).toString());
}

void countWritesOn(PgConnection& conn, const QString& serverTable) {
    if (serverTable == Table || !present(conn) || counts(conn, serverTable))
        return;
    addTriggers(conn, serverTable);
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
    return QStringLiteral("SELECT coalesce(sum(n), 0)::bigint FROM qb_writes WHERE writer <> "
                          "pg_backend_pid() AND ($1::text IS NULL OR tbl = $1 AND (col = '' OR "
                          "col = ANY ($2::text[])))");
}

} // namespace qb::writecounter
