#pragma once

#include "engine/SearchIndex.h"
#include "engine/Statement.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

namespace qb {

class Database;

// The search index in SQLite's form: an FTS5 table with the trigram
// tokenizer beside the table it indexes (Records -> Records_Search), one row
// per table row under its key as rowid, with two columns: "words", every
// text field joined by searchtext::FieldSeparator, letters with accents in
// their plain form; "digits", the telephone fields without their
// punctuation, joined the same way. The index holds, for each trigram, only
// the rows holding it (FTS5's detail=none: no columns, no positions), which
// is what keeps its writes cheap; a search's words longer than one trigram
// are checked in the row's text (kept in the index table too) before the
// row is counted as found. Triggers on the table keep it current;
// they use only SQL's built-in functions, so the stock sqlite3 shell can
// check, dump and write the file and the index follows its writes too. A
// claim, which writes only other columns, leaves the index alone. Rows whose
// key is not a whole number are not indexed; of rows sharing one key the
// last written is.
namespace fulltext {

// Registers on a connection of this program the function its statements
// over many rows (an InsertRun's, create's) fold letters with: the view's
// folding at a fraction of the cost of its chain of replace(). The file's
// schema never names it, so the stock sqlite3 shell needs none.
void registerFolding(sqlite3* connection);

// "Records_Search" for the table Records.
QString indexName(const SearchIndexLayout& layout);

// The statements creating the index table and its triggers, in order.
QStringList schemaSql(const SearchIndexLayout& layout);

// The query of a search: binds the MATCH text (matchText) and gives rowid,
// words and digits of each row found, in rowid order.
QString searchSql(const SearchIndexLayout& layout);

// The trigrams of the words (each three characters of a word in turn, each
// once), every one an FTS5 phrase in double quotes (its own quotes doubled),
// joined by blanks: rows holding every one of them, somewhere. "" when no
// word has three characters.
QString matchText(const QStringList& words);

// Whether the file holds the index and its triggers as schemaSql makes them
// (an index of another shape, such as the one with positions that earlier
// builds made, or without a trigger counts as missing, so it is built anew).
bool hasIndex(Database& db, const SearchIndexLayout& layout);

// Builds the index for the rows already there, in place of any index of the
// table, in one write transaction (joining the caller's, if one is open).
// progress(done, total) is called now and then; when it answers false the
// work is rolled back and false returned.
bool create(Database& db, const SearchIndexLayout& layout,
            const std::function<bool(qint64 done, qint64 total)>& progress);

// Runs of new rows this connection adds to the table, each inside one write
// transaction (the batches of a bulk import), indexed together when the run
// ends instead of one row at a time by the insert trigger, whose every
// statement would write a segment of the index of its own. While a run
// lasts, the index's settings table holds a mark (the table's last rowid
// before the run) that turns the insert trigger aside; no other program sees
// it, as none can read the transaction before it commits nor write while it
// is open. finish() indexes every row added after the mark in one statement
// and removes the mark. A transaction cannot commit while a run of it is not
// finished: the commit fails and rolls back, so the file is never committed
// with rows missing from the index. A file without the index as schemaSql
// makes it gets no run (begin() leaves active() false); its rows are indexed
// as its own triggers do. One InsertRun serves run after run, keeping its
// statements prepared.
class InsertRun final : public SearchInsertRun {
public:
    InsertRun(Database& db, const SearchIndexLayout& layout);
    // An open run left unfinished keeps its transaction from committing
    // until it is rolled back.
    ~InsertRun() override;
    InsertRun(const InsertRun&) = delete;
    InsertRun& operator=(const InsertRun&) = delete;

    // Begins a run in the write transaction db has open.
    void begin() override;
    // Whether a run is open.
    bool active() const { return open_; }
    // Indexes the rows added since the run began and ends the run.
    void finish() override;
    // The run's transaction was rolled back: the run is over (unless its
    // mark is still in a transaction of db, which then cannot commit).
    void rolledBack() override;

private:
    bool fileHasIndex();
    bool markPresent();

    Database& db_;
    SearchIndexLayout layout_;
    bool open_ = false;
    qint64 schemaVersion_ = -1;
    bool hasIndex_ = false;
    Statement setMark_;
    Statement readMark_;
    Statement indexRows_;
    Statement clearMark_;
};

// Removes the index of the table, if it has one.
void drop(Database& db, const QString& table);

// The rows holding every word of terms, each as a whole in one field or in
// the digits (3061 when terms has no word of three characters or more: a
// search never reads the whole table).
std::unique_ptr<SearchMatches> search(Database& db, const SearchIndexLayout& layout,
                                      const SearchTerms& terms);

} // namespace fulltext

} // namespace qb
