/*
 * Supplies a recordset with its rows from PostgreSQL. The constructor parses the query once and
 * keeps ready-made SQL; keys() then fetches the row keys in the query's order, and the read
 * methods fetch contents by key, one row or many at a time. Inserts, updates and deletes go to the
 * query's table by the same key. dataVersion() and the own-change counts let a caller notice that
 * what it read may be out of date. All statements pass through PgDatabase::run, so the database
 * must outlive this object.
 */
#include "engine/postgres/PgRowSource.h"

#include "engine/EngineError.h"
#include "engine/JetSql.h"
#include "engine/postgres/PgDatabase.h"
#include "engine/postgres/PgResult.h"
#include "engine/postgres/PgSql.h"
#include "engine/postgres/WriteCounter.h"

namespace qb {

namespace {

// Used where SQL is written directly for the server. Text that still goes through translation says
// rowid instead.
const QString Key = QString::fromLatin1(pgsql::KeyColumn);

// The first statement of a translation (a query translates to one).
pgsql::PgStatement translated(PgDatabase& db, const QString& sql, const QVariantList& params,
                              const QString& table) {
    return pgsql::translate(sql, params, db.textColumnNames(table)).front();
}

} // namespace

PgRowSource::PgRowSource(PgDatabase& db, const QString& sqlOrTable, const QVariantList& params)
    : db_(&db) {
    const jetsql::SelectQuery q =
        jetsql::parseSelect(jetsql::toDialect(sqlOrTable, jetsql::Dialect::Postgres));
    table_ = db.spelling(q.table.toLower());
    reach_ = queryReach(q.table, q.tail);
    tableSql_ = pgsql::name(q.table);
    // Must be set before the first call of columnList(), which puts it in front of each column.
    keyRef_ = pgsql::name(q.keyRef);
    tableColumns_ = db.fieldNames(q.table);
    if (tableColumns_.isEmpty())
        throw EngineError(err::TableNotFound, QStringLiteral("There is no table named ") + q.table);
    // A bare * is spelled out as the fields fieldNames() gives for the key table. The list is
    // known not to be empty here, so columnList() does not fall back to columnsSql_, which has no
    // value yet.
    QString columns = q.columns.trimmed();
    if (columns == QLatin1String("*"))
        columns = columnList(tableColumns_);
    // The 0 only fills the place of the key for the translation. Just the SQL text is kept, and
    // readOne() passes the real key.
    const pgsql::PgStatement row =
        translated(db,
                   QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + q.from +
                       QStringLiteral(" WHERE ") + q.keyRef + QStringLiteral(".rowid = ?"),
                   {0}, q.table);
    rowSql_ = row.sql;
    columnsSql_ = columns;
    // Translates a whole statement, since a FROM clause alone is not one, then cuts off the 14
    // characters of "SELECT 1 FROM ". This relies on the translation leaving that beginning as it
    // is.
    fromSql_ = translated(db, QStringLiteral("SELECT 1 FROM ") + q.from, {}, q.table)
                   .sql.mid(QStringLiteral("SELECT 1 FROM ").size());
    tableRowSql_ = QStringLiteral("SELECT ") + columnList(tableColumns_) +
                   QStringLiteral(" FROM ") + fromSql_ + QStringLiteral(" WHERE ") + keyRef_ +
                   QLatin1Char('.') + Key + QStringLiteral(" = $1");
    // Left untranslated and with its parenthesis open: matchingKeys() adds the criteria and
    // translates the whole.
    findSql_ = QStringLiteral("SELECT ") + q.keyRef + QStringLiteral(".rowid FROM ") + q.from +
               QStringLiteral(" WHERE (");
    tableInQuery_ = q.table;

    // The keys in the query's order, ties broken by the key.
    const pgsql::PgStatement tail =
        pgsql::translateTail(q.tail, params, db.textColumnNames(q.table));
    // A tail ending in "ORDER BY b" gets a comma and the key, one without an order gets "ORDER BY"
    // and the key. A tail with LIMIT is left alone, because nothing can be added to the order
    // after it.
    QString order = tail.sql;
    const bool ordered = order.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive);
    const bool limited = order.contains(QLatin1String(" LIMIT "), Qt::CaseInsensitive);
    if (!limited)
        order += (ordered ? QStringLiteral(", ") : QStringLiteral(" ORDER BY ")) + keyRef_ +
                 QLatin1Char('.') + Key;
    keysSql_ = QStringLiteral("SELECT ") + keyRef_ + QLatin1Char('.') + Key +
               QStringLiteral(" FROM ") + fromSql_ + order;
    // The SELECT and FROM parts put in front of the tail bring no parameters of their own, so the
    // tail's numbering still fits.
    keysParams_ = tail.params;

