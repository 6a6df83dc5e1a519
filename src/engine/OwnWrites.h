#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace qb {

// What one changing statement may have changed: a table's rows (an INSERT,
// DELETE or anything not taken apart), only some of its columns (an UPDATE
// ... SET), or anything at all (a statement naming no table: DDL, PRAGMA).
// Names are upper-cased.
struct WriteReach {
    QString table;         // empty: anything
    QSet<QString> columns; // empty: every column and which rows there are
};
WriteReach writeReach(const QString& sql);

// What the rows of a single-table query depend on beyond the values shown:
// the table, and the columns its conditions and order name (upper-cased).
// A condition that reads other tables (a subquery) depends on everything.
struct QueryReach {
    QString table;
    QSet<QString> columns;
    bool everything = false;
};
QueryReach queryReach(const QString& table, const QString& tail);

// The writes of one connection, counted, so that a dynaset can tell whether
// its own program changed anything its rows depend on since it read their
// keys. Another connection's writes are the data version's business.
//
// The program's triggers write only the search index, which no dynaset
// reads; a write to one table is taken as reaching that table alone.
class OwnWrites {
public:
    void note(const WriteReach& reach);
    // Changes with every write.
    qint64 count() const { return count_; }
    // Changes with every write that could change which rows a query gives
    // or their order.
    qint64 touching(const QueryReach& query) const;

private:
    qint64 count_ = 0;
    qint64 lastAnything_ = 0;
    QHash<QString, qint64> lastRows_;                   // by table
    QHash<QString, QHash<QString, qint64>> lastColumn_; // by table, then column
};

} // namespace qb
