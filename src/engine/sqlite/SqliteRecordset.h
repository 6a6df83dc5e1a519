#pragma once

#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/sqlite/CaseFoldedOrder.h"
#include "engine/sqlite/SqliteStatement.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>

namespace qb {

class SqliteDatabase;

// The dynaset of the file form (Recordset.h): the keys are SQLite's row ids.
class SqliteRecordset final : public Recordset {
public:
    // sqlOrTable: a table name, or "SELECT columns FROM table [WHERE ...]
    // [ORDER BY ...]" over one table; each "?" takes the next element of params.
    SqliteRecordset(SqliteDatabase& db, const QString& sqlOrTable, const QVariantList& params = {});
    ~SqliteRecordset() override;

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    bool isBOF() const override;
    bool isEOF() const override;
    bool hasCurrent() const override { return !isBOF() && !isEOF() && !onDeleted_; }
    int RecordCount() const override { return keys_.size(); }
    int AbsolutePosition() const override { return pos_; }
    void setAbsolutePosition(int pos) override;

    void FindFirst(const QString& criteria, const QVariantList& params = {}) override;
    void FindNext(const QString& criteria, const QVariantList& params = {}) override;
    void FindLast(const QString& criteria, const QVariantList& params = {}) override;
    void FindPrevious(const QString& criteria, const QVariantList& params = {}) override;
    bool NoMatch() const override { return noMatch_; }
    QVector<int> FindAll(const QString& criteria, const QVariantList& params = {}) override;

    void Requery() override;

    QVariant field(const QString& name) const override;
    QString text(const QString& name) const override;
    QStringList fieldNames() const override;
    int fieldIndex(const QString& name) const override;
    QVariant field(int index) const override;
    QString text(int index) const override;
    qint64 currentKey() const override;

    void Edit() override;
    void AddNew() override;
    void setField(const QString& name, const QVariant& value) override;
    void Update() override;
    void CancelUpdate() override;
    bool editing() const override { return editMode_ != EditMode::None; }
    void Delete() override;

    std::unique_ptr<Recordset> Clone() const override;
    void Close() override;
    bool isOpen() const override { return db_ != nullptr; }

    void setReadAhead(int rows, const QStringList& fields = {}) override;

    QVector<QVariantList> readRowsAt(const QVector<int>& positions,
                                     const QStringList& fields) const override;

    static constexpr int DefaultRowsPerRead = 1024;
    void readRowsInFileOrder(const QStringList& fields,
                             const std::function<bool(int, std::span<const QVariant>)>& row,
                             int rowsPerRead = DefaultRowsPerRead) const override;

    Database& database() const override;
    const QString& table() const override { return table_; }

private:
    friend class SqliteDatabase;

    SqliteRecordset(const SqliteRecordset& other);
    void prepare();
    void loadKeys();
    void loadCurrent() const;
    bool readBlock(qint64 key) const;
    int find(const QString& criteria, const QVariantList& params, int from, int step);
    void readMatches(const QString& criteria, const QVariantList& params);
    void ensureOpen() const;
    void ensureCurrent() const;
    void leaveRow();
    int columnOf(const QString& name) const;
    void indexColumns() const;
    QVariant currentValue(int index) const;
    QString tableColumn(const QString& name) const;
    bool readRow(SqliteStatement& st, qint64 key, QVariantList* values) const;
    // "key.column, ..." for the fields, which must be columns of the table.
    QString selectedColumns(const QStringList& fields) const;
    // "SELECT key.rowid, <columns> ... WHERE key.rowid IN (?, ...)" for
    // `keys` keys, and its rows for the bound keys by row id (a key given
    // twice reads its row once).
    SqliteStatement rowsByKeyStatement(const QString& columns, int keys) const;
    static void readRowsByKey(SqliteStatement& st, const QVariantList& keys,
                              QHash<qint64, QVariantList>& rows);
    SqliteStatement& writeStatement(const QString& sql);

    enum class EditMode { None, Edit, AddNew };

    SqliteDatabase* db_;
    QString sql_;        // the query as translated, selecting the row ids in order
    QString rowSql_;     // the query reading one row by its id
    QString columnsSql_; // the column list of the query
    QString fromSql_;    // "table [alias]" as the query names it
    QString keyRef_;     // the name the row id is qualified with
    QString table_;      // the table the rows come from
    std::shared_ptr<const CaseFoldedOrder> order_; // null when SQLite's order is final
    QVariantList params_;
    QVector<qint64> keys_;
    int pos_ = -1;
    bool onDeleted_ = false;
    bool noMatch_ = false;
    mutable qint64 cachedKey_ = 0;
    mutable bool cacheValid_ = false;
    mutable QStringList columns_;
    mutable QHash<QString, int> columnIndex_; // by name as the query gives it and upper-cased
    mutable QVariantList values_;
    QStringList tableColumns_; // every column of the table
    EditMode editMode_ = EditMode::None;
    QHash<QString, QVariant> buffer_; // by upper-case column name
    QStringList bufferOrder_;         // table column names in the order set
    QVariantList editSnapshot_;       // the row as it was at Edit
    qint64 editKey_ = 0;

    mutable SqliteStatement keyStmt_;
    mutable SqliteStatement rowStmt_;
    int readAhead_ = 1;
    int direction_ = 1;
    mutable SqliteStatement blockStmt_;
    mutable QHash<qint64, QVariantList> block_; // rows read ahead, by key
    QVector<int> blockColumns_;                 // the columns read ahead; empty: all
    mutable bool partialRow_ = false;           // values_ holds only blockColumns_
    mutable QElapsedTimer blockAge_;
    mutable qint64 blockChanges_ = -1;
    mutable SqliteStatement checkStmt_; // the whole table row, for the Edit snapshot
    SqliteStatement versionStmt_;       // PRAGMA data_version
    std::unordered_map<QString, std::unique_ptr<SqliteStatement>> writeStmts_; // by SQL

    // Rows matching the last criteria, reused by FindNext while nothing in the
    // file changed.
    QString findCriteria_;
    QVariantList findParams_;
    qint64 findDataVersion_ = -1;
    qint64 findChanges_ = -1;
    QVector<qint64> findMatches_; // sorted
};

} // namespace qb
