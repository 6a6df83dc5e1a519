/*
 * Holds the row ids a query selects and a position among them, and reads the rows through a
 * RowSource on demand. Field reads go through currentValue to loadCurrent, which serves the cached
 * row, a block read ahead or a fresh read. Edit or AddNew opens a buffer that setField fills and
 * Update writes; a move, a successful find or Requery drops it unsaved. Version and change
 * counters of the source decide whether keys, find results and blocks may be used again.
 */
#include "engine/Dynaset.h"

#include "engine/Database.h"
#include "engine/WriteTransaction.h"

#include "engine/TrimBlanks.h"

#include <algorithm>

namespace qb {

Dynaset::Dynaset(Database& db, std::unique_ptr<RowSource> source)
    : db_(&db), source_(std::move(source)), table_(source_->table()) {
    prepare();
    loadKeys();
    pos_ = keys_.isEmpty() ? -1 : 0;
    // Attached last: if prepare or loadKeys throws, no destructor runs, and the database would
    // keep a pointer to a set that does not exist.
    db.attach(this);
}

// Takes over the keys as they stand instead of running the query again, so both sets hold the same
// rows in the same order. The copy starts at its first row, not at the position of the other set,
// and does not take over its edit buffer.
Dynaset::Dynaset(const Dynaset& other)
    : Recordset(), db_(other.db_), table_(other.table_), keys_(other.keys_),
      readAhead_(other.readAhead_), blockColumns_(other.blockColumns_) {
    LockEdits = other.LockEdits;
    other.ensureOpen();
    source_ = other.source_->clone();
    prepare();
    pos_ = keys_.isEmpty() ? -1 : 0;
    db_->attach(this);
}

Dynaset::~Dynaset() {
    Close();
}

void Dynaset::prepare() {
    indexColumns();
    tableColumns_ = source_->tableColumns();
}

// Runs from the last column to the first, since a later insert replaces an earlier one: with Title
// at 0 and again at 3, the entry for 3 is overwritten by 0. Const because loadCurrent calls it
// when the table has changed shape.
void Dynaset::indexColumns() const {
    columns_ = source_->columns();
    columnIndex_.clear();
    // A name as the query gives it is found without upper-casing; the
    // upper-case names take any other spelling. The first column of a name
    // wins.
    for (int i = columns_.size() - 1; i >= 0; --i) {
        columnIndex_.insert(columns_[i], i);
        columnIndex_.insert(columns_[i].toUpper(), i);
    }
}

void Dynaset::loadKeys() {
    // Taken before the keys are read: a write that lands meanwhile makes the
    // next Requery read them again.
    keysVersion_ = source_->dataVersion();
    keysChanges_ = source_->ownKeyChanges();
    keys_ = source_->keys();
}

// Close leaves db_ and source_ null; a source may also report itself closed while the set still
// holds it.
void Dynaset::ensureOpen() const {
    if (!db_ || !source_ || !source_->isOpen())
        throw EngineError(err::ObjectClosed, QStringLiteral("The recordset is closed"));
}

void Dynaset::ensureCurrent() const {
    ensureOpen();
    // Tested before hasCurrent, because on a deleted key both isBOF and isEOF answer false.
    if (onDeleted_)
        throw EngineError(err::RecordDeleted, QStringLiteral("The record was deleted"));
    if (!hasCurrent())
        throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record"));
}

void Dynaset::endEdit() {
    editMode_ = EditMode::None;
    buffer_.clear();
    bufferOrder_.clear();
    editSnapshot_.clear();
}

// Common step of everything that changes the position. A pending Edit or AddNew is dropped here
// without being written.
void Dynaset::leaveRow() {
    endEdit();
    cacheValid_ = false;
    onDeleted_ = false;
}

// A deleted key counts as neither BOF nor EOF, even when the deleted row was the last one left;
// the next move settles where the set stands.
bool Dynaset::isBOF() const {
    return !onDeleted_ && (keys_.isEmpty() || pos_ < 0);
}

bool Dynaset::isEOF() const {
    return !onDeleted_ && (keys_.isEmpty() || pos_ >= keys_.size());
}

void Dynaset::MoveFirst() {
    ensureOpen();
    leaveRow();
    direction_ = 1;
    pos_ = keys_.isEmpty() ? -1 : 0;
}

void Dynaset::MoveLast() {
    ensureOpen();
    leaveRow();
    direction_ = -1;
    pos_ = keys_.size() - 1;
}

void Dynaset::MoveNext() {
    ensureOpen();
    // Remembered first, because leaveRow clears the flag.
    const bool fromDeleted = onDeleted_;
    leaveRow();
    direction_ = 1;
    // On a deleted key the position already names the row that followed it.
    if (!fromDeleted)
        ++pos_;
    // From EOF the position stays at size. In an empty set it becomes 0, which still reads as both
    // BOF and EOF.
    pos_ = std::clamp(pos_, 0, int(keys_.size()));
}

// Needs no special case for a deleted key: with keys 10, 20, 30, deleting 20 leaves 10, 30 and
// position 1, so one step back reaches 10 while MoveNext stays at 1 and reaches 30.
void Dynaset::MovePrevious() {
    ensureOpen();
    leaveRow();
    direction_ = -1;
    pos_ = std::clamp(pos_ - 1, -1, int(keys_.size()) - 1);
}

// Positions outside the set are not an error: anything below 0 gives BOF and anything past the
// last row gives EOF.
void Dynaset::setAbsolutePosition(int pos) {
    ensureOpen();
    leaveRow();
    pos_ = std::clamp(pos, -1, int(keys_.size()));
}

void Dynaset::Requery() {
    ensureOpen();
    leaveRow();
    // While nothing was written anywhere since the keys were read, they are
    // the keys the query would give again.
    if (keysVersion_ < 0 || source_->dataVersion() != keysVersion_ ||
        source_->ownKeyChanges() != keysChanges_)
        loadKeys();
    pos_ = keys_.isEmpty() ? -1 : 0;
    // -1 matches no usable version, so the next find asks the source again even when the keys were
    // kept.
    findDataVersion_ = -1;
    block_.clear();
}

// Sets how many rows loadCurrent fetches at once and which fields. One unknown or computed field
// empties the column list, and blocks then hold whole rows. With rows at 1 no blocks are read,
// whatever the fields.
void Dynaset::setReadAhead(int rows, const QStringList& fields) {
    readAhead_ = std::clamp(rows, 1, 500);
    blockColumns_.clear();
    for (const QString& name : fields) {
        const int index = columnOf(name);
        // Only plain columns of the table can be read on their own.
        if (index < 0 || tableColumn(columns_[index]).isEmpty()) {
            blockColumns_.clear();
            break;
        }
        if (!blockColumns_.contains(index))
            blockColumns_ << index;
    }
    block_.clear();
}

// Fills block_ with the current row and those that follow in the direction of the last move. False
// means that the row of key itself is gone; other missing rows show up only when the walk reaches
// them.
bool Dynaset::readBlock(qint64 key) const {
    QStringList columns;
    for (int index : blockColumns_)
        columns << tableColumn(columns_[index]);
    QVariantList wanted;
    for (int i = pos_; i >= 0 && i < keys_.size() && wanted.size() < readAhead_; i += direction_)
        wanted << keys_[i];
    // Pads with the current key so that each block asks for the same number of keys: with
    // readAhead_ 4, keys 5, 6, 7 and position 1 going forward, wanted is 6, 7, 6, 6.
    while (wanted.size() < readAhead_)
        wanted << key;
    block_.clear();
    source_->readRows(wanted, columns, block_);
    blockAge_.start();
    blockChanges_ = source_->ownChanges();
    return block_.contains(key);
}

// Turns field names into the table's own column names, in the order given. Unlike setReadAhead it
// throws for a computed or unknown field, since its callers return values by place in that list.
QStringList Dynaset::selectedColumns(const QStringList& fields) const {
    QStringList columns;
    for (const QString& name : fields) {
        const int index = columnOf(name);
        const QString column = index < 0 ? QString() : tableColumn(columns_[index]);
        if (column.isEmpty())
            throw EngineError(err::ItemNotFound, QStringLiteral("There is no field named ") + name);
        columns << column;
    }
    return columns;
}

// Reads the given fields at many positions without moving the set or touching the row cache. A
// position outside the set throws 3021, but a row deleted meanwhile gives an empty list in its
// place, so callers must check the size before indexing.
QVector<QVariantList> Dynaset::readRowsAt(const QVector<int>& positions,
                                          const QStringList& fields) const {
    ensureOpen();
    const QStringList columns = selectedColumns(fields);
    // One statement for every block of keys; a short block repeats its
    // first key.
    constexpr int BlockKeys = 256;
    // With 300 positions the first statement takes 256 keys, and the second takes the other 44 and
    // repeats its first key 212 times.
    const int blockKeys = int(std::min<qsizetype>(BlockKeys, positions.size()));
    QVector<QVariantList> rows(positions.size());
    if (positions.isEmpty())
        return rows;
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
        source_->readRows(wanted, columns, byKey);
        // Looked up by key, so the result follows the order of positions whatever order the rows
        // arrive in, and a position given twice is filled twice.
        for (qsizetype i = from; i < positions.size() && i < from + blockKeys; ++i)
            rows[i] = byKey.value(keys_[positions[i]]);
        byKey.clear();
    }
    return rows;
}

