/*
 * Cleans each imported contact's values and inserts them as rows, grouped into transactions.
 * StoreImportedRecord opens a batch when none is open, and commitBatch closes it once it is full
 * or when finish() is called. On an EngineError, rollbackBatch undoes the open batch and the error
 * goes on to the caller. batchOpen_ tells these methods whether there is a transaction to end.
 */
#include "import/ImportedRecordStore.h"

#include "core/AppState.h"
#include "data/AnywhereSearch.h"
#include "data/Card.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "data/WriteLockHandOver.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TrimBlanks.h"

#include <QStringList>
#include <algorithm>

namespace qb {

namespace {

Database& openDatabase(AppState& state) {
    if (!state.db)
        throw EngineError(err::ObjectClosed, QStringLiteral("No database is open."));
    return *state.db;
}

bool isControl(char16_t c, bool keepLineBreaks) {
    if (keepLineBreaks && (c == u'\t' || c == u'\n' || c == u'\r'))
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Removes NUL and the other control characters (C0, DEL and C1); tab and line
// breaks stay where they are kept, and elsewhere become one blank, so the
// lines of a value do not run together. True when there was one.
bool removeControlCharacters(QString& value, bool keepLineBreaks) {
    // A value with nothing to remove returns here unchanged, without building a copy.
    const auto has = std::find_if(value.cbegin(), value.cend(),
                                  [&](QChar c) { return isControl(c.unicode(), keepLineBreaks); });
    if (has == value.cend())
        return false;
    QString kept;
    kept.reserve(value.size());
    for (const QChar c : std::as_const(value)) {
        const char16_t u = c.unicode();
        // A run of breaks gives one blank: in "A\r\nB" the CR adds it, the LF finds it already
        // there, and the result is "A B".
        if (!isControl(u, keepLineBreaks))
            kept += c;
        else if ((u == u'\t' || u == u'\n' || u == u'\r') && !kept.endsWith(QLatin1Char(' ')))
            kept += QLatin1Char(' ');
    }
    value = kept;
    return true;
}

} // namespace

QString ControlCharactersSentence(qint64 records) {
    if (records <= 0)
        return QString();
    return QStringLiteral("\n%1 Records Had Control Characters, Which Were Removed").arg(records);
}

// db_ is declared before table_ and indexRun_, which are built from it, so a closed database
// throws before either exists.
ImportedRecordStore::ImportedRecordStore(AppState& state, Initials initials)
    : state_(state), db_(openDatabase(state)), initials_(initials), table_(db_),
      indexRun_(db_.searchInsertRun(recordsSearchLayout())) {
    // widths_ is later read with the same index as record.at(i), so cardFields() must keep the
    // order of Contact's fields.
    for (const CardField& field : cardFields())
        widths_ << ImportedColumnWidth(QLatin1String(field.column), state_.header);
}

ImportedRecordStore::~ImportedRecordStore() {
    rollbackBatch();
}

int ImportedRecordStore::StoreImportedRecord(const Contact& record) {
    int controlValues = 0;
    QVariantList values;
    values.reserve(CardFieldCount);
    for (int i = 0; i < CardFieldCount; ++i) {
        QString value = record.at(i);
        if (i == Contact::Initials && initials_ == Initials::FromFirstName && value.isEmpty())
            value = record[Contact::FirstName].left(1);
        if (removeControlCharacters(value, i == Contact::Comments))
            ++controlValues;
        // Cutting comes before trimming, since the cut can expose a blank: at width 5, "ABCD EF"
        // becomes "ABCD " and then "ABCD".
        values << trimBlanks(value.left(widths_[i]));
    }
    if (controlValues > 0)
        ++recordsWithControlCharacters_;

    try {
        if (!batchOpen_) {
            db_.BeginTrans();
            // Set before the index run begins, so that a failure there still rolls the transaction
            // back.
            batchOpen_ = true;
            indexRun_->begin();
        }
        const int number = table_.insertNew(values);
        ++stored_;
        if (++inBatch_ >= RowsPerBatch)
            commitBatch();
        return number;
    } catch (const EngineError&) {
        rollbackBatch();
        throw;
    }
}

void ImportedRecordStore::finish() {
    try {
        commitBatch();
    } catch (const EngineError&) {
        rollbackBatch();
        throw;
    }
}

void ImportedRecordStore::commitBatch() {
    if (!batchOpen_)
        return;
    // The batch is one transaction: when its last row is in the file, all
    // of it is, although the commit failed at its last step.
    indexRun_->finish();
    table_.commitNew([this] { db_.CommitTrans(); });
    // Reached only when the commit succeeded; otherwise the flag stays set and the caller's
    // handler rolls back.
    batchOpen_ = false;
    committed_ = stored_;
    inBatch_ = 0;
    handOverWriteLock(db_);
}

void ImportedRecordStore::rollbackBatch() {
    if (!batchOpen_)
        return;
    table_.dropNew();
    db_.Rollback();
    indexRun_->rolledBack();
    batchOpen_ = false;
    // With 250 rows stored and 200 committed, a failure on the next row returns the count to 200.
    stored_ = committed_;
    inBatch_ = 0;
}

} // namespace qb
