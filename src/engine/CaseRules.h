#pragma once

#include <QSet>
#include <QString>
#include <vector>

namespace qb::jetsql {

// Letter case is ignored by the engine in its queries, whatever the columns
// of the file declare: the file's schema names nothing that the stock sqlite3
// shell lacks, and a file whose tables another tool made behaves the same.
// The rewrites below work on SQL already translated by toSqlite; the column
// sets hold the upper-case names of the text columns concerned.

// Every reference to a text column in a condition gains COLLATE QB_NOCASE (the
// connection's case-folding collation), so =, <>, <, >, IN and BETWEEN on it
// ignore case for non-ASCII letters too. LIKE ignores case by itself.
QString ignoreCaseInCondition(const QString& condition, const QSet<QString>& textColumns);

// The same for the conditions of a whole statement (after its first WHERE, up
// to an ORDER BY, GROUP BY or LIMIT of the same level); the column list of a
// SELECT, the SET of an UPDATE and the values of an INSERT stay as written.
QString ignoreCaseInStatement(const QString& sql, const QSet<QString>& textColumns);

// One term of an ORDER BY as the engine sorts it.
struct SortTerm {
    QString expression; // the column as written, without collation or direction
    bool text = false;  // a text column: compared ignoring case
    bool descending = false;
};

// The tail of a single-table SELECT (" WHERE ... ORDER BY ...") rewritten:
// conditions as ignoreCaseInCondition; an ORDER BY of plain columns sorts its
// text columns by the built-in COLLATE NOCASE, which an index of that
// collation serves, and `terms` lists them so that the engine can put rows
// whose non-ASCII letters differ in case into their place (keysInOrder). Any
// other ORDER BY (expressions, explicit collations, LIMIT) sorts its text
// columns by QB_NOCASE and leaves `terms` empty: the order is then final.
struct CaseIgnoringTail {
    QString tail;
    std::vector<SortTerm> terms;
};
CaseIgnoringTail ignoreCaseInTail(const QString& tail, const QSet<QString>& textColumns);

// The columns of "CREATE [UNIQUE] INDEX name ON table (columns)" that are text
// columns gain COLLATE NOCASE, so the index serves the sorted opens. Other
// statements come back unchanged.
QString caseIgnoringIndex(const QString& sql, const QSet<QString>& textColumns);

// The table a CREATE INDEX statement names, or "" for any other statement.
QString indexedTable(const QString& sql);

} // namespace qb::jetsql