// Walks the table by ascending row id and hands each row of the set to the callback with its
// position, so calls do not come in the set's order. The span is valid only during the call, as
// its storage is reused. A false answer ends the walk at once, without the final test for deleted
// rows.
void Dynaset::readRowsInFileOrder(const QStringList& fields,
                                  const std::function<bool(int, std::span<const QVariant>)>& row,
                                  int rowsPerRead) const {
    ensureOpen();
    const QStringList columns = selectedColumns(fields);
    // An empty set has no smallest or largest key for the code below to dereference.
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
    // For 1000 keys the direct table is used up to a span of 5024 ids; a wider spread would waste
    // memory on entries of -1, which stand for ids outside the set.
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
        // Positions start at 0, so the pair (key, -1) sorts just before the real entry of that
        // key.
        const auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), std::pair(key, -1));
        return it != sorted.cend() && it->first == key ? it->second : -1;
    };

    // The rows of one statement are gathered before any is handed over, so
    // the database is never held while the caller works (or lets window
    // events run).
    const int rowsPerStatement = std::max(rowsPerRead, 1);
    const qsizetype width = fields.size();
    std::vector<qint64> rowKeys;
    std::vector<QVariant> rowValues;
    std::vector<QVariant> values;
    std::vector<int> positions;
    qint64 from = first;
    int found = 0;
    for (;;) {
        values.clear();
        positions.clear();
        rowKeys.clear();
        rowValues.clear();
        const int rows =
            source_->readKeyRange(columns, from, *maxKey, rowsPerStatement, rowKeys, rowValues);
        // Taken from all rows read, not just those of the set, so the walk also gets past a batch
        // in which no row belongs to the set.
        const qint64 last = rowKeys.empty() ? from : rowKeys.back();
        for (size_t r = 0; r < rowKeys.size(); ++r) {
            const int pos = positionOf(rowKeys[r]);
            // The id range also covers rows the query did not select. Skipping them keeps values
            // packed, with row r of positions starting at r * width.
            if (pos < 0)
                continue;
            positions.push_back(pos);
            for (qsizetype i = 0; i < width; ++i)
                values.push_back(std::move(rowValues[r * size_t(width) + size_t(i)]));
        }
        found += int(positions.size());
        for (size_t r = 0; r < positions.size(); ++r)
            if (!row(positions[r], std::span<const QVariant>(values).subspan(r * width, width)))
                return;
        // The database may have been closed while `row` let events run.
        ensureOpen();
        // A short batch means the range is used up; reaching the largest key saves a further
        // statement that would find nothing.
        if (rows < rowsPerStatement || last == *maxKey)
            break;
        from = last + 1;
    }
    // Every key lies between the smallest and the largest, so a shortfall means that rows vanished
    // since the keys were read. The rows still there have already been handed over by then.
    if (found < keys_.size())
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
}

