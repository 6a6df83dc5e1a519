/*
 * Holds the result of a query as a list of row ids and fetches a row's values by its id when a
 * field is asked for. Moves and finds only change the position in that list; reading a field goes
 * through loadCurrent, which keeps the current row cached and may read a block of neighbours with
 * it. Edit or AddNew opens a buffer that setField fills and Update writes to the table; moving to
 * another row drops the buffer unwritten. The list is fixed until Requery, apart from this
 * recordset's own additions and deletions, so a row may vanish beneath it, which is reported as
 * RecordDeleted.
 */
#include "engine/sqlite/SqliteRecordset.h"
#include "engine/WriteTransaction.h"

#include "engine/CaseRules.h"
#include "engine/JetSql.h"
#include "engine/TrimBlanks.h"
#include "engine/sqlite/SqliteDatabase.h"

#include <algorithm>
#include <sqlite3.h>

namespace qb {

namespace {

// Doubles the quotes within a name, so that a"b becomes "a""b" and cannot end the quoted name
// early.
QString quoteName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

// Splits the query into its parts, builds one statement that lists the keys and one that reads a
// row by key, then loads the keys and stands on the first row, or at -1 for an empty set.
SqliteRecordset::SqliteRecordset(SqliteDatabase& db, const QString& sqlOrTable,
                                 const QVariantList& params)
    : db_(&db), params_(params) {
    if (!db.handle())
        throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
    const jetsql::SelectQuery q = jetsql::parseSelect(jetsql::toSqlite(sqlOrTable));
    table_ = q.table;
    fromSql_ = q.from;
    keyRef_ = q.keyRef;
    // Conditions and the order ignore letter case; the sort values come with
    // the keys so that non-ASCII letters can be put into their place.
    jetsql::CaseIgnoringTail tail = jetsql::ignoreCaseInTail(q.tail, db.textColumnNames(table_));
    const bool anyText = std::any_of(tail.terms.begin(), tail.terms.end(),
                                     [](const jetsql::SortTerm& t) { return t.text; });
    // Without a text column among the sort terms order_ stays null: SQLite's own order stands and
    // loadKeys takes the ids as they come.
    if (anyText)
        order_ = std::make_shared<CaseFoldedOrder>(std::move(tail.terms));
    // The row id must stay column 0, since loadKeys reads it there; the sort values follow. With
    // keyRef_ T and a text sort on T.Name this gives SELECT T.rowid, T.Name FROM ...
    sql_ = QStringLiteral("SELECT ") + keyRef_ + QStringLiteral(".rowid");
    if (order_)
        for (const jetsql::SortTerm& term : order_->terms())
            sql_ += QStringLiteral(", ") + term.expression;
    sql_ += QStringLiteral(" FROM ") + fromSql_ + tail.tail;
    columnsSql_ = q.columns;
    rowSql_ = QStringLiteral("SELECT ") + q.columns + QStringLiteral(" FROM ") + fromSql_ +
              QStringLiteral(" WHERE ") + keyRef_ + QStringLiteral(".rowid = ?");
    prepare();
    loadKeys();
    pos_ = keys_.isEmpty() ? -1 : 0;
    // Attached last: if anything above throws, the destructor does not run, and the database would
    // be left with a pointer to a recordset that never came to be.
    db.attach(this);
}

// Takes over the keys already read instead of running the query again, but prepares statements of
// its own. The copy starts on the first row with no edit open, wherever the other one stands;
// params_ goes along so that Requery works on the copy.
SqliteRecordset::SqliteRecordset(const SqliteRecordset& other)
    : Recordset(), db_(other.db_), sql_(other.sql_), rowSql_(other.rowSql_),
      columnsSql_(other.columnsSql_), fromSql_(other.fromSql_), keyRef_(other.keyRef_),
      table_(other.table_), order_(other.order_), params_(other.params_), keys_(other.keys_),
      readAhead_(other.readAhead_), blockColumns_(other.blockColumns_) {
    LockEdits = other.LockEdits;
    other.ensureOpen();
    prepare();
    pos_ = keys_.isEmpty() ? -1 : 0;
    db_->attach(this);
}

SqliteRecordset::~SqliteRecordset() {
    Close();
}

// The columns can be indexed only after rowStmt_ is prepared, as their names come from it.
// tableColumns_ holds the table's real columns, which tell a writable field from one the query
// computes.
void SqliteRecordset::prepare() {
    keyStmt_ = SqliteStatement(*db_, sql_);
    rowStmt_ = SqliteStatement(*db_, rowSql_);
    indexColumns();
    tableColumns_ = db_->fieldNames(table_);
}

// Const because loadCurrent calls it again when the table has changed shape beneath an open set.
void SqliteRecordset::indexColumns() const {
    columns_.clear();
    columnIndex_.clear();
    for (int i = 0; i < rowStmt_.columnCount(); ++i)
        columns_ << rowStmt_.columnName(i);
    // A name as the query gives it is found without upper-casing; the
    // upper-case names take any other spelling. The first column of a name
    // wins.
    for (int i = columns_.size() - 1; i >= 0; --i) {
        // The loop runs backwards because a later insert replaces an earlier one: for the columns
        // ID, NAME, ID the entry for ID is first 2 and then 0.
        columnIndex_.insert(columns_[i], i);
        columnIndex_.insert(columns_[i].toUpper(), i);
    }
}

// The old list is replaced only after the new one has been read in full, so an error halfway
// through a Requery leaves the old keys in place.
void SqliteRecordset::loadKeys() {
    keyStmt_.bind(params_);
    if (order_) {
        keys_ = order_->keys(keyStmt_);
        return;
    }
    QVector<qint64> keys;
    // The size of the previous list serves as the estimate for a Requery; on first loading it is
    // 0.
    keys.reserve(keys_.size());
    while (keyStmt_.step())
        keys.append(keyStmt_.int64(0));
    keys_ = std::move(keys);
}

void SqliteRecordset::ensureOpen() const {
    if (!db_ || !db_->handle())
        throw EngineError(err::ObjectClosed, QStringLiteral("The recordset is closed"));
}

// The deleted state is tested first, because after Delete the position already names the next row
// and would pass for a current record.
void SqliteRecordset::ensureCurrent() const {
    ensureOpen();
    if (onDeleted_)
        throw EngineError(err::RecordDeleted, QStringLiteral("The record was deleted"));
    if (!hasCurrent())
        throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record"));
}

// Ends everything tied to the current row before the position changes, including an open edit,
// whose buffered values are lost without being written.
void SqliteRecordset::leaveRow() {
    editMode_ = EditMode::None;
    buffer_.clear();
    bufferOrder_.clear();
    cacheValid_ = false;
    onDeleted_ = false;
}

// The position runs from -1, before the first row, to keys_.size(), after the last. An empty set
// is at both ends at once, but a record just deleted is at neither, even if it was the only one.
bool SqliteRecordset::isBOF() const {
    return !onDeleted_ && (keys_.isEmpty() || pos_ < 0);
}

bool SqliteRecordset::isEOF() const {
    return !onDeleted_ && (keys_.isEmpty() || pos_ >= keys_.size());
}

void SqliteRecordset::MoveFirst() {
    ensureOpen();
    leaveRow();
    // The direction tells readBlock which neighbours to read ahead: after MoveFirst the rows that
    // follow, after MoveLast those that precede.
    direction_ = 1;
    pos_ = keys_.isEmpty() ? -1 : 0;
}

void SqliteRecordset::MoveLast() {
    ensureOpen();
    leaveRow();
    direction_ = -1;
    pos_ = keys_.size() - 1;
}

void SqliteRecordset::MoveNext() {
    ensureOpen();
    // Saved before leaveRow, which clears the flag.
    const bool fromDeleted = onDeleted_;
    leaveRow();
    direction_ = 1;
    // On a deleted key the position already names the row that followed it.
    if (!fromDeleted)
        ++pos_;
    pos_ = std::clamp(pos_, 0, int(keys_.size()));
}

void SqliteRecordset::MovePrevious() {
    ensureOpen();
    leaveRow();
    direction_ = -1;
    // This also holds after a Delete: with the keys 5, 8, 9 and 8 deleted at position 1, the list
    // is 5, 9 and position 0 is the row before the deleted one.
    pos_ = std::clamp(pos_ - 1, -1, int(keys_.size()) - 1);
}

// Out of range values are clamped to the two end positions, so -5 lands before the first row and
// 99 in a set of 10 after the last. The read-ahead direction stays as it was.
void SqliteRecordset::setAbsolutePosition(int pos) {
    ensureOpen();
    leaveRow();
    pos_ = std::clamp(pos, -1, int(keys_.size()));
}

void SqliteRecordset::Requery() {
    ensureOpen();
    leaveRow();
    loadKeys();
    pos_ = keys_.isEmpty() ? -1 : 0;
    // Forgets the version the last matches belong to, so that the next find searches anew.
    findDataVersion_ = -1;
    block_.clear();
}

// Sets how many rows loadCurrent fetches at once, held between 1 and 500; 1 turns reading ahead
// off. With fields given, only these are fetched, and another one costs a read of the whole row in
// currentValue.
void SqliteRecordset::setReadAhead(int rows, const QStringList& fields) {
    readAhead_ = std::clamp(rows, 1, 500);
    blockColumns_.clear();
    for (const QString& name : fields) {
        const int index = columnOf(name);
        // Only plain columns of the table can be read on their own.
        if (index < 0 || tableColumn(columns_[index]).isEmpty()) {
            // One unsuitable name drops the whole list, and the blocks then carry all columns of
            // the query.
            blockColumns_.clear();
            break;
        }
        if (!blockColumns_.contains(index))
            blockColumns_ << index;
    }
    block_.clear();
    // The number of keys and the columns are part of the statement's text, so the next readBlock
    // must build it afresh.
    blockStmt_.finalize();
}

// Reads the current row and its neighbours in the walking direction into block_. Returns whether
// the row of the key itself was found; a missing neighbour is merely absent from the block and is
// noticed when the walk reaches it.
bool SqliteRecordset::readBlock(qint64 key) const {
    if (blockStmt_.isNull()) {
        QString columns = columnsSql_;
        if (!blockColumns_.isEmpty()) {
            QStringList names;
            for (int index : blockColumns_)
                names << keyRef_ + QLatin1Char('.') + quoteName(columns_[index]);
            columns = names.join(QStringLiteral(", "));
        }
        blockStmt_ = rowsByKeyStatement(columns, readAhead_);
    }
    QVariantList wanted;
    for (int i = pos_; i >= 0 && i < keys_.size() && wanted.size() < readAhead_; i += direction_)
        wanted << keys_[i];
    // The statement has a fixed number of marks, so a short list is filled up with the current
    // key; IN returns a row once however often its id is named. With four marks and the keys 20
    // and 30 left, 20, 30, 20, 20 are bound.
    while (wanted.size() < readAhead_)
        wanted << key;
    block_.clear();
    readRowsByKey(blockStmt_, wanted, block_);
    blockAge_.start();
    blockChanges_ = sqlite3_total_changes64(db_->handle());
    return block_.contains(key);
}

// The row id comes first in each result because IN promises no order: readRowsByKey needs it to
// assign the values to their key.
SqliteStatement SqliteRecordset::rowsByKeyStatement(const QString& columns, int keys) const {
    return SqliteStatement(*db_,
                           QStringLiteral("SELECT ") + keyRef_ + QStringLiteral(".rowid, ") +
                               columns + QStringLiteral(" FROM ") + fromSql_ +
                               QStringLiteral(" WHERE ") + keyRef_ + QStringLiteral(".rowid IN (") +
                               QStringList(keys, QStringLiteral("?")).join(QStringLiteral(", ")) +
                               QLatin1Char(')'));
}

// Adds to the rows already there without clearing them, so callers empty the hash between blocks.
// Ids without a row get no entry.
void SqliteRecordset::readRowsByKey(SqliteStatement& st, const QVariantList& keys,
                                    QHash<qint64, QVariantList>& rows) {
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

// A field must be a column of the query and of the table itself; a computed or renamed one is
// refused, as it cannot be selected by its name from the table.
QString SqliteRecordset::selectedColumns(const QStringList& fields) const {
    QStringList columns;
    for (const QString& name : fields) {
        const int index = columnOf(name);
        const QString column = index < 0 ? QString() : tableColumn(columns_[index]);
        if (column.isEmpty())
            throw EngineError(err::ItemNotFound, QStringLiteral("There is no field named ") + name);
        columns << keyRef_ + QLatin1Char('.') + quoteName(column);
    }
    return columns.join(QStringLiteral(", "));
}

// The result has one entry per position, in the order asked for and with repeats allowed. A row
// deleted meanwhile gives an empty list instead of an error, whereas a position outside the set
// throws.
QVector<QVariantList> SqliteRecordset::readRowsAt(const QVector<int>& positions,
                                                  const QStringList& fields) const {
    ensureOpen();
    const QString columns = selectedColumns(fields);
    // One statement for every block of keys; a short block repeats its
    // first key.
    constexpr int BlockKeys = 256;
    // A request for 10 rows gets a statement with 10 marks; one for 600 gets 256 marks and runs
    // three times, the last time with 88 keys and 168 repeats of the first.
    const int blockKeys = int(std::min<qsizetype>(BlockKeys, positions.size()));
    QVector<QVariantList> rows(positions.size());
    if (positions.isEmpty())
        return rows;
    SqliteStatement st = rowsByKeyStatement(columns, blockKeys);
    QHash<qint64, QVariantList> byKey;
    for (qsizetype from = 0; from < positions.size(); from += blockKeys) {
        QVariantList wanted;
        wanted.reserve(blockKeys);
        for (qsizetype i = from; i < positions.size() && wanted.size() < blockKeys; ++i) {
            const int pos = positions[i];
            if (pos < 0 || pos >= keys_.size())
                throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record."));
            wanted << keys_[pos];
        }
        while (wanted.size() < blockKeys)
            wanted << wanted.first();
        readRowsByKey(st, wanted, byKey);
        for (qsizetype i = from; i < positions.size() && i < from + blockKeys; ++i)
            rows[i] = byKey.value(keys_[positions[i]]);
        byKey.clear();
    }
    return rows;
}

// Hands each row to the callback with its position in the set, walking the table by ascending row
// id instead of in the set's order. The callback ends the walk by returning false; the check for
// missing rows is then skipped.
void SqliteRecordset::readRowsInFileOrder(
    const QStringList& fields, const std::function<bool(int, std::span<const QVariant>)>& row,
    int rowsPerRead) const {
    ensureOpen();
    const QString columns = selectedColumns(fields);
    if (keys_.isEmpty())
        return;

    // Each row id's position in the set: a table by row id where the ids lie
    // close together, as they do in a table the program filled; else the
    // ids sorted beside their positions.
    const auto [minKey, maxKey] = std::minmax_element(keys_.cbegin(), keys_.cend());
    const qint64 first = *minKey;
    const qint64 span = *maxKey - first + 1;
    std::vector<int> byId;
    std::vector<std::pair<qint64, int>> sorted;
    // For 1000 keys the table is used up to a span of 5024 ids. Wider sets would waste memory on
    // empty places, so they are searched by halving instead.
    if (span <= qint64(keys_.size()) * 4 + 1024) {
        byId.assign(size_t(span), -1);
        for (int i = 0; i < keys_.size(); ++i)
            byId[size_t(keys_[i] - first)] = i;
    } else {
        sorted.reserve(size_t(keys_.size()));
        for (int i = 0; i < keys_.size(); ++i)
            sorted.emplace_back(keys_[i], i);
        std::sort(sorted.begin(), sorted.end());
    }
    auto positionOf = [&](qint64 key) {
        if (!byId.empty())
            return key < first || key - first >= span ? -1 : byId[size_t(key - first)];
        // Position -1 sorts before any real one, so the search lands on the first entry of the key
        // if there is one.
        const auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), std::pair(key, -1));
        return it != sorted.cend() && it->first == key ? it->second : -1;
    };

