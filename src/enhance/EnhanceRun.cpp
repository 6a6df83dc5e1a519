#include "enhance/EnhanceRun.h"

#include "core/AppState.h"
#include "core/EventPacer.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "data/RecordsTable.h"
#include "data/ReportError.h"
#include "data/WriteLockHandOver.h"
#include "engine/ColumnList.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/Statement.h"
#include "engine/TrimBlanks.h"
#include "enhance/AddressRules.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <optional>
#include <type_traits>

namespace qb {

namespace {

const QString NothingToEnhance = QStringLiteral("There Are No Names & Addresses To Enhance");
const QString RoutineName = QStringLiteral("Enhance_Data");

// The columns the pass rewrites, in the order of EnhanceFields.
constexpr const char* Columns[] = {
    "Title",          "First_Name", "Surname", "Initials", "Address_Line_1", "Address_Line_2",
    "Address_Line_3", "Suburb",     "State",   "Postcode", "Country",        "Company_Name"};
constexpr int ColumnCount = int(std::size(Columns));

// More rows than this passed since the last commit end the transaction.
constexpr int RowsBeforeCommit = 50;

QString trim(const QString& text) {
    return trimBlanks(text);
}

// The first `maxChars` characters of text; a character outside the basic
// plane (two UTF-16 units) is kept whole or dropped whole.
QString cutTo(const QString& text, int maxChars) {
    if (text.size() <= maxChars)
        return text;
    qsizetype end = 0;
    for (int n = 0; n < maxChars && end < text.size(); ++n) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString cutTrimmed(const QString& text, int maxChars) {
    return trim(cutTo(text, maxChars));
}

template <typename Fields> auto members(Fields& f) {
    using Text = std::conditional_t<std::is_const_v<Fields>, const QString, QString>;
    return std::array<Text*, ColumnCount>{&f.Title,          &f.First_Name,     &f.Surname,
                                          &f.Initials,       &f.Address_Line_1, &f.Address_Line_2,
                                          &f.Address_Line_3, &f.Suburb,         &f.State,
                                          &f.Postcode,       &f.Country,        &f.Company_Name};
}

// One row as the pass reads it: its number, its holder (trimmed) and the
// stored texts of the columns it rewrites (null read as "").
struct Row {
    QVariant number;
    QString holder;
    EnhanceFields fields;
};

std::optional<Row> readRow(Statement& read, qint64 key) {
    read.bind({key});
    if (!read.step())
        return std::nullopt;
    Row row;
    row.number = read.value(0);
    row.holder = trim(read.value(1).toString());
    const auto texts = members(row.fields);
    for (int i = 0; i < ColumnCount; ++i)
        *texts[i] = read.value(2 + i).toString();
    read.reset();
    return row;
}

// The same from the walk's recordset (fields at `indexes`: Record_Number,
// Locked_Flag, then Columns). Throws EngineError.
Row rowOfSet(const Recordset& rows, const std::vector<int>& indexes) {
    Row row;
    row.number = rows.field(indexes[0]);
    row.holder = trim(rows.field(indexes[1]).toString());
    const auto texts = members(row.fields);
    for (int i = 0; i < ColumnCount; ++i)
        *texts[i] = rows.field(indexes[2 + i]).toString();
    return row;
}

// The columns the pass rewrites, joined for a statement.
QString enhancedColumns(QLatin1StringView suffix = {}) {
    return columnList(
        Columns, [](const char* column) { return column; }, suffix);
}

// The whole-number percentage the progress strip shows.
int percentDone(qint64 done, qint64 total) {
    if (total <= 0)
        return 100;
    const double p = std::nearbyint(100.0 * double(done) / double(total));
    return int(std::clamp(p, 0.0, 100.0));
}

// The main window is disabled while the pass runs and enabled again, with
// its progress strip emptied, however the pass ends.
class DisabledWindow {
public:
    explicit DisabledWindow(const EnhanceWindow& window) : window_(window) {
        if (window_.setWindowEnabled)
            window_.setWindowEnabled(false);
    }
    ~DisabledWindow() { release(); }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

    void release() {
        if (released_)
            return;
        released_ = true;
        if (window_.setWindowEnabled)
            window_.setWindowEnabled(true);
        if (window_.clearProgress)
            window_.clearProgress();
    }

private:
    const EnhanceWindow& window_;
    bool released_ = false;
};

// Marks a pass as running for as long as it lives.
class RunningFlag {
public:
    RunningFlag() { running() = true; }
    ~RunningFlag() { running() = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
    static bool& running() {
        static bool flag = false;
        return flag;
    }
};

// The pass writes rows in the set's order, which lie all over the file: for
// the run the page cache holds the pages of some 200,000 records, so a
// batch's pages are mostly still there when the next batch comes to them.
class RunPageCache {
public:
    static constexpr int RunKiB = 32000;
    explicit RunPageCache(AppState& state) : state_(state), db_(state.db.get()) {
        db_->setPageCacheKiB(RunKiB);
    }
    ~RunPageCache() {
        // Not when the database was closed during the run.
        if (state_.db.get() != db_)
            return;
        try {
            db_->setPageCacheKiB(Database::DefaultPageCacheKiB);
        } catch (const EngineError&) {
            // The connection failed meanwhile; the run reports that itself.
        }
    }
    RunPageCache(const RunPageCache&) = delete;
    RunPageCache& operator=(const RunPageCache&) = delete;

private:
    AppState& state_;
    Database* db_;
};

// Walks the main recordset's rows and cleans them; throws EngineError. On a
// throw the caller rolls the open transaction back.
void cleanRows(RecordOperations& ops, const EnhanceWindow& window, qint64 total) {
    AppState& state = ops.state();
    Database* const db = state.db.get();
    const QString homeCountry = state.settings.Country;

    const RunPageCache cache(state);
    // The set is read again, so the pass also sees rows added by other users.
    ops.RequeryAndRefind();
    std::unique_ptr<Recordset> rows = state.mainRs->Clone();
    // Outside a write transaction the rows are looked at in blocks of a
    // batch, the columns the pass reads only: one reading of the file for
    // many rows that mostly stay as they are.
    QStringList readColumns{QStringLiteral("Record_Number"), QStringLiteral("Locked_Flag")};
    for (const char* column : Columns)
        readColumns << QLatin1String(column);
    rows->setReadAhead(RowsBeforeCommit + 1, readColumns);
    std::vector<int> readIndexes;
    for (const QString& column : readColumns)
        readIndexes.push_back(rows->fieldIndex(column));
    const bool blocksServe =
        std::find(readIndexes.begin(), readIndexes.end(), -1) == readIndexes.end();

    Statement read(*db, QStringLiteral("SELECT Record_Number, Locked_Flag, ") + enhancedColumns() +
                            QStringLiteral(" FROM Records WHERE rowid = ?"));
    // The empty Locked_Flag is asked for again as the row is written.
    Statement write =
        RecordsTable(*db).unclaimedRowUpdate(enhancedColumns(QLatin1StringView(" = ?")));

    qint64 passed = 0;
    int sinceCommit = 0;
    EventPacer events;
    int drawnPercent = -1;
    for (rows->MoveFirst(); !rows->isEOF(); rows->MoveNext()) {
        const qint64 key = rows->currentKey();
        // The cleaned values of a row that is free and would change; a row
        // another user deleted since the set was read is passed over.
        auto cleanedRow = [&](bool fresh) -> std::optional<std::pair<Row, EnhanceFields>> {
            std::optional<Row> row;
            if (fresh || !blocksServe) {
                row = readRow(read, key);
            } else {
                try {
                    row = rowOfSet(*rows, readIndexes);
                } catch (const EngineError& e) {
                    if (e.number() != err::RecordDeleted)
                        throw;
                }
            }
            if (!row || !row->holder.isEmpty() || row->number.isNull())
                return std::nullopt;
            EnhanceFields cleaned = EnhanceRecord(row->fields, homeCountry);
            if (cleaned == row->fields)
                return std::nullopt;
            return std::make_pair(std::move(*row), std::move(cleaned));
        };
        // Inside the write transaction a row is read afresh; outside it, a
        // row that would change takes the transaction and is read again in
        // it before its writing: nobody else can claim or change one
        // between. Rows that stay as they are take no write lock, so other
        // users are never held up by them.
        auto change = cleanedRow(db->inTransaction());
        if (change && !db->inTransaction()) {
            db->BeginTrans();
            change = cleanedRow(true);
        }
        if (change) {
            QVariantList values;
            for (const QString* value : members(change->second))
                values << *value;
            values << key << change->first.number;
            if (window.beforeRowWrite)
                window.beforeRowWrite(change->first.number.toInt());
            write.bind(values);
            write.run();
        }

        ++passed;
        ++sinceCommit;
        const int percent = percentDone(passed, total);
        if (percent != drawnPercent && window.drawProgress) {
            window.drawProgress(EnhanceProgressCaption, passed, total);
            drawnPercent = percent;
        }

        events.offer();
        if (state.db.get() != db || !rows->isOpen())
            throw EngineError(err::ObjectClosed,
                              QStringLiteral("The database was closed during the run."));

        if (sinceCommit > RowsBeforeCommit) {
            sinceCommit = 0;
            if (db->inTransaction()) {
                db->CommitTrans();
                handOverWriteLock(*db);
            }
        }
    }

    if (window.drawProgress)
        window.drawProgress(EnhanceProgressCaption, total, total);
    if (db->inTransaction())
        db->CommitTrans();
}

} // namespace

EnhanceFields EnhanceRecord(const EnhanceFields& in, const QString& homeCountry) {
    EnhanceFields out;
    out.Title = cutTrimmed(CapitaliseWords(trim(in.Title)), 10);
    out.First_Name = cutTrimmed(CapitaliseWords(trim(in.First_Name)), 20);
    out.Surname = cutTrimmed(CapitaliseWords(trim(in.Surname)), 30);
    out.Initials = cutTrimmed(UpperCase(trim(in.Initials)), 5);

    QString line1 = CapitaliseWords(trim(in.Address_Line_1));
    if (line1.startsWith(QLatin1String("Po ")))
        line1.replace(0, 3, QStringLiteral("PO "));
    else if (line1.startsWith(QLatin1String("Gpo ")))
        line1.replace(0, 4, QStringLiteral("GPO "));
    out.Address_Line_1 = cutTrimmed(line1, 30);
    out.Address_Line_2 = cutTrimmed(CapitaliseWords(trim(in.Address_Line_2)), 30);
    out.Address_Line_3 = cutTrimmed(CapitaliseWords(trim(in.Address_Line_3)), 30);

    out.Suburb = cutTrimmed(UpperCase(trim(in.Suburb)), 20);
    out.Postcode = cutTrimmed(UpperCase(trim(in.Postcode)), 17);
    out.State = cutTrimmed(UpperCase(trim(in.State)), 17);
    out.Country = cutTrimmed(UpperCase(trim(in.Country)), 20);
    out.Company_Name = cutTrimmed(CapitaliseCompanyName(trim(in.Company_Name)), 50);

    AddressFields address;
    address.Address_Line_1 = out.Address_Line_1;
    address.Postcode = out.Postcode;
    address.Suburb = out.Suburb;
    address.State = out.State;
    address.Country = out.Country;
    address = ApplyAddressRules(address, homeCountry);
    out.Address_Line_1 = cutTrimmed(address.Address_Line_1, 30);
    out.Suburb = cutTrimmed(address.Suburb, 20);
    out.State = cutTrimmed(address.State, 17);
    out.Country = cutTrimmed(address.Country, 20);
    out.Postcode = trim(address.Postcode);
    return out;
}

void EnhanceAllRecords(RecordOperations& ops, const EnhanceWindow& window) {
    if (RunningFlag::running())
        return;
    RunningFlag runningFlag;
    AppState& state = ops.state();

    // The count as it stands in the file now, not as it stood at opening.
    try {
        ops.refreshHeaderCounters();
    } catch (const EngineError& e) {
        ReportError(state, e, RoutineName, false);
        return;
    }
    if (!state.db || !state.mainRs || state.header.Record_Count <= 0) {
        state.prompter->notify(NothingToEnhance);
        return;
    }

    std::optional<Hourglass> hourglass(std::in_place);
    state.ReplyFlag = QString();
    DisabledWindow disabled(window);
    const qint64 total = state.header.Record_Count;
    const int remembered = ops.card().Label22().trimmed().toInt();

    std::optional<EngineError> failure;
    try {
        cleanRows(ops, window, total);
    } catch (const EngineError& e) {
        failure = e;
    }
    // Whatever failed, the open batch is undone; batches committed before it
    // hold whole cleaned rows and stay.
    if (failure && state.db)
        state.db->Rollback();

    hourglass.reset();
    disabled.release();

    // The shown record comes back with its cleaned values.
    try {
        if (remembered > 0) {
            ops.RequeryAndRefind();
            ops.ShowCurrentRecord();
        } else {
            ops.StartNewRecord();
        }
    } catch (const EngineError& e) {
        if (!failure)
            failure = e;
    }

    if (failure)
        ReportError(state, *failure, RoutineName, false);
}

} // namespace qb
