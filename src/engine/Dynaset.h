#pragma once

#include "engine/KeySet.h"
#include "engine/Recordset.h"
#include "engine/RowSource.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>

namespace qb {

// The dynaset of every engine form (Recordset.h) over the rows its form's
// RowSource reads by key.
class Dynaset final : public Recordset {
public:
    Dynaset(Database& db, std::unique_ptr<RowSource> source);
    ~Dynaset() override;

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
    void readRowsInFileOrder(const QStringList& fields,
                             const std::function<bool(int, std::span<const QVariant>)>& row,
                             int rowsPerRead = DefaultRowsPerRead) const override;

    Database& database() const override { return *db_; }
    const QString& table() const override { return table_; }

private:
    friend class Database;

    Dynaset(const Dynaset& other);
    void prepare();
    void loadKeys();
    void loadCurrent() const;
    bool readBlock(qint64 key) const;
    int find(const QString& criteria, const QVariantList& params, int from, int step);
    void readMatches(const QString& criteria, const QVariantList& params);
    void ensureOpen() const;
    void ensureCurrent() const;
    // Drops an edit under way: its buffer and the row as it was.
    void endEdit();
    void leaveRow();
    int columnOf(const QString& name) const;
    void indexColumns() const;
    QVariant currentValue(int index) const;
    QString tableColumn(const QString& name) const;
    // The table columns of the fields, which must be columns of the table.
    QStringList selectedColumns(const QStringList& fields) const;

    enum class EditMode { None, Edit, AddNew };

    Database* db_;
    std::unique_ptr<RowSource> source_;
    QString table_;
    QVector<qint64> keys_;
    qint64 keysVersion_ = -1; // the source's data version when the keys were read
    qint64 keysChanges_ = -1; // and its own changes then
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

    int readAhead_ = 1;
    int direction_ = 1;
    mutable QHash<qint64, QVariantList> block_; // rows read ahead, by key
    QVector<int> blockColumns_;                 // the columns read ahead; empty: all
    mutable bool partialRow_ = false;           // values_ holds only blockColumns_
    mutable QElapsedTimer blockAge_;
    mutable qint64 blockChanges_ = -1;

    // Rows matching the last criteria, reused by FindNext while nothing in the
    // database changed.
    QString findCriteria_;
    QVariantList findParams_;
    qint64 findDataVersion_ = -1;
    qint64 findChanges_ = -1;
    KeySet findMatches_;
};

} // namespace qb
