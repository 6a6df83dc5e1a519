#pragma once

#include "engine/EngineError.h"
#include "engine/sqlite/CaseFoldedOrder.h"
#include "engine/sqlite/Statement.h"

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

class Database;

// A dynaset: the keys (row ids) of the rows of one table that a query selects,
// in the query's order, taken when the set is opened and again at Requery.
// Rows are read on demand, so a row that another program changed shows its
// saved values; rows that other programs added appear only after Requery.
// The current row is read when a field is first asked for after a move and
// kept until the next move, Requery, Edit or Update.
//
// Position: BOF before the first key, EOF after the last; an empty set is
// both. A new set starts on its first row. Moving past an end leaves the set at
// BOF or EOF without a current row; moves never throw for want of rows.
class Recordset {
public:
    // sqlOrTable: a table name, or "SELECT columns FROM table [WHERE ...]
    // [ORDER BY ...]" over one table; each "?" takes the next element of params.
    Recordset(Database& db, const QString& sqlOrTable, const QVariantList& params = {});
    ~Recordset();
    Recordset& operator=(const Recordset&) = delete;

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool isBOF() const;
    bool isEOF() const;
    bool hasCurrent() const { return !isBOF() && !isEOF() && !onDeleted_; }
    int RecordCount() const { return keys_.size(); }
    // Zero-based position of the current row in the set, -1 at BOF, size at EOF.
    int AbsolutePosition() const { return pos_; }
    // Moves to the row at pos; below 0 gives BOF, past the last row EOF.
    void setAbsolutePosition(int pos);

    // Criteria are an SQL condition on the table's columns in the Jet form the
    // program uses ("Record_Number = 12", "Surname LIKE 'M*'", "Locked_Flag <> ''",
    // NOT, AND, OR); each "?" takes the next value of params, and a bound value
    // used with LIKE is a Jet pattern (* any text, ? one character). Text
    // compares ignore letter case. FindFirst searches from the first row,
    // FindNext from the row after the current one, FindLast and FindPrevious
    // backwards. On no match NoMatch() is true and the position is unchanged.
    // Invalid criteria throw 3075.
    void FindFirst(const QString& criteria, const QVariantList& params = {});
    void FindNext(const QString& criteria, const QVariantList& params = {});
    void FindLast(const QString& criteria, const QVariantList& params = {});
    void FindPrevious(const QString& criteria, const QVariantList& params = {});
    bool NoMatch() const { return noMatch_; }
    // The positions (AbsolutePosition) of every row matching the criteria, in
    // the set's order, from one reading of the file: what FindFirst and then
    // FindNext until NoMatch would visit. Moves to the first as FindFirst
    // does.
    QVector<int> FindAll(const QString& criteria, const QVariantList& params = {});

    // Re-runs the query; the position moves to the first row. An edit in
    // progress is dropped.
    void Requery();

    // Fields of the current row. field() throws 3021 without a current row and
    // 3167 when another program deleted the row; null reads as a null QVariant;
    // a name that is no column throws 3265. Names ignore letter case. While an
    // edit is in progress the fields set by setField read back their new value.
    QVariant field(const QString& name) const;
    // The value as text with outer blanks removed; null gives "".
    QString text(const QString& name) const;
    QStringList fieldNames() const;
    // The position of a field in fieldNames() (names ignore letter case), -1
    // for a name that is no column. A long walk looks its fields up once and
    // reads them by position, as field() and text() do by name.
    int fieldIndex(const QString& name) const;
    QVariant field(int index) const;
    QString text(int index) const;
    // The row id of the current row (3021 without one).
    qint64 currentKey() const;

    // Editing: Edit reads the current row afresh into the edit buffer, AddNew
    // starts an empty one; setField changes the buffer (3020 without Edit or
    // AddNew, 3265 for an unknown column); Update writes the fields that were
    // set (AddNew rows are appended to the set and the position stays where it
    // was), and CancelUpdate drops the buffer. A failed Update (3022 duplicate
    // key, 3260 locked ...) keeps the buffer, so the caller may change a field
    // and call Update again. With LockEdits false an Update fails with 3197 when
    // another program changed the row since Edit; an Update of a row another
    // program deleted fails with 3167. Moving or Requery drops the edit.
    void Edit();
    void AddNew();
    void setField(const QString& name, const QVariant& value);
    void Update();
    void CancelUpdate();
    bool editing() const { return editMode_ != EditMode::None; }
    // Deletes the current row; the position stays on the deleted key, which
    // has no current row until the next move (MoveNext goes to the row that
    // followed it, MovePrevious to the one before). 3167 when it was gone.
    void Delete();
    bool LockEdits = true;

