#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace qb::pgsql {

// The program's statements in PostgreSQL's form. The rules of the engine
// hold as on a database file:
// - Text compares and sorts ignore letter case, for non-ASCII letters too.
//   Conditions and sorts on text columns use the collation qb_nocase (ICU,
//   case ignored, accents kept), which the database is given with its first
//   table (collationSql). PostgreSQL's LIKE cannot use such a collation, so
//   "X LIKE pattern" becomes "lower(X) LIKE pattern" on the lowered pattern,
//   or a regular expression where the pattern holds # or [...].
// - Every table the program makes has a key of its own, qb_rowid, for the
//   dynasets (a database file's row id); "rowid" in a statement names it.
// - Names are written without quotes, so PostgreSQL keeps them in lower case
//   and an administrator's psql needs no quotes either.

// The name of the key column and of the collation.
inline constexpr const char* KeyColumn = "qb_rowid";
inline constexpr const char* CaseCollation = "qb_nocase";

// The statement that gives a database the collation (idempotent).
QString collationSql();
// The one that gives it qb_typeof(value), which the program's typeof(value)
// becomes: the kind of a value by the names a file gives ('integer', 'real',
// 'text', 'blob', 'null').
QString typeofSql();

// A name in PostgreSQL's form: plain when it is a simple word (which the
// server keeps in lower case), quoted in lower case otherwise.
QString name(const QString& programName);

// One statement ready for PQexecParams: "$n" for each value.
struct PgStatement {
    QString sql;
    QVariantList params;
};

// Translates one statement of the program: Jet types and literals, "?"
// values, case rules for the text columns named in `textColumns` (upper
// case), LIKE patterns. CREATE TABLE gains the key column. CREATE INDEX puts
// text columns in the collation (for =, ranges and ORDER BY) and ends a
// plain index with the key (a sorted open reads its keys from the index
// alone); a plain index of one text column gets a second one on the lowered
// text (for LIKE 'abc*'). Throws
// EngineError 3075 for what cannot be translated (a LIKE whose pattern is not
// a value or a literal), 3061 when "?" and values differ in number.
std::vector<PgStatement> translate(const QString& sql, const QVariantList& params,
                                   const QSet<QString>& textColumns);

// The rest of a single-table SELECT after its table (" WHERE ... ORDER BY
// ..."), translated as conditions and sorts; the values' "$n" start at
// firstParam.
PgStatement translateTail(const QString& tail, const QVariantList& params,
                          const QSet<QString>& textColumns, int firstParam = 1);

// A pattern of the program (* ? # [a-z] [!a]) as a lowered LIKE pattern
// (backslash escapes), or nothing when only a regular expression can say it.
std::optional<QString> likePattern(const QString& jetPattern);
// The same as an anchored regular expression over lowered text.
QString regexPattern(const QString& jetPattern);

// The rows meeting criteria: `select` is "SELECT ... WHERE (", closed after
// the criteria. Lookups of values joined by OR ("a = ? OR b IN (?, ?)") are
// asked one by one and joined by UNION ALL (a row may come twice): each then
// reads its keys from its column's index alone, where one scan for them all
// visits every matching row of the table (7,000 rows of a common surname
// among a million cost 30 ms that way).
QString matchingSql(const QString& select, const QString& criteria);

} // namespace qb::pgsql
