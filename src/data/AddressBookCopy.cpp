/*
 * Copies an address book between two open databases and words the result for the user. The source
 * is checked, its extra field definitions read and its records counted before the target is
 * touched. One transaction then makes the tables, copies the rows, sets the counters and compares
 * the counts, so any exception on the way leaves it uncommitted. Replacing an address book wraps
 * the same copy, together with dropping the old tables, in an outer transaction.
 */
#include "data/AddressBookCopy.h"

#include "core/AppState.h"
#include "data/RecordHistory.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Statement.h"
#include "engine/WriteTransaction.h"

#include <QLocale>
#include <array>

namespace qb {

namespace {

// How many records go between two calls of progress.
constexpr qint64 ProgressStep = 500;

// Reads columns XF1 to XF10 and XFL1 to XFL10 of the Header row into indexes 0 to 9. An empty
// caption becomes NotUsed.
std::array<ExtraFieldDefinition, 10> extraFieldsOf(Database& db) {
    std::array<ExtraFieldDefinition, 10> defs;
    auto header = db.OpenRecordset(QStringLiteral("Header"));
    if (!header->hasCurrent())
        throw EngineError(err::UnrecognizedFormat,
                          QStringLiteral("The address book to copy has no Header row"));
    for (int n = 0; n < 10; ++n) {
        defs[n].caption = header->text(QStringLiteral("XF%1").arg(n + 1));
        defs[n].length = header->text(QStringLiteral("XFL%1").arg(n + 1));
        if (defs[n].caption.isEmpty())
            defs[n].caption = NotUsed;
    }
    return defs;
}

// Every row of `table` into the same table of `to`, in the columns both
// have; `blank` columns are written empty. Returns the rows copied.
qint64 copyRows(Database& from, Database& to, const QString& table, const QStringList& columns,
                const QStringList& blank,
                const std::function<bool(qint64 done, qint64 total)>& progress) {
    // Table and column names go into the SQL text as they stand, so callers must pass schema names
    // only; the values are bound. Columns A and B give "(A, B) VALUES (?, ?)".
    auto rows = from.OpenRecordset(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM ") + table);
    const qint64 total = rows->RecordCount();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    Statement insert(to, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                             columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                             marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // Positions of the blank columns in each row. A name not among the columns gives -1, which the
    // row loop skips.
    QVector<int> blanked;
    for (const QString& b : blank)
        blanked << int(columns.indexOf(b));
    qint64 done = 0;
    bool stopped = false;
    rows->readRowsInFileOrder(columns, [&](int, std::span<const QVariant> row) {
        QVariantList values(row.begin(), row.end());
        for (int i : blanked)
            if (i >= 0)
                values[i] = QString();
        insert.bind(values);
        insert.run();
        ++done;
        // With 1200 rows this reports at 500 and 1000; the closing call is left to
        // copyAddressBook().
        if (progress && done % ProgressStep == 0 && !progress(done, total)) {
            stopped = true;
            return false;
        }
        return true;
    });
    // Throwing, rather than returning a short count, takes the caller out before its commit.
    if (stopped)
        throw EngineError(err::General, QStringLiteral("The copy was stopped"));
    return done;
}

qint64 count(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

} // namespace

AddressBookCopied copyAddressBook(Database& from, Database& to,
                                  const std::function<bool(qint64 done, qint64 total)>& progress) {
    checkAddressSchema(from);
    const std::array<ExtraFieldDefinition, 10> defs = extraFieldsOf(from);
    const qint64 next =
        from.scalar(QStringLiteral("SELECT Next_Record_Number FROM Header")).toLongLong();
    const qint64 records = count(from, QStringLiteral("Records"));
    // Answering false here ends the copy before a transaction is opened on the target.
    if (progress && !progress(0, records))
        return {};

    AddressBookCopied copied;
    WriteTransaction transaction(to);
    createAddressSchema(to, defs);
    try {
        copied.records = copyRows(from, to, QStringLiteral("Records"), recordsColumnNames(),
                                  {QStringLiteral("Locked_Flag")}, progress);
    } catch (const EngineError& e) {
        // copyRows() signals a stop as err::General. Without a progress function no stop can
        // happen, so the error is passed on.
        if (e.number() == err::General && progress)
            return {}; // stopped: rolled back
        throw;
    }
    for (const QString& table : {trash::Table, changes::Table}) {
        // A source may lack either table; without a trash, copied.trashed stays 0.
        if (!from.tableNames().contains(table, Qt::CaseInsensitive))
            continue;
        // The trash's own numbers are given anew, in the same order.
        const QStringList wanted = to.fieldNames(table);
        // Only columns known to both sides are copied, compared without regard to letter case, so
        // a source table with fewer or additional columns still fits.
        QStringList columns;
        for (const QString& c : from.fieldNames(table))
            if (wanted.contains(c, Qt::CaseInsensitive) &&
                c.compare(QStringLiteral("Trash_Id"), Qt::CaseInsensitive) != 0)
                columns << c;
        const qint64 n = copyRows(from, to, table, columns, {}, {});
        if (table == trash::Table)
            copied.trashed = n;
    }
    // MAX over no rows is null, which COALESCE turns into 0. The larger candidate becomes the next
    // number: a stored 12 with a highest record of 40 gives 41, while a stored 50 stays 50.
    const qint64 highest =
        to.scalar(QStringLiteral("SELECT COALESCE(MAX(Record_Number), 0) FROM Records"))
            .toLongLong();
    to.Execute(QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
               {copied.records, std::max(next, highest + 1)});
    // What arrived is counted against what was read.
    if (count(to, QStringLiteral("Records")) != records || copied.records != records ||
        (copied.trashed > 0 && count(to, trash::Table) != copied.trashed))
        throw EngineError(err::DiskOrNetwork,
                          QStringLiteral("The copy does not hold every record: %1 were read, %2 "
                                         "arrived")
                              .arg(records)
                              .arg(count(to, QStringLiteral("Records"))));
    transaction.commit();
    // The copy is already committed, so the answer to this last call is ignored.
    if (progress)
        progress(records, records);
    return copied;
}

AddressBookCopied replaceAddressBook(Database& from, Database& to) {
    // The source is checked before anything in the target is dropped.
    checkAddressSchema(from);
    WriteTransaction transaction(to);
    // Only tables that exist are dropped, since DROP TABLE fails on a missing one; tables outside
    // this list are left alone.
    const QStringList present = to.tableNames();
    for (const QString& table :
         {QStringLiteral("Records"), QStringLiteral("Header"), trash::Table, changes::Table})
        if (present.contains(table, Qt::CaseInsensitive))
            to.Execute(QStringLiteral("DROP TABLE ") + table);
    // No progress function is passed, because a stopped copy returns normally with zero counts and
    // the commit below would still run.
    const AddressBookCopied copied = copyAddressBook(from, to);
    transaction.commit();
    return copied;
}

QString addressBookCopiedText(const AddressBookCopied& copied, const QString& location) {
    // The C locale writes 1234 without a group separator, whatever the user's locale.
    const QLocale c = QLocale::c();
    QString text = c.toString(copied.records) +
                   (copied.records == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
    if (copied.trashed > 0)
        text += QStringLiteral(" (and ") + c.toString(copied.trashed) +
                (copied.trashed == 1 ? QStringLiteral(" deleted record)")
                                     : QStringLiteral(" deleted records)"));
    // The verb is singular only for one record and no deleted ones: "1 record was", but "1 record
    // (and 2 deleted records) were".
    return text +
           (copied.records == 1 && copied.trashed == 0 ? QStringLiteral(" was")
                                                       : QStringLiteral(" were")) +
           QStringLiteral(" copied to ") + location + QLatin1Char('.');
}

} // namespace qb