    // A second set over the same keys that moves independently; it starts on
    // the first row.
    std::unique_ptr<Recordset> Clone() const;
    // Releases the set; any later use throws 3420. The destructor closes.
    void Close();
    bool isOpen() const { return db_ != nullptr; }

    // Reading ahead, for long walks such as building the record list: with
    // rows > 1, reading a row after a move also reads the next rows - 1 rows
    // in the direction of that move in one go. Those are served from memory
    // for up to two seconds, or until Requery or a write through this set, so
    // a change another program saves meanwhile may show only after that.
    // Off (1) by default; a clone takes the setting of its original.
    // `fields`, when given, are the only fields the walk reads: only they are
    // read ahead, and a row whose other fields are asked for is read whole
    // from the file then.
    void setReadAhead(int rows, const QStringList& fields = {});

    // The given fields of the rows at `positions` (as AbsolutePosition counts
    // them), read from the file in a few statements: for a walk over rows it
    // knows in advance, such as the result lines of a search. Each row's list
    // holds the fields in the order asked for; a row another program deleted
    // gives an empty list. The position and the current row stay as they
    // are. Throws 3265 for a field that is no column of the table and 3021
    // for a position outside the set.
    QVector<QVariantList> readRowsAt(const QVector<int>& positions,
                                     const QStringList& fields) const;

    // The given fields of every row of the set, read in the order the rows
    // lie in the file (far faster on a large table than the set's own order).
    // Each row is handed to `row` with its position in the set and its values
    // in the order of `fields`; `row` returns false to stop. The file is read
    // `rowsPerRead` rows to a statement and never held while `row` runs, so
    // other programs are not held up. Rows other programs added since the
    // keys were read are left out; when rows of the set were not found
    // (another program deleted them) the others are all handed over first and
    // then 3167 is thrown. Throws 3265 for a field that is no column of the
    // table.
    static constexpr int DefaultRowsPerRead = 1024;
    void readRowsInFileOrder(const QStringList& fields,
                             const std::function<bool(int, std::span<const QVariant>)>& row,
                             int rowsPerRead = DefaultRowsPerRead) const;

    Database& database() const { return *db_; }
    const QString& table() const { return table_; }

private:
    friend class Database;

    Recordset(const Recordset& other);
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
    bool readRow(Statement& st, qint64 key, QVariantList* values) const;
    // "key.column, ..." for the fields, which must be columns of the table.
    QString selectedColumns(const QStringList& fields) const;
    // "SELECT key.rowid, <columns> ... WHERE key.rowid IN (?, ...)" for
    // `keys` keys, and its rows for the bound keys by row id (a key given
    // twice reads its row once).
    Statement rowsByKeyStatement(const QString& columns, int keys) const;
    static void readRowsByKey(Statement& st, const QVariantList& keys,
                              QHash<qint64, QVariantList>& rows);
    Statement& writeStatement(const QString& sql);

    enum class EditMode { None, Edit, AddNew };

    Database* db_;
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

    mutable Statement keyStmt_;
    mutable Statement rowStmt_;
    int readAhead_ = 1;
    int direction_ = 1;
    mutable Statement blockStmt_;
    mutable QHash<qint64, QVariantList> block_; // rows read ahead, by key
    QVector<int> blockColumns_;                 // the columns read ahead; empty: all
    mutable bool partialRow_ = false;           // values_ holds only blockColumns_
    mutable QElapsedTimer blockAge_;
    mutable qint64 blockChanges_ = -1;
    mutable Statement checkStmt_; // the whole table row, for the Edit snapshot
    Statement versionStmt_;       // PRAGMA data_version
    std::unordered_map<QString, std::unique_ptr<Statement>> writeStmts_; // by SQL

    // Rows matching the last criteria, reused by FindNext while nothing in the
    // file changed.
    QString findCriteria_;
    QVariantList findParams_;
    qint64 findDataVersion_ = -1;
    qint64 findChanges_ = -1;
    QVector<qint64> findMatches_; // sorted
};

} // namespace qb
