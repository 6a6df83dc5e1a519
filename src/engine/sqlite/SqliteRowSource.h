#pragma once

#include "engine/OwnWrites.h"
#include "engine/RowSource.h"
#include "engine/sqlite/CaseFoldedOrder.h"
#include "engine/sqlite/SqliteStatement.h"

#include <QHash>
#include <memory>
#include <unordered_map>

namespace qb {

class SqliteDatabase;

// The rows of a dynaset on a database file: the keys are SQLite's row ids.
// Text columns are sorted by the built-in NOCASE (which an index of that
// collation serves) and put into the order that ignores case for non-ASCII
// letters too (CaseFoldedOrder).
class SqliteRowSource final : public RowSource {
public:
    // sqlOrTable: a table name, or "SELECT columns FROM table [WHERE ...]
    // [ORDER BY ...]" over one table; each "?" takes the next element of params.
    SqliteRowSource(SqliteDatabase& db, const QString& sqlOrTable, const QVariantList& params);

    std::unique_ptr<RowSource> clone() const override;
    bool isOpen() const override;
    QString table() const override { return table_; }
    QStringList columns() const override;
    QStringList tableColumns() const override { return tableColumns_; }

    QVector<qint64> keys() override;
    bool readRow(qint64 key, QVariantList* values) override;
    bool readTableRow(qint64 key, QVariantList* values) override;
    void readRows(const QVariantList& keys, const QStringList& tableColumns,
                  QHash<qint64, QVariantList>& rows) override;
    int readKeyRange(const QStringList& tableColumns, qint64 from, qint64 to, int limit,
                     std::vector<qint64>& keys, std::vector<QVariant>& values) override;
    QVector<qint64> matchingKeys(const QString& criteria, const QVariantList& params) override;

    qint64 ownChanges() const override;
    qint64 ownKeyChanges() const override;
    qint64 dataVersion() override;

    qint64 insertRow(const QStringList& tableColumns, const QVariantList& values) override;
    int updateRow(qint64 key, const QStringList& tableColumns, const QVariantList& values) override;
    int deleteRow(qint64 key) override;

private:
    SqliteRowSource(const SqliteRowSource& other);
    void prepare();
    bool read(SqliteStatement& st, qint64 key, QVariantList* values) const;
    // "key.column, ..." for the table columns; the query's columns for none.
    QString columnList(const QStringList& tableColumns) const;
    SqliteStatement& statement(const QString& sql);

    SqliteDatabase* db_;
    QString sql_;        // the query as translated, selecting the row ids in order
    QString rowSql_;     // the query reading one row by its id
    QString columnsSql_; // the column list of the query
    QString fromSql_;    // "table [alias]" as the query names it
    QString keyRef_;     // the name the row id is qualified with
    QString table_;      // the table the rows come from
    QueryReach reach_;   // what the rows depend on
    std::shared_ptr<const CaseFoldedOrder> order_; // null when SQLite's order is final
    QVariantList params_;
    QStringList tableColumns_;

    SqliteStatement keyStmt_;
    SqliteStatement rowStmt_;
    SqliteStatement checkStmt_;   // the whole table row, for the Edit snapshot
    SqliteStatement versionStmt_; // PRAGMA data_version
    std::unordered_map<QString, std::unique_ptr<SqliteStatement>> statements_; // by SQL
};

} // namespace qb