// Fetches the keys matching the criteria, or keeps those of the last call while criteria,
// parameters and both counters are the same. Repeated FindNext calls thus cost one query. A
// negative version means that changes cannot be told, so nothing is reused.
void Dynaset::readMatches(const QString& criteria, const QVariantList& params) {
    ensureOpen();
    // Both counters are read before the query, so a write landing during it makes the next find
    // query again.
    const qint64 version = source_->dataVersion();
    const qint64 changes = source_->ownChanges();
    if (version < 0 || criteria != findCriteria_ || params != findParams_ ||
        version != findDataVersion_ || changes != findChanges_) {
        findMatches_ = KeySet(source_->matchingKeys(criteria, params));
        findCriteria_ = criteria;
        findParams_ = params;
        findDataVersion_ = version;
        findChanges_ = changes;
    }
}

// Walks the set's own keys from `from` by `step` and stops at the first that is among the matches,
// so the set's order decides and matching rows outside the set are ignored. A start outside the
// set finds nothing.
int Dynaset::find(const QString& criteria, const QVariantList& params, int from, int step) {
    readMatches(criteria, params);
    int found = -1;
    if (!findMatches_.isEmpty()) {
        for (int i = from; i >= 0 && i < keys_.size(); i += step) {
            if (findMatches_.contains(keys_[i])) {
                found = i;
                break;
            }
        }
    }
    noMatch_ = found < 0;
    // Only a hit leaves the row; after a miss the position, the cached row and a pending edit stay
    // as they were.
    if (found >= 0) {
        leaveRow();
        pos_ = found;
    }
    return found;
}