    // The query's column names as the program spells them.
    const PgResult shape = db.run(rowSql_, {qint64(-1)});
    // Only the column names are read, and a result without rows has them too, so key -1 need not
    // exist. Running the query here also makes a column the server does not know fail at opening
    // rather than at the first read.
    for (int i = 0; i < shape.columnCount(); ++i)
        columns_ << db.spelling(shape.columnName(i));
}

// Copies the finished SQL, so nothing is parsed or asked of the server again. Both objects use the
// same database.
std::unique_ptr<RowSource> PgRowSource::clone() const {
    return std::make_unique<PgRowSource>(*this);
}

bool PgRowSource::isOpen() const {
    return true; // the dynaset is closed with its database
}

// An empty list means the query's own columns; otherwise each name is qualified, so that it stays
// unambiguous when the FROM clause joins tables.
QString PgRowSource::columnList(const QStringList& tableColumns) const {
    if (tableColumns.isEmpty())
        return columnsSql_;
    QStringList names;
    for (const QString& column : tableColumns)
        names << keyRef_ + QLatin1Char('.') + pgsql::name(column);
    return names.join(QStringLiteral(", "));
}

// The keys are a list as of this moment. A row deleted afterwards keeps its place here and shows
// up as a failed read.
QVector<qint64> PgRowSource::keys() {
    const PgResult r = db_->run(keysSql_, keysParams_);
    QVector<qint64> keys;
    keys.reserve(r.rowCount());
    for (int row = 0; row < r.rowCount(); ++row)
        keys.append(r.value(row, 0).toLongLong());
    return keys;
}

// The SQL must take the key as its one parameter. When the row is gone, values is left untouched
// and the result is false.
bool PgRowSource::readOne(const QString& sql, qint64 key, QVariantList* values) {
    const PgResult r = db_->run(sql, {key});
    if (r.rowCount() == 0)
        return false;
    values->clear();
    values->reserve(r.columnCount());
    for (int i = 0; i < r.columnCount(); ++i)
        values->append(r.value(0, i));
    return true;
}

bool PgRowSource::readRow(qint64 key, QVariantList* values) {
    return readOne(rowSql_, key, values);
}

// Reads all the table's fields, where readRow() reads the columns the query chose.
bool PgRowSource::readTableRow(qint64 key, QVariantList* values) {
    return readOne(tableRowSql_, key, values);
}

void PgRowSource::readRows(const QVariantList& keys, const QStringList& tableColumns,
                           QHash<qint64, QVariantList>& rows) {
    QStringList list;
    for (const QVariant& key : keys)
        list << QString::number(key.toLongLong());
    // The keys travel as one array parameter, 3 and 7 as "{3,7}", so the statement's text is the
    // same for any number of keys. Rows come back in no set order and a missing key gets no entry,
    // hence the key in column 0 and the hash. Entries already in rows stay unless their key is
    // read again.
    const PgResult r =
        db_->run(QStringLiteral("SELECT ") + keyRef_ + QLatin1Char('.') + Key +
                     QStringLiteral(", ") + columnList(tableColumns) + QStringLiteral(" FROM ") +
                     fromSql_ + QStringLiteral(" WHERE ") + keyRef_ + QLatin1Char('.') + Key +
                     QStringLiteral(" = ANY ($1::bigint[])"),
                 {QLatin1Char('{') + list.join(QLatin1Char(',')) + QLatin1Char('}')});
    for (int row = 0; row < r.rowCount(); ++row) {
        QVariantList values;
        values.reserve(r.columnCount() - 1);
        for (int i = 1; i < r.columnCount(); ++i)
            values.append(r.value(row, i));
        rows.insert(r.value(row, 0).toLongLong(), std::move(values));
    }
}

// Both ends belong to the range. Keys and values are appended, the values flat: three rows of two
// columns add 3 keys and 6 values. A return below limit means the range holds no more; otherwise
// the next call can start one past the last key.
int PgRowSource::readKeyRange(const QStringList& tableColumns, qint64 from, qint64 to, int limit,
                              std::vector<qint64>& keys, std::vector<QVariant>& values) {
    const QString key = keyRef_ + QLatin1Char('.') + Key;
    const PgResult r =
        db_->run(QStringLiteral("SELECT ") + key + QStringLiteral(", ") + columnList(tableColumns) +
                     QStringLiteral(" FROM ") + fromSql_ + QStringLiteral(" WHERE ") + key +
                     QStringLiteral(" BETWEEN $1 AND $2 ORDER BY ") + key +
                     QStringLiteral(" LIMIT ") + QString::number(limit),
                 {from, to});
    for (int row = 0; row < r.rowCount(); ++row) {
        keys.push_back(r.value(row, 0).toLongLong());
        for (int i = 1; i < r.columnCount(); ++i)
            values.push_back(r.value(row, i));
    }
    return r.rowCount();
}

