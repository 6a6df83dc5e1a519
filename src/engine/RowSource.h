#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <vector>

namespace qb {

// What a dynaset (Dynaset.h) asks of its engine form: the rows of one
// single-table query, by key. Each form writes its own SQL; the positions,
// finds, edits and reading ahead are the dynaset's, the same for every form.
class RowSource {
public:
    virtual ~RowSource() = default;

    // A second source over the same query with statements of its own.
    virtual std::unique_ptr<RowSource> clone() const = 0;

    // Whether the database is still open.
    virtual bool isOpen() const = 0;
    // The table the rows come from, the query's column names and every
    // column of the table.
    virtual QString table() const = 0;
    virtual QStringList columns() const = 0;
    virtual QStringList tableColumns() const = 0;

    // The keys of the query's rows in its order.
    virtual QVector<qint64> keys() = 0;
    // The query's columns of one row; false when no row has the key.
    virtual bool readRow(qint64 key, QVariantList* values) = 0;
    // Every column of the table of one row, for the check of an edit.
    virtual bool readTableRow(qint64 key, QVariantList* values) = 0;
    // The given table columns ("" for the query's columns) of the rows with
    // these keys, by key; a missing key is left out. `keys` holds as many
    // keys each time for one list of columns (a short list repeats a key).
    virtual void readRows(const QVariantList& keys, const QStringList& tableColumns,
                          QHash<qint64, QVariantList>& rows) = 0;
    // At most `limit` rows with keys from `from` to `to`, in key order: each
    // row's key into `keys` and its given table columns into `values`.
    // Returns the number of rows read.
    virtual int readKeyRange(const QStringList& tableColumns, qint64 from, qint64 to, int limit,
                             std::vector<qint64>& keys, std::vector<QVariant>& values) = 0;
    // The keys of the table's rows that meet the criteria (the program's
    // form of a condition), in any order (a key may come more than once).
    virtual QVector<qint64> matchingKeys(const QString& criteria, const QVariantList& params) = 0;

    // A number that changes whenever this connection writes; and one that
    // also changes when another connection commits, or -1 where the form
    // cannot tell (then nothing found is reused).
    virtual qint64 ownChanges() const = 0;
    virtual qint64 dataVersion() = 0;
    // A number that changes whenever this connection writes anything that
    // could change which rows the query gives or their order (a write of
    // other columns leaves it).
    virtual qint64 ownKeyChanges() const { return ownChanges(); }

    // Writing one row: the new row's key; the number of rows changed.
    virtual qint64 insertRow(const QStringList& tableColumns, const QVariantList& values) = 0;
    virtual int updateRow(qint64 key, const QStringList& tableColumns,
                          const QVariantList& values) = 0;
    virtual int deleteRow(qint64 key) = 0;
};

} // namespace qb
