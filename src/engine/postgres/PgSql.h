#pragma once

#include <QSet>
#include <QString>
#include <QVariantList>
#include <vector>

namespace qb::pgsql {

// The Jet-flavoured SQL of the program translated to PostgreSQL's, without
// touching a server:
// - "?" placeholders become $1, $2 ...; double-quoted literals single-quoted
//   ones; [bracketed] and `quoted` names PostgreSQL's "quoted" names in lower
//   case (the case PostgreSQL folds unquoted names to, so both spellings of a
//   name meet);
// - in CREATE TABLE and ALTER TABLE ... ADD: TEXT (n) becomes varchar(n),
//   LONGTEXT, MEMO, NOTE and LONGCHAR text, LONG and COUNTER integer, SHORT
//   and BYTE smallint, BIT and YESNO integer, SINGLE real, DOUBLE double
//   precision, DATETIME timestamp, CURRENCY numeric(19,4);
// - CREATE INDEX ... WITH PRIMARY becomes a unique index (WITH DISALLOW NULL
//   and IGNORE NULL are dropped);
// - letter case is ignored, for non-ASCII letters too: every text column of a
//   condition (WHERE, HAVING) and of an ORDER BY, and of an index, is
//   compared as lower(column) COLLATE "C", the literals and parameters it is
//   compared with (=, <>, <, >, <=, >=, IN, BETWEEN) as lower(value); an index
//   on the same expression serves the sorted opens, the equality tests and
//   the prefix patterns;
// - column LIKE pattern becomes a match of that expression against the
//   pattern as a regular expression (jetPattern), anchored, so a pattern with
//   a fixed beginning uses the index. NOT LIKE the opposite.
// textColumns holds the upper-case names of the text columns concerned.
struct Statement {
    QString sql;
    // The 0-based indexes of the parameters that are LIKE patterns: their
    // values go through jetPattern before they are bound.
    std::vector<int> patternParameters;
};
Statement toPostgres(const QString& sql, const QSet<QString>& textColumns);

// The values to bind for a translated statement: its pattern parameters
// turned into regular expressions, the rest as given.
QVariantList boundValues(const Statement& statement, const QVariantList& params);

// A LIKE pattern of the program (* any text, ? one character, # one digit,
// [abc], [a-z], [!abc], everything else itself) as an anchored regular
// expression of PostgreSQL over lower-cased text: "Sm*" is "^sm.*$".
QString jetPattern(const QString& pattern);

} // namespace qb::pgsql
