/*
 * Turns one query over a single table into a source of row ids and of rows read by those ids. The
 * constructor splits the query into a key statement, which carries its condition and order, and a
 * row statement, which looks up a single id. Callers take the ids from keys() and pass them to the
 * read, update and delete methods, so a row is addressed by its rowid throughout. The change
 * counters let a caller tell whether ids or rows it holds may be out of date.
 */
#include "engine/sqlite/SqliteRowSource.h"

#include "engine/CaseRules.h"
#include "engine/JetSql.h"
#include "engine/sqlite/SqliteDatabase.h"

#include <algorithm>
#include <sqlite3.h>

namespace qb {

namespace {

// Doubling the inner quotes keeps a name such as a"b one identifier: it becomes "a""b".
QString quoteName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

// Throws when the database is closed, before anything is parsed or prepared. With fromSql_ and
// keyRef_ both t and the column list a, the row query reads SELECT a FROM t WHERE t.rowid = ?.
SqliteRowSource::SqliteRowSource(SqliteDatabase& db, const QString& sqlOrTable,
                                 const QVariantList& params)
    : db_(&db), params_(params) {
    if (!db.handle())
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    const jetsql::SelectQuery q = jetsql::parseSelect(jetsql::toSqlite(sqlOrTable));
    table_ = q.table;
    reach_ = queryReach(q.table, q.tail);
    fromSql_ = q.from;
    keyRef_ = q.keyRef;
    // Conditions and the order ignore letter case; the sort values come with
    // the keys so that non-ASCII letters can be put into their place.
    jetsql::CaseIgnoringTail tail = jetsql::ignoreCaseInTail(q.tail, db.textColumnNames(table_));
    // One text term is enough to need the second sort, and then all terms go along, because the
    // others still take part in the order. Without a text term order_ stays null and SQLite's
    // order is final.
    const bool anyText = std::any_of(tail.terms.begin(), tail.terms.end(),
                                     [](const jetsql::SortTerm& t) { return t.text; });
    if (anyText)
        order_ = std::make_shared<CaseFoldedOrder>(std::move(tail.terms));
    // The row id is column 0 with or without sort values after it; keys() relies on that.
    sql_ = QStringLiteral("SELECT ") + keyRef_ + QStringLiteral(".rowid");
    if (order_)
        for (const jetsql::SortTerm& term : order_->terms())
            sql_ += QStringLiteral(", ") + term.expression;
    sql_ += QStringLiteral(" FROM ") + fromSql_ + tail.tail;
    columnsSql_ = q.columns;
    // The query's own condition is left out here, so a row can still be read by its id after an
    // edit has made it stop matching.
    rowSql_ = QStringLiteral("SELECT ") + q.columns + QStringLiteral(" FROM ") + fromSql_ +
              QStringLiteral(" WHERE ") + keyRef_ + QStringLiteral(".rowid = ?");
    prepare();
}

// The copy shares order_ but prepares its own statements, so stepping or binding one source does
// not disturb the other.
SqliteRowSource::SqliteRowSource(const SqliteRowSource& other)
    : RowSource(), db_(other.db_), sql_(other.sql_), rowSql_(other.rowSql_),
      columnsSql_(other.columnsSql_), fromSql_(other.fromSql_), keyRef_(other.keyRef_),
      table_(other.table_), reach_(other.reach_), order_(other.order_), params_(other.params_) {
    prepare();
}

std::unique_ptr<RowSource> SqliteRowSource::clone() const {
    return std::unique_ptr<RowSource>(new SqliteRowSource(*this));
}

// Needs sql_, rowSql_ and table_ to be set, so both constructors call it last.
void SqliteRowSource::prepare() {
    keyStmt_ = SqliteStatement(*db_, sql_);
    rowStmt_ = SqliteStatement(*db_, rowSql_);
    tableColumns_ = db_->fieldNames(table_);
}

bool SqliteRowSource::isOpen() const {
    return db_->handle() != nullptr;
}

// The names come from the prepared row statement without running it, so they are known even when
// the query finds no rows.
QStringList SqliteRowSource::columns() const {
    QStringList names;
    for (int i = 0; i < rowStmt_.columnCount(); ++i)
        names << rowStmt_.columnName(i);
    return names;
}

QVector<qint64> SqliteRowSource::keys() {
    keyStmt_.bind(params_);
    if (order_)
        return order_->keys(keyStmt_);
    QVector<qint64> keys;
    while (keyStmt_.step())
        keys.append(keyStmt_.int64(0));
    return keys;
}

// Returns false when no row has the key, and then leaves values as they were.
bool SqliteRowSource::read(SqliteStatement& st, qint64 key, QVariantList* values) const {
    st.bind({key});
    if (!st.step())
        return false;
    const int n = st.columnCount();
    values->clear();
    values->reserve(n);
    for (int i = 0; i < n; ++i)
        values->append(st.value(i));
    // Only one step was made, so the statement has not run to its end; the reset ends the read
    // that would otherwise stay open on the database.
    st.reset();
    return true;
}

bool SqliteRowSource::readRow(qint64 key, QVariantList* values) {
    return read(rowStmt_, key, values);
}

// Reads the whole table row, whatever columns the query selects. The statement is prepared at the
// first call.
bool SqliteRowSource::readTableRow(qint64 key, QVariantList* values) {
    if (checkStmt_.isNull())
        checkStmt_ = SqliteStatement(*db_, QStringLiteral("SELECT * FROM ") + quoteName(table_) +
                                               QStringLiteral(" WHERE rowid = ?"));
    return read(checkStmt_, key, values);
}

// An empty list stands for the query's own columns. Otherwise, with keyRef_ t, the columns a and b
// give t."a", t."b".
QString SqliteRowSource::columnList(const QStringList& tableColumns) const {
    if (tableColumns.isEmpty())
        return columnsSql_;
    QStringList names;
    for (const QString& column : tableColumns)
        names << keyRef_ + QLatin1Char('.') + quoteName(column);
    return names.join(QStringLiteral(", "));
}

// Statements are kept by their exact SQL text. The map holds pointers, so a returned reference
// stays valid when later statements are added.
SqliteStatement& SqliteRowSource::statement(const QString& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<SqliteStatement>(*db_, sql)).first;
    return *it->second;
}

// Three keys give IN (?, ?, ?), and each number of keys has its own cached statement. SQLite
// promises no order here, hence the result by row id. Keys without a row are simply missing from
// rows, and entries already in it are kept.
void SqliteRowSource::readRows(const QVariantList& keys, const QStringList& tableColumns,
                               QHash<qint64, QVariantList>& rows) {
    SqliteStatement& st =
        statement(QStringLiteral("SELECT ") + keyRef_ + QStringLiteral(".rowid, ") +
                  columnList(tableColumns) + QStringLiteral(" FROM ") + fromSql_ +
                  QStringLiteral(" WHERE ") + keyRef_ + QStringLiteral(".rowid IN (") +
                  QStringList(keys.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
    st.bind(keys);
    const int n = st.columnCount();
    while (st.step()) {
        QVariantList values;
        values.reserve(n - 1);
        for (int i = 1; i < n; ++i)
            values.append(st.value(i));
        rows.insert(st.int64(0), std::move(values));
    }
}

// Walks the table by row id, ignoring the query's condition and order. Both ends are included, so
// a caller continues from the last key plus one: with ids 3, 5 and 9, a limit of 2 and the range 1
// to 10, the first call returns 2 and the next, from 6, returns 1. Values are appended flat, one
// row after another.
int SqliteRowSource::readKeyRange(const QStringList& tableColumns, qint64 from, qint64 to,
                                  int limit, std::vector<qint64>& keys,
                                  std::vector<QVariant>& values) {
    SqliteStatement& st = statement(
        QStringLiteral("SELECT ") + keyRef_ + QStringLiteral(".rowid, ") +
        columnList(tableColumns) + QStringLiteral(" FROM ") + fromSql_ + QStringLiteral(" WHERE ") +
        keyRef_ + QStringLiteral(".rowid BETWEEN ? AND ? ORDER BY ") + keyRef_ +
        QStringLiteral(".rowid LIMIT ") + QString::number(limit));
    st.bind({from, to});
    const int width = st.columnCount() - 1;
    int rows = 0;
    while (st.step()) {
        ++rows;
        keys.push_back(st.int64(0));
        for (int i = 1; i <= width; ++i)
            values.push_back(st.value(i));
    }
    st.reset();
    return rows;
}

// Tests the criteria against the whole table, not just the rows of the query, and gives the ids in
// no promised order.
QVector<qint64> SqliteRowSource::matchingKeys(const QString& criteria, const QVariantList& params) {
    SqliteStatement st(*db_, QStringLiteral("SELECT ") + keyRef_ + QStringLiteral(".rowid FROM ") +
                                 fromSql_ + QStringLiteral(" WHERE (") +
                                 jetsql::ignoreCaseInCondition(jetsql::toSqlite(criteria),
                                                               db_->textColumnNames(table_)) +
                                 QStringLiteral(")"));
    st.bind(params);
    QVector<qint64> matches;
    while (st.step())
        matches.append(st.int64(0));
    return matches;
}

// Counts rows changed through this connection in any table; commits by other connections show only
// in dataVersion().
qint64 SqliteRowSource::ownChanges() const {
    return sqlite3_total_changes64(db_->handle());
}

// Narrower than ownChanges(): it asks only for writes touching what the query's table and tail
// reach.
qint64 SqliteRowSource::ownKeyChanges() const {
    return db_->ownWrites().touching(reach_);
}

// SQLite changes this number when another connection commits, not for this connection's own
// writes. Only equality with an earlier value has a meaning.
qint64 SqliteRowSource::dataVersion() {
    if (versionStmt_.isNull())
        versionStmt_ = SqliteStatement(*db_, QStringLiteral("PRAGMA data_version"));
    versionStmt_.step();
    const qint64 version = versionStmt_.int64(0);
    versionStmt_.reset();
    return version;
}

qint64 SqliteRowSource::insertRow(const QStringList& tableColumns, const QVariantList& values) {
    QString sql = QStringLiteral("INSERT INTO ") + quoteName(table_);
    // SQLite does not accept empty column and value lists, so a row with nothing set needs this
    // form.
    if (tableColumns.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names;
        for (const QString& column : tableColumns)
            names << quoteName(column);
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") +
               QStringList(tableColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
               QStringLiteral(")");
    }
    SqliteStatement& st = statement(sql);
    st.bind(values);
    st.run();
    // Must be read straight after the insert, since another insert on the connection would replace
    // it.
    return db_->lastInsertRowId();
}

// Needs at least one column, as SET cannot be empty; values follow the order of tableColumns.
int SqliteRowSource::updateRow(qint64 key, const QStringList& tableColumns,
                               const QVariantList& values) {
    QStringList sets;
    for (const QString& column : tableColumns)
        sets << quoteName(column) + QStringLiteral(" = ?");
    SqliteStatement& st =
        statement(QStringLiteral("UPDATE ") + quoteName(table_) + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"));
    // The key goes last because its placeholder follows those of SET: with two columns it is the
    // third parameter.
    st.bind(QVariantList(values) << key);
    return st.run();
}

int SqliteRowSource::deleteRow(qint64 key) {
    SqliteStatement& st = statement(QStringLiteral("DELETE FROM ") + quoteName(table_) +
                                    QStringLiteral(" WHERE rowid = ?"));
    st.bind({key});
    return st.run();
}

} // namespace qb
