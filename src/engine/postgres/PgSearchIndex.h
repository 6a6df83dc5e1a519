#pragma once

#include "engine/SearchIndex.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qb {

class PgDatabase;

// The search over every text field on a PostgreSQL server: a trigram index
// (pg_trgm, GIN) over two expressions of each row, its text fields joined
// and folded as the search folds what a user types (accents, letter case,
// composed form) and its telephone fields' digits. The server keeps the
// index current with every write, whoever makes it (psql too), and a search
// for "%word%" is served by it, never by reading the table whole.
namespace pgsearch {

// The statements that make the index, its two functions first.
QStringList schemaSql(const SearchIndexLayout& layout);
bool hasIndex(PgDatabase& db, const SearchIndexLayout& layout);
// Builds it anew in one transaction; progress is told before and after.
bool create(PgDatabase& db, const SearchIndexLayout& layout,
            const std::function<bool(qint64 done, qint64 total)>& progress);
// The search for `words` words (each "$n" a LIKE pattern, likeAnywhereValue).
QString searchSql(const SearchIndexLayout& layout, int words);
QString likeAnywhereValue(const QString& word);
// The numbers of the rows holding every word, in rising order.
std::unique_ptr<SearchMatches> search(PgDatabase& db, const SearchIndexLayout& layout,
                                      const SearchTerms& terms);

} // namespace pgsearch

} // namespace qb