    // The rows of one statement are gathered before any is handed over, so
    // the file is never held while the caller works (or lets window events
    // run).
    const int rowsPerStatement = std::max(rowsPerRead, 1);
    SqliteStatement st(*db_,
                       QStringLiteral("SELECT ") + keyRef_ + QStringLiteral(".rowid, ") + columns +
                           QStringLiteral(" FROM ") + fromSql_ + QStringLiteral(" WHERE ") +
                           keyRef_ + QStringLiteral(".rowid BETWEEN ? AND ? ORDER BY ") + keyRef_ +
                           QStringLiteral(".rowid LIMIT ") + QString::number(rowsPerStatement));
    const qsizetype width = fields.size();
    std::vector<QVariant> values;
    std::vector<int> positions;
    qint64 from = first;
    int found = 0;
    for (;;) {
        values.clear();
        positions.clear();
        st.bind({from, *maxKey});
        int rows = 0;
        qint64 last = from;
        while (st.step()) {
            ++rows;
            // Remembered for rows outside the set too, as the next statement must start behind the
            // last row read, not the last one wanted.
            last = st.int64(0);
            const int pos = positionOf(last);
            if (pos < 0)
                continue;
            positions.push_back(pos);
            for (int i = 1; i <= width; ++i)
                values.push_back(st.value(i));
        }
        st.reset();
        found += int(positions.size());
        for (size_t r = 0; r < positions.size(); ++r)
            if (!row(positions[r], std::span<const QVariant>(values).subspan(r * width, width)))
                return;
        // The database may have been closed while `row` let events run.
        ensureOpen();
        // Fewer rows than the limit means the range is exhausted. Stopping at the highest key
        // saves an empty read and keeps last + 1 from overflowing at the largest possible id.
        if (rows < rowsPerStatement || last == *maxKey)
            break;
        from = last + 1;
    }
    // Fewer rows met than the set has keys means that some have gone from the table since the keys
    // were loaded.
    if (found < keys_.size())
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
}

// Fills findMatches_ with the sorted ids of all rows meeting the criteria, and keeps them so that
// a run of FindNext calls searches the table only once. The set's own conditions are not applied
// here; find and FindAll look up only the ids in keys_.
void SqliteRecordset::readMatches(const QString& criteria, const QVariantList& params) {
    ensureOpen();
    sqlite3* h = db_->handle();
    if (versionStmt_.isNull())
        versionStmt_ = SqliteStatement(*db_, QStringLiteral("PRAGMA data_version"));
    versionStmt_.step();
    // Two counters are needed to notice a change: data_version moves when another connection
    // commits, but not for this connection's own writes, which sqlite3_total_changes64 counts.
    const qint64 version = versionStmt_.int64(0);
    versionStmt_.reset();
    const qint64 changes = sqlite3_total_changes64(h);
    if (criteria != findCriteria_ || params != findParams_ || version != findDataVersion_ ||
        changes != findChanges_) {
        SqliteStatement st(*db_, QStringLiteral("SELECT ") + keyRef_ +
                                     QStringLiteral(".rowid FROM ") + fromSql_ +
                                     QStringLiteral(" WHERE (") +
                                     jetsql::ignoreCaseInCondition(jetsql::toSqlite(criteria),
                                                                   db_->textColumnNames(table_)) +
                                     QStringLiteral(")"));
        st.bind(params);
        QVector<qint64> matches;
        while (st.step())
            matches.append(st.int64(0));
        // The binary searches in find and FindAll depend on this order.
        std::sort(matches.begin(), matches.end());
        findMatches_ = std::move(matches);
        findCriteria_ = criteria;
        findParams_ = params;
        findDataVersion_ = version;
        findChanges_ = changes;
    }
}

// Steps through the keys from a start position until one is among the matches. Without a match
// only noMatch_ changes: the position and an open edit stay. A start outside the set, such as -1
// from FindLast on an empty one, finds nothing.
int SqliteRecordset::find(const QString& criteria, const QVariantList& params, int from, int step) {
    readMatches(criteria, params);
    int found = -1;
    if (!findMatches_.isEmpty()) {
        for (int i = from; i >= 0 && i < keys_.size(); i += step) {
            if (std::binary_search(findMatches_.cbegin(), findMatches_.cend(), keys_[i])) {
                found = i;
                break;
            }
        }
    }
    noMatch_ = found < 0;
    if (found >= 0) {
        leaveRow();
        pos_ = found;
    }
    return found;
}

QVector<int> SqliteRecordset::FindAll(const QString& criteria, const QVariantList& params) {
    readMatches(criteria, params);
    QVector<int> positions;
    if (!findMatches_.isEmpty()) {
        for (int i = 0; i < keys_.size(); ++i)
            if (std::binary_search(findMatches_.cbegin(), findMatches_.cend(), keys_[i]))
                positions.append(i);
    }
    noMatch_ = positions.isEmpty();
    if (!noMatch_) {
        leaveRow();
        pos_ = positions.first();
    }
    return positions;
}

void SqliteRecordset::FindFirst(const QString& criteria, const QVariantList& params) {
    find(criteria, params, 0, 1);
}

void SqliteRecordset::FindLast(const QString& criteria, const QVariantList& params) {
    find(criteria, params, int(keys_.size()) - 1, -1);
}

void SqliteRecordset::FindNext(const QString& criteria, const QVariantList& params) {
    // After a Delete the position already names the following row, so the search must begin there
    // and not one further.
    find(criteria, params, onDeleted_ ? pos_ : std::max(pos_ + 1, 0), 1);
}

void SqliteRecordset::FindPrevious(const QString& criteria, const QVariantList& params) {
    // From the end position of a set of 10 rows, which is 10, the search starts at 9.
    find(criteria, params, std::min(pos_ - 1, int(keys_.size()) - 1), -1);
}

// Returns false and leaves the values untouched when the row no longer exists.
bool SqliteRecordset::readRow(SqliteStatement& st, qint64 key, QVariantList* values) const {
    st.bind({key});
    if (!st.step())
        return false;
    const int n = st.columnCount();
    values->clear();
    values->reserve(n);
    for (int i = 0; i < n; ++i)
        values->append(st.value(i));
    // Ends the read at once; a statement left standing on its row would keep the file locked
    // against writers.
    st.reset();
    return true;
}

// Expects ensureCurrent to have passed, since it indexes keys_ unchecked.
void SqliteRecordset::loadCurrent() const {
    const qint64 key = keys_[pos_];
    if (cacheValid_ && cachedKey_ == key)
        return;
    if (readAhead_ > 1) {
        // A block serves for less than two seconds and only until this connection writes. Changes
        // by other programs are not looked for, so a row taken from a block may be that much out
        // of date.
        const bool fresh = !block_.isEmpty() && blockAge_.elapsed() < 2000 &&
                           blockChanges_ == sqlite3_total_changes64(db_->handle());
        auto it = fresh ? block_.constFind(key) : block_.constEnd();
        if (it == block_.constEnd()) {
            if (!readBlock(key))
                throw EngineError(err::RecordDeleted,
                                  QStringLiteral("The record was deleted by another user"));
            it = block_.constFind(key);
        }
        if (blockColumns_.isEmpty()) {
            values_ = it.value();
            partialRow_ = false;
        } else {
            // The row keeps its full width, with null in the columns not read; partialRow_ tells
            // currentValue that such a null is not the stored value.
            values_.fill(QVariant(), columns_.size());
            for (int i = 0; i < blockColumns_.size(); ++i)
                values_[blockColumns_[i]] = it.value().at(i);
            partialRow_ = true;
        }
        cachedKey_ = key;
        cacheValid_ = true;
        return;
    }
    if (!readRow(rowStmt_, key, &values_))
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
    partialRow_ = false;
    if (values_.size() != columns_.size())
        indexColumns(); // the table changed shape since the set was opened
    cachedKey_ = key;
    cacheValid_ = true;
}

// Returns -1 for an unknown name.
int SqliteRecordset::columnOf(const QString& name) const {
    const auto it = columnIndex_.constFind(name);
    return it != columnIndex_.constEnd() ? it.value() : columnIndex_.value(name.toUpper(), -1);
}

// Returns the table's own spelling, or an empty string for a column that only the query has.
QString SqliteRecordset::tableColumn(const QString& name) const {
    for (const QString& c : tableColumns_)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

QVariant SqliteRecordset::field(const QString& name) const {
    ensureOpen();
    const int index = columnOf(name);
    // While editing, a value already set wins over the stored one. In a new record an unset field
    // reads as null; in an edited one it falls through to the stored row.
    if (editMode_ != EditMode::None) {
        const auto it = buffer_.constFind(name.toUpper());
        if (it != buffer_.constEnd())
            return it.value();
        if (editMode_ == EditMode::AddNew) {
            if (index < 0 && tableColumn(name).isEmpty())
                throw EngineError(err::ItemNotFound,
                                  QStringLiteral("There is no field named ") + name);
            return QVariant();
        }
    }
    if (index < 0)
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no field named ") + name +
                                                 QStringLiteral(" in ") + table_);
    return currentValue(index);
}

QVariant SqliteRecordset::currentValue(int index) const {
    ensureCurrent();
    loadCurrent();
    if (partialRow_ && !blockColumns_.contains(index)) {
        // A field the walk does not read ahead: the whole row, afresh.
        if (!readRow(rowStmt_, cachedKey_, &values_))
            throw EngineError(err::RecordDeleted,
                              QStringLiteral("The record was deleted by another user"));
        partialRow_ = false;
    }
    return values_.value(index);
}

QString SqliteRecordset::text(const QString& name) const {
    const QVariant v = field(name);
    return v.isNull() ? QString() : trimBlanks(v.toString());
}

int SqliteRecordset::fieldIndex(const QString& name) const {
    ensureOpen();
    return columnOf(name);
}

QVariant SqliteRecordset::field(int index) const {
    ensureOpen();
    // An edit goes through the name because the buffer is kept by name. An index out of range
    // becomes a name such as #7, so that it ends in the same error as an unknown field.
    if (editMode_ != EditMode::None || index < 0 || index >= columns_.size())
        return field(index >= 0 && index < columns_.size() ? columns_[index]
                                                           : QStringLiteral("#%1").arg(index));
    return currentValue(index);
}

QString SqliteRecordset::text(int index) const {
    const QVariant v = field(index);
    return v.isNull() ? QString() : trimBlanks(v.toString());
}

QStringList SqliteRecordset::fieldNames() const {
    ensureOpen();
    return columns_;
}

qint64 SqliteRecordset::currentKey() const {
    ensureCurrent();
    return keys_[pos_];
}

// Takes a snapshot of the whole table row, including columns the query leaves out, for Update to
// compare with. The mode changes last, so a failure before it leaves the edit state as it was.
void SqliteRecordset::Edit() {
    ensureCurrent();
    const qint64 key = keys_[pos_];
    if (checkStmt_.isNull())
        checkStmt_ = SqliteStatement(*db_, QStringLiteral("SELECT * FROM ") + quoteName(table_) +
                                               QStringLiteral(" WHERE rowid = ?"));
    QVariantList snapshot;
    if (!readRow(checkStmt_, key, &snapshot))
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
    cacheValid_ = false;
    loadCurrent();
    editSnapshot_ = std::move(snapshot);
    editKey_ = key;
    buffer_.clear();
    bufferOrder_.clear();
    editMode_ = EditMode::Edit;
}

// Needs no current record and leaves the position alone, so CancelUpdate returns to the record
// that was current.
void SqliteRecordset::AddNew() {
    ensureOpen();
    buffer_.clear();
    bufferOrder_.clear();
    editSnapshot_.clear();
    editMode_ = EditMode::AddNew;
}

void SqliteRecordset::setField(const QString& name, const QVariant& value) {
    ensureOpen();
    if (editMode_ == EditMode::None)
        throw EngineError(err::NotEditing, QStringLiteral("setField without Edit or AddNew"));
    const QString column = tableColumn(name);
    if (column.isEmpty())
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no field named ") + name +
                                                 QStringLiteral(" in ") + table_);
    const QString key = column.toUpper();
    // A field set twice keeps its first place and takes the last value, so each column appears
    // once in the SQL.
    if (!buffer_.contains(key))
        bufferOrder_ << column;
    buffer_.insert(key, value);
}

