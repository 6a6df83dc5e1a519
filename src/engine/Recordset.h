#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <span>

namespace qb {

class Database;

// A dynaset: the keys of the rows of one table that a query selects, in the
// query's order, taken when the set is opened and again at Requery. Rows are
// read on demand, so a row that another program changed shows its saved
// values; rows that other programs added appear only after Requery. The
// current row is read when a field is first asked for after a move and kept
// until the next move, Requery, Edit or Update. Database::OpenRecordset opens
// one in the form of its engine.
//
// Position: BOF before the first key, EOF after the last; an empty set is
// both. A new set starts on its first row. Moving past an end leaves the set at
// BOF or EOF without a current row; moves never throw for want of rows.
class Recordset {
public:
    virtual ~Recordset() = default;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual bool isBOF() const = 0;
    virtual bool isEOF() const = 0;
    virtual bool hasCurrent() const = 0;
    virtual int RecordCount() const = 0;
    // Zero-based position of the current row in the set, -1 at BOF, size at EOF.
    virtual int AbsolutePosition() const = 0;
    // Moves to the row at pos; below 0 gives BOF, past the last row EOF.
    virtual void setAbsolutePosition(int pos) = 0;

    // Criteria are an SQL condition on the table's columns in the Jet form the
    // program uses ("Record_Number = 12", "Surname LIKE 'M*'", "Locked_Flag <> ''",
    // NOT, AND, OR); each "?" takes the next value of params, and a bound value
    // used with LIKE is a Jet pattern (* any text, ? one character). Text
    // compares ignore letter case. FindFirst searches from the first row,
    // FindNext from the row after the current one, FindLast and FindPrevious
    // backwards. On no match NoMatch() is true and the position is unchanged.
    // Invalid criteria throw 3075.
    virtual void FindFirst(const QString& criteria, const QVariantList& params = {}) = 0;
    virtual void FindNext(const QString& criteria, const QVariantList& params = {}) = 0;
    virtual void FindLast(const QString& criteria, const QVariantList& params = {}) = 0;
    virtual void FindPrevious(const QString& criteria, const QVariantList& params = {}) = 0;
    virtual bool NoMatch() const = 0;
    // The positions (AbsolutePosition) of every row matching the criteria, in
    // the set's order, from one reading of the database: what FindFirst and
    // then FindNext until NoMatch would visit. Moves to the first as
    // FindFirst does.
    virtual QVector<int> FindAll(const QString& criteria, const QVariantList& params = {}) = 0;

    // Re-runs the query; the position moves to the first row. An edit in
    // progress is dropped. Where nothing was written to the database since
    // the keys were read, they stay as they are (the query would give them
    // again); the rows are read afresh either way.
    virtual void Requery() = 0;

    // Fields of the current row. field() throws 3021 without a current row and
    // 3167 when another program deleted the row; null reads as a null QVariant;
    // a name that is no column throws 3265. Names ignore letter case. While an
    // edit is in progress the fields set by setField read back their new value.
    virtual QVariant field(const QString& name) const = 0;
    // The value as text with outer blanks removed; null gives "".
    virtual QString text(const QString& name) const = 0;
    virtual QStringList fieldNames() const = 0;
    // The position of a field in fieldNames() (names ignore letter case), -1
    // for a name that is no column. A long walk looks its fields up once and
    // reads them by position, as field() and text() do by name.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant field(int index) const = 0;
    virtual QString text(int index) const = 0;
    // The key of the current row (3021 without one).
    virtual qint64 currentKey() const = 0;

    // Editing: Edit reads the current row afresh into the edit buffer, AddNew
    // starts an empty one; setField changes the buffer (3020 without Edit or
    // AddNew, 3265 for an unknown column); Update writes the fields that were
    // set (AddNew rows are appended to the set and the position stays where it
    // was), and CancelUpdate drops the buffer. A failed Update (3022 duplicate
    // key, 3260 locked ...) keeps the buffer, so the caller may change a field
    // and call Update again. With LockEdits false an Update fails with 3197 when
    // another program changed the row since Edit; an Update of a row another
    // program deleted fails with 3167. Moving or Requery drops the edit.
    virtual void Edit() = 0;
    virtual void AddNew() = 0;
    virtual void setField(const QString& name, const QVariant& value) = 0;
    virtual void Update() = 0;
    virtual void CancelUpdate() = 0;
    virtual bool editing() const = 0;
    // Deletes the current row; the position stays on the deleted key, which
    // has no current row until the next move (MoveNext goes to the row that
    // followed it, MovePrevious to the one before). 3167 when it was gone.
    virtual void Delete() = 0;
    bool LockEdits = true;

    // A second set over the same keys that moves independently; it starts on
    // the first row.
    virtual std::unique_ptr<Recordset> Clone() const = 0;
    // Releases the set; any later use throws 3420. The destructor closes.
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;

    // Reading ahead, for long walks such as building the record list: with
    // rows > 1, reading a row after a move also reads the next rows - 1 rows
    // in the direction of that move in one go. Those are served from memory
    // for up to two seconds, or until Requery or a write through this set, so
    // a change another program saves meanwhile may show only after that.
    // Off (1) by default; a clone takes the setting of its original.
    // `fields`, when given, are the only fields the walk reads: only they are
    // read ahead, and a row whose other fields are asked for is read whole
    // from the database then.
    virtual void setReadAhead(int rows, const QStringList& fields = {}) = 0;

    // The given fields of the rows at `positions` (as AbsolutePosition counts
    // them), read in a few statements: for a walk over rows it knows in
    // advance, such as the result lines of a search. Each row's list holds
    // the fields in the order asked for; a row another program deleted gives
    // an empty list. The position and the current row stay as they are.
    // Throws 3265 for a field that is no column of the table and 3021 for a
    // position outside the set.
    virtual QVector<QVariantList> readRowsAt(const QVector<int>& positions,
                                             const QStringList& fields) const = 0;

    // The given fields of every row of the set, read in the order the rows
    // lie in the database (far faster on a large table than the set's own
    // order). Each row is handed to `row` with its position in the set and
    // its values in the order of `fields`; `row` returns false to stop. The
    // database is read `rowsPerRead` rows to a statement and never held while
    // `row` runs, so other programs are not held up. Rows other programs
    // added since the keys were read are left out; when rows of the set were
    // not found (another program deleted them) the others are all handed
    // over first and then 3167 is thrown. Throws 3265 for a field that is no
    // column of the table.
    static constexpr int DefaultRowsPerRead = 1024;
    virtual void readRowsInFileOrder(const QStringList& fields,
                                     const std::function<bool(int, std::span<const QVariant>)>& row,
                                     int rowsPerRead = DefaultRowsPerRead) const = 0;

    virtual Database& database() const = 0;
    virtual const QString& table() const = 0;

protected:
    Recordset() = default;
};

} // namespace qb
