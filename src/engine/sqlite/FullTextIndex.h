#pragma once

#include "engine/SearchIndex.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qb {

class Database;

// The search index in SQLite's form: an FTS5 table with the trigram
// tokenizer beside the table it indexes (Records -> Records_Search), one row
// per table row under its key as rowid, with two columns: "words", every
// text field joined by searchtext::FieldSeparator, letters with accents in
// their plain form; "digits", the telephone fields without their
// punctuation, joined the same way. Triggers on the table keep it current;
// they use only SQL's built-in functions, so the stock sqlite3 shell can
// check, dump and write the file and the index follows its writes too. A
// claim, which writes only other columns, leaves the index alone. Rows whose
// key is not a whole number are not indexed; of rows sharing one key the
// last written is.
namespace fulltext {

// "Records_Search" for the table Records.
QString indexName(const SearchIndexLayout& layout);

// The statements creating the index table and its triggers, in order.
QStringList schemaSql(const SearchIndexLayout& layout);

// The query of a search: binds the MATCH text (matchText) and gives rowid,
// words and digits of each row found, in rowid order.
QString searchSql(const SearchIndexLayout& layout);

// Each word as an FTS5 phrase in double quotes (its own quotes doubled),
// joined by blanks: rows holding every one of them.
QString matchText(const QStringList& words);

// Whether the file holds the index and its triggers as schemaSql makes them
// (an index of another shape or without a trigger counts as missing).
bool hasIndex(Database& db, const SearchIndexLayout& layout);

// Builds the index for the rows already there, in place of any index of the
// table, in one write transaction (joining the caller's, if one is open).
// progress(done, total) is called now and then; when it answers false the
// work is rolled back and false returned.
bool create(Database& db, const SearchIndexLayout& layout,
            const std::function<bool(qint64 done, qint64 total)>& progress);

// Removes the index of the table, if it has one.
void drop(Database& db, const QString& table);

// The rows holding every word of terms (3061 when terms has no word of three
// characters or more: a search never reads the whole table).
std::unique_ptr<SearchMatches> search(Database& db, const SearchIndexLayout& layout,
                                      const SearchTerms& terms);

} // namespace fulltext

} // namespace qb