// Statements are kept by their SQL text until Close, so a loop that sets the same fields in the
// same order prepares its statement once.
SqliteStatement& SqliteRecordset::writeStatement(const QString& sql) {
    auto it = writeStmts_.find(sql);
    if (it == writeStmts_.end())
        it = writeStmts_.emplace(sql, std::make_unique<SqliteStatement>(*db_, sql)).first;
    return *it->second;
}

// Writes only the fields that were set. If it throws, the mode and the buffer remain, and the
// caller can try again or call CancelUpdate.
void SqliteRecordset::Update() {
    ensureOpen();
    if (editMode_ == EditMode::None)
        throw EngineError(err::NotEditing, QStringLiteral("Update without Edit or AddNew"));
    QVariantList values;
    for (const QString& column : bufferOrder_)
        values << buffer_.value(column.toUpper());

    if (editMode_ == EditMode::AddNew) {
        QString sql = QStringLiteral("INSERT INTO ") + quoteName(table_);
        if (bufferOrder_.isEmpty()) {
            // SQL has no INSERT with an empty column list; this form lets every column take its
            // default.
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList names;
            QStringList marks;
            for (const QString& column : bufferOrder_) {
                names << quoteName(column);
                marks << QStringLiteral("?");
            }
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                   QStringLiteral(")");
        }
        SqliteStatement& st = writeStatement(sql);
        st.bind(values);
        st.run();
        // The new key goes to the end of the list, whatever the sort order or conditions say,
        // until Requery. At the end position of a set of 3, the position moves from 3 to 4 so that
        // it stays behind the last row and does not slip onto the new one.
        const bool atEnd = !onDeleted_ && pos_ >= keys_.size();
        keys_.append(db_->lastInsertRowId());
        if (atEnd)
            pos_ = keys_.size();
    } else {
        // The comparison and the write share one transaction, so no other program can change the
        // row between the two.
        WriteTransaction transaction(*db_);
        if (!LockEdits) {
            QVariantList now;
            if (!readRow(checkStmt_, editKey_, &now))
                throw EngineError(err::RecordDeleted,
                                  QStringLiteral("The record was deleted by another user"));
            // Any differing column counts, even one this edit does not touch. With LockEdits set
            // the comparison is skipped, and the set fields overwrite what the row now holds.
            if (now != editSnapshot_)
                throw EngineError(err::ChangedByOther,
                                  QStringLiteral("The record was changed by another user since "
                                                 "the edit began"));
        }
        int changed = 0;
        if (bufferOrder_.isEmpty()) {
            QVariantList now;
            // An UPDATE needs at least one column to set, so with nothing set it is only checked
            // that the row still exists.
            changed = readRow(checkStmt_, editKey_, &now) ? 1 : 0;
        } else {
            QStringList sets;
            for (const QString& column : bufferOrder_)
                sets << quoteName(column) + QStringLiteral(" = ?");
            SqliteStatement& st = writeStatement(
                QStringLiteral("UPDATE ") + quoteName(table_) + QStringLiteral(" SET ") +
                sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"));
            values << editKey_;
            st.bind(values);
            changed = st.run();
        }
        if (changed == 0)
            throw EngineError(err::RecordDeleted,
                              QStringLiteral("The record was deleted by another user"));
        transaction.commit();
    }
    editMode_ = EditMode::None;
    buffer_.clear();
    bufferOrder_.clear();
    editSnapshot_.clear();
    cacheValid_ = false;
    block_.clear();
}

void SqliteRecordset::CancelUpdate() {
    ensureOpen();
    editMode_ = EditMode::None;
    buffer_.clear();
    bufferOrder_.clear();
    editSnapshot_.clear();
}

void SqliteRecordset::Delete() {
    ensureCurrent();
    editMode_ = EditMode::None;
    buffer_.clear();
    bufferOrder_.clear();
    SqliteStatement& st = writeStatement(QStringLiteral("DELETE FROM ") + quoteName(table_) +
                                         QStringLiteral(" WHERE rowid = ?"));
    st.bind({keys_[pos_]});
    if (st.run() == 0)
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
    // The list closes up while the position stays, so it now names the row that followed, or the
    // end. onDeleted_ records this for MoveNext and FindNext, and blocks field access until the
    // next move.
    keys_.remove(pos_);
    cacheValid_ = false;
    block_.clear();
    onDeleted_ = true;
}

std::unique_ptr<Recordset> SqliteRecordset::Clone() const {
    ensureOpen();
    return std::unique_ptr<Recordset>(new SqliteRecordset(*this));
}

// Also run by the destructor, so it must bear being called twice; db_ is null by then and nothing
// is detached again. The statements go first, as SQLite does not fully close a connection that
// still has some. Afterwards ensureOpen throws.
void SqliteRecordset::Close() {
    keyStmt_.finalize();
    rowStmt_.finalize();
    checkStmt_.finalize();
    versionStmt_.finalize();
    blockStmt_.finalize();
    block_.clear();
    writeStmts_.clear();
    if (db_)
        db_->detach(this);
    db_ = nullptr;
    keys_.clear();
    pos_ = -1;
    onDeleted_ = false;
    cacheValid_ = false;
    editMode_ = EditMode::None;
}

} // namespace qb

namespace qb {

// Only for an open recordset: Close sets db_ to null, and this method does not check it.
Database& SqliteRecordset::database() const {
    return *db_;
}

} // namespace qb