// Returns the positions of all matches in the set's order and moves to the first of them. Without
// a match the list is empty and the position is kept.
QVector<int> Dynaset::FindAll(const QString& criteria, const QVariantList& params) {
    readMatches(criteria, params);
    QVector<int> positions;
    if (!findMatches_.isEmpty()) {
        for (int i = 0; i < keys_.size(); ++i)
            if (findMatches_.contains(keys_[i]))
                positions.append(i);
    }
    noMatch_ = positions.isEmpty();
    if (!noMatch_) {
        leaveRow();
        pos_ = positions.first();
    }
    return positions;
}

void Dynaset::FindFirst(const QString& criteria, const QVariantList& params) {
    find(criteria, params, 0, 1);
}

void Dynaset::FindLast(const QString& criteria, const QVariantList& params) {
    find(criteria, params, int(keys_.size()) - 1, -1);
}

void Dynaset::FindNext(const QString& criteria, const QVariantList& params) {
    // On a deleted key pos_ already names the following row, which has not been searched yet;
    // adding 1 would skip it.
    find(criteria, params, onDeleted_ ? pos_ : std::max(pos_ + 1, 0), 1);
}

void Dynaset::FindPrevious(const QString& criteria, const QVariantList& params) {
    find(criteria, params, std::min(pos_ - 1, int(keys_.size()) - 1), -1);
}

// Makes values_ hold the row at pos_, which the caller must have checked with ensureCurrent. A
// cached row is kept until a move, an edit or a write clears cacheValid_.
void Dynaset::loadCurrent() const {
    const qint64 key = keys_[pos_];
    if (cacheValid_ && cachedKey_ == key)
        return;
    if (readAhead_ > 1) {
        // A block serves for under two seconds and only until this connection writes, which limits
        // how long a walk can show values another program has since replaced.
        const bool fresh = !block_.isEmpty() && blockAge_.elapsed() < 2000 &&
                           blockChanges_ == source_->ownChanges();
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
            // Fields outside the block stay null here; partialRow_ tells currentValue that such a
            // null is not the stored value.
            values_.fill(QVariant(), columns_.size());
            for (int i = 0; i < blockColumns_.size(); ++i)
                values_[blockColumns_[i]] = it.value().at(i);
            partialRow_ = true;
        }
        cachedKey_ = key;
        cacheValid_ = true;
        return;
    }
    if (!source_->readRow(key, &values_))
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
    partialRow_ = false;
    if (values_.size() != columns_.size())
        indexColumns(); // the table changed shape since the set was opened
    cachedKey_ = key;
    cacheValid_ = true;
}

