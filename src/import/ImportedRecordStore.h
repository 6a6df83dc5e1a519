#pragma once

#include "data/RecordsTable.h"
#include "engine/SearchIndex.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

namespace qb {

class AppState;
class Database;
class Contact;

// Adds imported records to Records (StoreImportedRecord). Rows go in batches:
// the first row of a batch begins a write transaction, and every
// RowsPerBatch rows it is committed, after which the write lock stays free a
// moment for other users. Each row takes its number from the Header row in the
// file (Next_Record_Number, Record_Count) inside the batch's transaction,
// and the Header is written once per batch, just before the commit; a
// number another program's row already holds moves on to the next number
// without counting the record twice (RecordsTable). No record lock is taken; Locked_Flag
// stays empty. The rows of a batch are added to the search index together,
// just before its commit (Database::searchInsertRun).
//
// Every value loses its control characters (NUL, the other C0 and C1
// controls and DEL; Comments keeps tab and line breaks, which elsewhere
// become a blank), is cut to its
// column's import width (ImportedColumnWidth) and its outer blanks are
// trimmed. With Initials::FromFirstName (the
// fixed-length import) an empty Initials takes the first character of the
// first name.
//
// Any failure throws EngineError after rolling back the open batch: the rows
// of earlier batches stay, those of the open batch are gone, and committed()
// says how many are in the file. Destroying the store with a batch open rolls
// it back as well; call finish() to keep it.
// The sentence an import's final message adds on a line of its own when
// `records` records lost control characters; empty when none did.
QString ControlCharactersSentence(qint64 records);

class ImportedRecordStore {
public:
    enum class Initials { AsGiven, FromFirstName };
    static constexpr int RowsPerBatch = 100;

    // state.db is the open database and state.header its Header row (for the
    // extra fields' lengths).
    ImportedRecordStore(AppState& state, Initials initials);
    ~ImportedRecordStore();
    ImportedRecordStore(const ImportedRecordStore&) = delete;
    ImportedRecordStore& operator=(const ImportedRecordStore&) = delete;

    // Adds the record as a new row and returns its Record_Number.
    int StoreImportedRecord(const Contact& record);
    // Commits the open batch, if any.
    void finish();

    // Rows added so far, and of those the rows committed.
    qint64 stored() const { return stored_; }
    qint64 committed() const { return committed_; }
    // Records stored that had a value with control characters removed.
    qint64 recordsWithControlCharacters() const { return recordsWithControlCharacters_; }

private:
    void commitBatch();
    void rollbackBatch();

    AppState& state_;
    Database& db_;
    Initials initials_;
    RecordsTable table_;
    std::unique_ptr<SearchInsertRun> indexRun_;
    QList<int> widths_;
    qint64 stored_ = 0;
    qint64 committed_ = 0;
    qint64 recordsWithControlCharacters_ = 0;
    int inBatch_ = 0;
    bool batchOpen_ = false;
};

} // namespace qb
