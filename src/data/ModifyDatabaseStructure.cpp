#include "data/ModifyDatabaseStructure.h"

#include "core/AppState.h"
#include "data/AddressBookCopy.h"
#include "data/AnywhereSearch.h"
#include "data/DatabaseFiles.h"
#include "data/ReportError.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Statement.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace qb {

namespace {

const QString RoutineName = QStringLiteral("Modify_Database");
const QString CopyName = QStringLiteral("QBCOPY.MDB");
constexpr int BatchSize = 100;

// The columns copied: every column of Records in table order, the extra
// fields the last ten.
const QString ColumnList = recordsColumnNames().join(QStringLiteral(", "));
constexpr int ColumnCount = 29;
constexpr int LockedFlagColumn = 18;
constexpr int FirstExtraColumn = 19;

// A whole number as typed: digits only, nothing else.
bool isWholeNumber(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The first `length` characters of text, never half of a character.
QString cut(const QString& text, int length) {
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// Failures of one record's insert that leave the copy sound: the record is
// counted and the walk goes on. Anything else ends the restructuring.
bool isRecordFailure(int number) {
    return number == err::DuplicateKey || number == err::NullNotAllowed ||
           number == err::TypeMismatch;
}

// Progress in whole percent, drawn only when it changes.
class Progress {
public:
    Progress(StructureForm& form, qint64 total) : form_(form), total_(total) {}
    void step(qint64 done) {
        const qint64 percent = total_ > 0 ? done * 100 / total_ : 100;
        if (percent != shown_ && form_.drawProgress) {
            shown_ = percent;
            form_.drawProgress(QStringLiteral("Modifying Database ("), done, total_);
        }
        if (form_.processEvents && (done % 50 == 0 || percent != events_)) {
            events_ = percent;
            form_.processEvents();
        }
    }
    void finish() {
        if (form_.drawProgress)
            form_.drawProgress(QStringLiteral("Modifying Database ("), total_, total_);
    }

private:
    StructureForm& form_;
    qint64 total_;
    qint64 shown_ = -1;
    qint64 events_ = -1;
};

// Copies every record of `from` into `to` (in batches of 100 committed
// transactions) and returns how many could not be copied; counts the copied
// ones into *copied. Throws EngineError for anything but a single record's
// failure.
int copyRecords(Database& from, Database& to, const std::array<ExtraFieldDefinition, 10>& defs,
                const std::array<bool, 10>& clearData, StructureForm& form, qint64* copied) {
    const qint64 total = from.scalar(QStringLiteral("SELECT count(*) FROM Records")).toLongLong();
    *copied = 0;
    if (total <= 0)
        return 0;

    QString placeholders = QStringLiteral("?");
    for (int i = 1; i < ColumnCount; ++i)
        placeholders += QStringLiteral(",?");
    Statement read(from, QStringLiteral("SELECT ") + ColumnList +
                             QStringLiteral(" FROM Records ORDER BY rowid"));
    Statement insert(to, QStringLiteral("INSERT INTO Records (") + ColumnList +
                             QStringLiteral(") VALUES (") + placeholders + QStringLiteral(")"));

    Progress progress(form, total);
    int failed = 0;
    qint64 done = 0;
    int inBatch = 0;
    // Each batch's rows are indexed together at its end.
    const std::unique_ptr<SearchInsertRun> indexRun = to.searchInsertRun(recordsSearchLayout());
    to.BeginTrans();
    try {
        indexRun->begin();
        while (read.step()) {
            QVariantList values;
            values.reserve(ColumnCount);
            for (int i = 0; i < ColumnCount; ++i) {
                QVariant v = read.value(i);
                if (i > 0 && v.isNull())
                    v = QString(); // a text never written counts as empty
                values << v;
            }
            values[LockedFlagColumn] = QString(); // locks are not carried over
            for (int n = 0; n < 10; ++n) {
                QVariant& v = values[FirstExtraColumn + n];
                if (clearData[n] || defs[n].caption == NotUsed)
                    v = QString();
                else
                    v = cut(v.toString(), extraFieldLength(defs[n].length));
            }
            try {
                insert.bind(values);
                insert.run();
                ++*copied;
            } catch (const EngineError& e) {
                if (!isRecordFailure(e.number()))
                    throw;
                ++failed;
            }
            if (++inBatch == BatchSize) {
                indexRun->finish();
                to.CommitTrans();
                to.BeginTrans();
                indexRun->begin();
                inBatch = 0;
            }
            progress.step(++done);
        }
        indexRun->finish();
        to.CommitTrans();
    } catch (...) {
        to.Rollback();
        indexRun->rolledBack();
        throw;
    }
    progress.finish();
    return failed;
}

// Removes the copy and what the engine left beside it; a copy that stays
// (another user's, in a folder with the sticky bit) is emptied. True when an
// empty copy stays.
bool discardCopy(const QString& path) {
    removeDatabaseFileSet(path);
    return emptyDatabaseFileSet(path);
}

// Proves the finished copy whole before it may replace the database.
void checkCopy(Database& copy, qint64 copied) {
    Statement check(copy, QStringLiteral("PRAGMA integrity_check"));
    const QString result = check.step() ? check.value(0).toString() : QString();
    check.finalize();
    if (result != QLatin1String("ok"))
        throw EngineError(err::DiskOrNetwork,
                          QStringLiteral("The new database failed its check: ") + result);
    const qint64 rows = copy.scalar(QStringLiteral("SELECT count(*) FROM Records")).toLongLong();
    const qint64 headers = copy.scalar(QStringLiteral("SELECT count(*) FROM Header")).toLongLong();
    if (rows != copied || headers != 1)
        throw EngineError(err::DiskOrNetwork,
                          QStringLiteral("The new database does not hold every copied record"));
}

} // namespace

ModifyOutcome ModifyDatabaseStructure(AppState& state, StructureForm& form) {
    // The new definitions.
    std::array<ExtraFieldDefinition, 10> defs;
    for (int n = 0; n < 10; ++n) {
        if (form.captions[n].isEmpty() || form.captions[n] == NotUsed)
            continue; // "#NOT USED#" / "0"
        const QString& typed = form.lengths[n];
        const int length =
            n < 7 ? extraFieldLength(typed) : (isWholeNumber(typed) ? extraFieldLength(typed) : 0);
        if (length <= 0) {
            state.prompter->ask(
                QStringLiteral("Field %1 length must be greater than zero").arg(n + 1), Buttons::Ok,
                Icon::None);
            if (form.focusLength)
                form.focusLength(n + 1);
            return ModifyOutcome::Invalid;
        }
        defs[n].caption = form.captions[n];
        defs[n].length = QString::number(length);
    }
    if (!state.db) {
        state.prompter->notify(QStringLiteral("This operation could not be completed"));
        return ModifyOutcome::Failed;
    }
    Database& current = *state.db;

    // The copy, in place of one an interrupted run may have left. Another
    // user's copy in a folder with the sticky bit cannot be removed: it is
    // emptied and built in. A server's book is built in a file of this
    // machine and then takes the place of the server's tables.
    QTemporaryDir work;
    const QString copyPath =
        (state.onServer() ? work.path() + QLatin1Char('/') : state.DatabaseFolder) + CopyName;
    const bool reuse = discardCopy(copyPath);
    std::unique_ptr<Database> copy;
    qint64 copied = 0;
    int failed = 0;
    try {
        try {
            copy = reuse ? Database::open(copyPath) : Database::create(copyPath);
        } catch (const EngineError& e) {
            if (e.number() != err::FileExists)
                throw;
        }
        if (!copy) {
            state.prompter->notify(QStringLiteral("This operation could not be completed"));
            return ModifyOutcome::Failed;
        }
        // The copy is nobody's database until it is renamed: it is flushed
        // to disk once, whole, before that.
        Statement(*copy, QStringLiteral("PRAGMA synchronous=OFF")).run();

        // Tables, indexes and the Header row; the next record number
        // carries over from the file.
        createAddressSchema(*copy, defs);
        const QVariant next =
            current.scalar(QStringLiteral("SELECT Next_Record_Number FROM Header"));

        // The records.
        failed = copyRecords(current, *copy, defs, form.clearData, form, &copied);
        copy->Execute(QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
                      {copied, next.isNull() ? QVariant(1) : next});
        checkCopy(*copy, copied);
        // The copy is complete.
        copy.reset();
        if (hasUnfinishedJournal(copyPath))
            throw EngineError(err::DiskOrNetwork, QStringLiteral("The new database is not whole"));
    } catch (const EngineError& e) {
        copy.reset();
        discardCopy(copyPath);
        ReportError(state, e, RoutineName, false);
        return ModifyOutcome::Failed;
    }

    // Records that could not be copied: the user decides.
    if (failed > 0) {
        const Answer a = state.prompter->ask(
            QString::number(failed) +
                QStringLiteral(" record(s) could not be transfer to the new database. Are you "
                               "sure you wish these changes to be made? If you select the YES "
                               "then those records which could not be transfered will be lost."),
            Buttons::YesNo, Icon::None);
        if (a != Answer::Yes) {
            discardCopy(copyPath);
            state.mainRs.reset();
            state.db.reset();
            return ModifyOutcome::Kept;
        }
    }
    try {
        if (state.onServer()) {
            std::unique_ptr<Database> built = Database::open(copyPath);
            replaceAddressBook(*built, current);
        } else {
            shareWithFolder(copyPath);
            replaceFile(copyPath, state.databasePath());
        }
    } catch (const EngineError& e) {
        discardCopy(copyPath);
        ReportError(state, e, RoutineName, false);
        return ModifyOutcome::Failed;
    }
    // The old database is gone; what the copy's engine left beside it too.
    state.mainRs.reset();
    state.db.reset();
    discardCopy(copyPath);
    return ModifyOutcome::Replaced;
}

} // namespace qb
