#pragma once

#include "data/engine/EngineError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>

namespace qb {

class Database;

// A dynaset: the keys (row ids) of the rows of one table that a query selects,
// in the query's order, taken when the set is opened and again at Requery.
// Rows are read on demand, so a row that another program changed shows its
// saved values; rows that other programs added appear only after Requery.
//
// Position: BOF before the first key, EOF after the last; an empty set is
// both. Moving past an end leaves the set at BOF or EOF without a current row.
class Recordset {
public:
    Recordset(Database& db, const QString& sqlOrTable);
    ~Recordset();

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool isBOF() const;
    bool isEOF() const;
    bool hasCurrent() const { return !isBOF() && !isEOF(); }
    int RecordCount() const { return keys_.size(); }
    // Zero-based position of the current row in the set, -1 at BOF, size at EOF.
    int AbsolutePosition() const { return pos_; }
    void setAbsolutePosition(int pos);

    // Criteria are an SQL condition on the table's columns in the Jet form the
    // program uses ("Record_Number = 12", "Surname LIKE 'M*'", "Locked_Flag <> ''",
    // NOT, AND, OR); each "?" takes the next value of params, and a bound value
    // used with LIKE is a Jet pattern (* any text, ? one character). Text
    // compares ignore letter case. FindFirst searches from the first row,
    // FindNext from the row after the current one, FindLast and FindPrevious
    // backwards. On no match NoMatch() is true and the position is unchanged.
    void FindFirst(const QString& criteria, const QVariantList& params = {});
    void FindNext(const QString& criteria, const QVariantList& params = {});
    void FindLast(const QString& criteria, const QVariantList& params = {});
    void FindPrevious(const QString& criteria, const QVariantList& params = {});
    bool NoMatch() const { return noMatch_; }

    // Re-runs the query; the position moves to the first row.
    void Requery();

    // Fields of the current row. field() throws 3021 without a current row and
    // 3167 when another program deleted the row; null reads as a null QVariant.
    QVariant field(const QString& name) const;
    // The value as text with outer blanks removed; null gives "".
    QString text(const QString& name) const;
    QStringList fieldNames() const;

    // Editing: Edit copies the current row into the edit buffer, AddNew starts
    // an empty one; setField changes the buffer; Update writes it (AddNew rows
    // are appended to the set and the position stays where it was), and
    // CancelUpdate drops it. With LockEdits false an Update fails with 3197 when
    // another program changed the row since Edit.
    void Edit();
    void AddNew();
    void setField(const QString& name, const QVariant& value);
    void Update();
    void CancelUpdate();
    bool editing() const { return editMode_ != EditMode::None; }
    // Deletes the current row; the position stays on the deleted key, which
    // has no current row until the next move.
    void Delete();
    bool LockEdits = true;

    // A second set over the same keys that moves independently.
    std::unique_ptr<Recordset> Clone() const;
    void Close();

    Database& database() const { return *db_; }
    const QString& table() const { return table_; }

private:
    Recordset(const Recordset& other);
    void loadKeys();
    void loadCurrent() const;
    int find(const QString& criteria, const QVariantList& params, int from, int step);

    enum class EditMode { None, Edit, AddNew };

    Database* db_;
    QString sql_;   // the query as translated, selecting the row ids in order
    QString table_; // the table the rows come from
    QVector<qint64> keys_;
    int pos_ = -1;
    bool noMatch_ = false;
    mutable qint64 cachedKey_ = 0;
    mutable bool cacheValid_ = false;
    mutable QStringList columns_;
    mutable QVariantList values_;
    EditMode editMode_ = EditMode::None;
    QHash<QString, QVariant> buffer_;   // by upper-case column name
    QVariantList editSnapshot_;         // the row as it was at Edit
};

} // namespace qb