// Searches the query's FROM without its tail, so keys outside the query's own selection can be
// among the result, and their order is not that of keys().
QVector<qint64> PgRowSource::matchingKeys(const QString& criteria, const QVariantList& params) {
    PgResult r;
    try {
        r = db_->run(
            translated(*db_, pgsql::matchingSql(findSql_, criteria), params, tableInQuery_));
    } catch (const EngineError& e) {
        // Criteria naming no column are not valid criteria, as on a file.
        if (e.number() == err::ItemNotFound)
            throw EngineError(err::SyntaxError, e.description());
        throw;
    }
    QVector<qint64> keys;
    keys.reserve(r.rowCount());
    for (int row = 0; row < r.rowCount(); ++row)
        keys.append(r.value(row, 0).toLongLong());
    return keys;
}

qint64 PgRowSource::dataVersion() {
    // With a write counter the answer covers just the table and columns this query depends on.
    // Without one, the server's transaction numbers have to serve.
    if (db_->countsWrites(tableSql_)) {
        static const QString others = writecounter::othersSql();
        if (reach_.everything)
            return db_->run(others, {QVariant(), QString()}).value(0, 0).toLongLong();
        // Built once, as reach_ is set in the constructor. Even without columns the text becomes
        // "{}", so it is not built again.
        if (othersColumns_.isEmpty()) {
            // The columns as a text[] literal, each quoted.
            QStringList quoted;
            for (const QString& column : reach_.columns) {
                QString c = column.toLower();
                // Backslashes go first; in the other order the one put before a quote would itself
                // be doubled.
                c.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                c.replace(QLatin1Char('"'), QLatin1String("\\\""));
                quoted << QLatin1Char('"') + c + QLatin1Char('"');
            }
            othersColumns_ = QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
        }
        // The table name is passed as a value to compare, not as an identifier, so its quotes have
        // to come off.
        return db_->run(others, {jetsql::unquoteName(tableSql_), othersColumns_})
            .value(0, 0)
            .toLongLong();
    }
    // The upper bound alone can miss a commit. With transaction 100 still running and 101 finished
    // it is 102, and it stays 102 when 100 commits. So while any are in progress the answer is -1,
    // no usable version. The number moves with writes to other tables too, so a change means only
    // that this data may have changed.
    const PgResult r = db_->run(QStringLiteral(
        "SELECT pg_snapshot_xmax(s)::text::bigint, (SELECT count(*) FROM pg_snapshot_xip(s)) "
        "FROM pg_current_snapshot() AS s"));
    if (r.rowCount() != 1 || r.value(0, 1).toLongLong() != 0)
        return -1;
    return r.value(0, 0).toLongLong();
}

qint64 PgRowSource::ownChanges() const {
    return db_->ownWrites().count();
}

// Narrower than ownChanges(): only writes that touch what the query depends on count here.
qint64 PgRowSource::ownKeyChanges() const {
    return db_->ownWrites().touching(reach_);
}

// The values must match the columns in number and order. Without columns the statement needs
// DEFAULT VALUES, as an empty column list is not valid SQL.
qint64 PgRowSource::insertRow(const QStringList& tableColumns, const QVariantList& values) {
    QString sql = QStringLiteral("INSERT INTO ") + tableSql_;
    if (tableColumns.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names;
        QStringList marks;
        for (qsizetype i = 0; i < tableColumns.size(); ++i) {
            names << pgsql::name(tableColumns[i]);
            marks << QLatin1Char('$') + QString::number(i + 1);
        }
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    db_->run(sql, values);
    // Must follow the insert directly, since the database keeps just the latest key.
    return db_->lastInsertRowId();
}

// The key is the last parameter: with two columns they take $1 and $2 and the key $3. At least one
// column is needed for a valid SET. A return of 0 means no row has that key any more.
int PgRowSource::updateRow(qint64 key, const QStringList& tableColumns,
                           const QVariantList& values) {
    QStringList sets;
    for (qsizetype i = 0; i < tableColumns.size(); ++i)
        sets << pgsql::name(tableColumns[i]) + QStringLiteral(" = $") + QString::number(i + 1);
    return db_
        ->run(QStringLiteral("UPDATE ") + tableSql_ + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + Key +
                  QStringLiteral(" = $") + QString::number(tableColumns.size() + 1),
              QVariantList(values) << key)
        .affectedRows();
}

// Returns 0 when the row was already gone, which is not an error here.
int PgRowSource::deleteRow(qint64 key) {
    return db_
        ->run(QStringLiteral("DELETE FROM ") + tableSql_ + QStringLiteral(" WHERE ") + Key +
                  QStringLiteral(" = $1"),
              {key})
        .affectedRows();
}

} // namespace qb
