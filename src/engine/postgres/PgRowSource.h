#pragma once

#include "engine/OwnWrites.h"
#include "engine/RowSource.h"

namespace qb {

class PgDatabase;

// The rows of a dynaset on a PostgreSQL server: the keys are the tables'
// own key column (PgSql.h), the order the one the server sorts in (text in
// the collation that ignores case), ties broken by the key so that the
// order stays the same from one reading to the next.
class PgRowSource final : public RowSource {
public:
    // sqlOrTable: a table name, or "SELECT columns FROM table [WHERE ...]
    // [ORDER BY ...]" over one table; each "?" takes the next element of params.
    PgRowSource(PgDatabase& db, const QString& sqlOrTable, const QVariantList& params);

    std::unique_ptr<RowSource> clone() const override;
    bool isOpen() const override;
    QString table() const override { return table_; }
    QStringList columns() const override { return columns_; }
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
    // The other sessions' writes that reach the query's rows or the columns
    // of its conditions and order, where the server counts them
    // (WriteCounter.h); else the server's next transaction number while
    // no write transaction is under way anywhere on it (it moves with every
    // write that commits, this session's too), -1 while one is.
    qint64 dataVersion() override;

    qint64 insertRow(const QStringList& tableColumns, const QVariantList& values) override;
    int updateRow(qint64 key, const QStringList& tableColumns, const QVariantList& values) override;
    int deleteRow(qint64 key) override;

private:
    bool readOne(const QString& sql, qint64 key, QVariantList* values);
    // "key.column, ..." for the table columns; the query's columns for none.
    QString columnList(const QStringList& tableColumns) const;

    PgDatabase* db_;
    QString table_;         // as the program names it
    QueryReach reach_;      // what the rows depend on
    QString othersColumns_; // its columns as a text[] for the other sessions' writes
    QString tableSql_;      // as the server does
    QString fromSql_;       // "table [alias]" as the server reads it
    QString keyRef_;        // what the key is qualified with
    QString columnsSql_;    // the query's columns
    QString keysSql_;       // the keys in the query's order
    QVariantList keysParams_;
    QString rowSql_; // the query's columns of one row by its key
    QString tableRowSql_;
    QString findSql_;      // the start of the search for rows meeting criteria
    QString tableInQuery_; // the table as the query names it
    QStringList columns_;
    QStringList tableColumns_;
};

} // namespace qb