int Dynaset::columnOf(const QString& name) const {
    const auto it = columnIndex_.constFind(name);
    return it != columnIndex_.constEnd() ? it.value() : columnIndex_.value(name.toUpper(), -1);
}

// Gives the table's own spelling of a name, or "" when the table has no such column, as for a
// computed column of the query.
QString Dynaset::tableColumn(const QString& name) const {
    for (const QString& c : tableColumns_)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

// While editing, a value set in the buffer comes first. Otherwise Edit falls back to the current
// row, while AddNew gives null for a known column and never reads the row the set stands on.
QVariant Dynaset::field(const QString& name) const {
    ensureOpen();
    const int index = columnOf(name);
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

QVariant Dynaset::currentValue(int index) const {
    ensureCurrent();
    loadCurrent();
    if (partialRow_ && !blockColumns_.contains(index)) {
        // A field the walk does not read ahead: the whole row, afresh.
        if (!source_->readRow(cachedKey_, &values_))
            throw EngineError(err::RecordDeleted,
                              QStringLiteral("The record was deleted by another user"));
        partialRow_ = false;
    }
    return values_.value(index);
}

QString Dynaset::text(const QString& name) const {
    const QVariant v = field(name);
    return v.isNull() ? QString() : trimBlanks(v.toString());
}

int Dynaset::fieldIndex(const QString& name) const {
    ensureOpen();
    return columnOf(name);
}

QVariant Dynaset::field(int index) const {
    ensureOpen();
    // While editing, the call goes by name so that the buffer is consulted. An index out of range
    // becomes a name such as #7, which then fails as an unknown field.
    if (editMode_ != EditMode::None || index < 0 || index >= columns_.size())
        return field(index >= 0 && index < columns_.size() ? columns_[index]
                                                           : QStringLiteral("#%1").arg(index));
    return currentValue(index);
}

QString Dynaset::text(int index) const {
    const QVariant v = field(index);
    return v.isNull() ? QString() : trimBlanks(v.toString());
}

QStringList Dynaset::fieldNames() const {
    ensureOpen();
    return columns_;
}

qint64 Dynaset::currentKey() const {
    ensureCurrent();
    return keys_[pos_];
}

// The snapshot holds the whole table row in the order of tableColumns_, and Update compares
// against it by index. Both reads come before endEdit, so a row found deleted leaves an edit
// already under way untouched.
void Dynaset::Edit() {
    ensureCurrent();
    const qint64 key = keys_[pos_];
    QVariantList snapshot;
    if (!source_->readTableRow(key, &snapshot))
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
    cacheValid_ = false;
    loadCurrent();
    endEdit();
    editSnapshot_ = std::move(snapshot);
    editKey_ = key;
    editMode_ = EditMode::Edit;
}

void Dynaset::AddNew() {
    ensureOpen();
    endEdit();
    editMode_ = EditMode::AddNew;
}

// Accepts only columns of the table, including those the query did not select. Setting a column
// again replaces its value but keeps its first place in bufferOrder_, so it is written once.
void Dynaset::setField(const QString& name, const QVariant& value) {
    ensureOpen();
    if (editMode_ == EditMode::None)
        throw EngineError(err::NotEditing, QStringLiteral("setField without Edit or AddNew"));
    const QString column = tableColumn(name);
    if (column.isEmpty())
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no field named ") + name +
                                                 QStringLiteral(" in ") + table_);
    const QString key = column.toUpper();
    if (!buffer_.contains(key))
        bufferOrder_ << column;
    buffer_.insert(key, value);
}

void Dynaset::Update() {
    ensureOpen();
    if (editMode_ == EditMode::None)
        throw EngineError(err::NotEditing, QStringLiteral("Update without Edit or AddNew"));
    // An edit writes only the columns whose values it changed: a save that
    // leaves the sort fields as they were then moves no row of any set, which
    // the sets' Requery can tell (OwnWrites.h).
    QStringList columns;
    QVariantList values;
    for (const QString& column : bufferOrder_) {
        QVariant value = buffer_.value(column.toUpper());
        if (editMode_ == EditMode::Edit) {
            const auto found =
                std::find_if(tableColumns_.cbegin(), tableColumns_.cend(), [&](const QString& c) {
                    return c.compare(column, Qt::CaseInsensitive) == 0;
                });
            const qsizetype at = found - tableColumns_.cbegin();
            // A column without a counterpart in the snapshot cannot be compared and is written.
            if (found != tableColumns_.cend() && at < editSnapshot_.size()) {
                const QVariant& was = editSnapshot_[at];
                // Type and null are compared beside the value, so an int 1 against a double 1.0,
                // which QVariant calls equal, still counts as a change.
                if (was.typeId() == value.typeId() && was.isNull() == value.isNull() &&
                    was == value)
                    continue;
            }
        }
        columns << column;
        values << std::move(value);
    }

    if (editMode_ == EditMode::AddNew) {
        const qint64 key = source_->insertRow(columns, values);
        // Keeps EOF at EOF: with 3 keys and position 3, the append would otherwise make the new
        // row current. On a deleted key the position is left alone, so MoveNext can reach the new
        // row.
        const bool atEnd = !onDeleted_ && pos_ >= keys_.size();
        keys_.append(key);
        if (atEnd)
            pos_ = keys_.size();
    } else {
        // The comparison with the snapshot and the write share one transaction, so no other
        // program's write can come between them. With LockEdits true there is no comparison, and
        // the changed columns overwrite what is there.
        WriteTransaction transaction(*db_);
        if (!LockEdits) {
            QVariantList now;
            if (!source_->readTableRow(editKey_, &now))
                throw EngineError(err::RecordDeleted,
                                  QStringLiteral("The record was deleted by another user"));
            if (now != editSnapshot_)
                throw EngineError(err::ChangedByOther,
                                  QStringLiteral("The record was changed by another user since "
                                                 "the edit began"));
        }
        int changed = 0;
        // With nothing to write, the row is still looked up, so saving an unchanged edit of a
        // deleted row fails with 3167 like any other.
        if (columns.isEmpty()) {
            QVariantList now;
            changed = source_->readTableRow(editKey_, &now) ? 1 : 0;
        } else {
            changed = source_->updateRow(editKey_, columns, values);
        }
        if (changed == 0)
            throw EngineError(err::RecordDeleted,
                              QStringLiteral("The record was deleted by another user"));
        transaction.commit();
    }
    // Reached only on success: after a failed Update the buffer is still there, and the caller can
    // try again or call CancelUpdate.
    endEdit();
    cacheValid_ = false;
    block_.clear();
}

void Dynaset::CancelUpdate() {
    ensureOpen();
    endEdit();
}

void Dynaset::Delete() {
    ensureCurrent();
    endEdit();
    // When another program deleted the row first, the key stays in the set and only the pending
    // edit is lost.
    if (source_->deleteRow(keys_[pos_]) == 0)
        throw EngineError(err::RecordDeleted,
                          QStringLiteral("The record was deleted by another user"));
    // The keys behind move up, so pos_ now names the following row, or equals the size when the
    // last row was deleted; onDeleted_ records this for the moves and finds.
    keys_.remove(pos_);
    cacheValid_ = false;
    block_.clear();
    onDeleted_ = true;
}

std::unique_ptr<Recordset> Dynaset::Clone() const {
    ensureOpen();
    return std::unique_ptr<Recordset>(new Dynaset(*this));
}

// May run more than once, as when the database closes its sets and the destructor follows; the
// null db_ then skips the second detach.
void Dynaset::Close() {
    source_.reset();
    block_.clear();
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
