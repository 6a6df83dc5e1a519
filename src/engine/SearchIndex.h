#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qb {

// The search over every text field of a table's rows through an index the
// database keeps current by itself, also when another program or the stock
// sqlite3 shell writes the table. A row is found by the number in its key
// column.

// Which columns the index holds: the table, its key column (a whole number
// naming the row), the text columns searched and, among them, the telephone
// columns, which are also searched by their digits alone.
struct SearchIndexLayout {
    QString table;
    QString keyColumn;
    QStringList textColumns;
    QStringList phoneColumns;
};

// What one search looks for: every word must be found in the row, each in
// any of its fields. The words are folded as searchtext::folded gives them;
// `words` have three characters or more and are found through the index,
// `shortWords` have fewer and only narrow the rows the others found.
struct SearchTerms {
    QStringList words;
    QStringList shortWords;
};

// The numbers of the rows a search found, in rising order, read on demand:
// the first ones come at once, the rest while the caller fetches them. It
// reads the database while it is not at its end, so it must not outlive
// the Database it came from, and it is fetched to the end (or dropped)
// promptly: the file is read-locked meanwhile.
class SearchMatches {
public:
    virtual ~SearchMatches() = default;
    // Up to `most` further numbers; fewer only at the end.
    virtual QVector<qint64> fetch(int most) = 0;
    virtual bool atEnd() const = 0;
};

// Runs of new rows this connection adds to the indexed table, each inside
// one write transaction (the batches of a bulk import), whose index entries
// the database may write together when the run ends rather than row by row.
// begin() in the open write transaction, finish() just before its commit
// (the rows are then found by every search), rolledBack() when the
// transaction was rolled back instead. Database::searchInsertRun gives one.
class SearchInsertRun {
public:
    virtual ~SearchInsertRun() = default;
    virtual void begin() = 0;
    virtual void finish() = 0;
    virtual void rolledBack() = 0;
};

} // namespace qb
