#include "data/RecordList.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/FieldCaptions.h"
#include "data/ListLineText.h"
#include "data/RecordListLines.h"
#include "data/RecordListWindow.h"
#include "data/RecordOperations.h"
#include "data/ReportError.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

#include <algorithm>
#include <memory>
#include <optional>

// Building the record list, entering and leaving the list view, and the
// toolbar commands that work on the list.

namespace qb {

namespace {

// The progress is drawn whenever it moves by a thousandth: finer than any
// strip can show, so the strip looks exactly as if every record drew it.
int progressStep(qint64 done, qint64 total) {
    if (total <= 0)
        return 1000;
    return int(std::min<qint64>(done * 1000 / total, 1000));
}

} // namespace

void RecordList::showMadeLines(PackedLines& made, const std::vector<int>& placeOf,
                               const std::vector<qint64>& madeNumbers) {
    // In the clone's order, leaving out the records whose rows were not read.
    std::vector<int> order;
    std::vector<qint64> numbers;
    order.reserve(size_t(made.size()));
    numbers.reserve(size_t(made.size()));
    for (const int place : placeOf) {
        if (place >= 0) {
            order.push_back(place);
            numbers.push_back(madeNumbers[size_t(place)]);
        }
    }
    made.reorder(std::move(order));
    lines_.appendLines(std::move(made), numbers);
    made.clear();
}

RecordList::RecordList(RecordOperations& ops, RecordListLines& lines, RecordListWindow& window,
                       ListTextWidth width)
    : ops_(ops), state_(ops.state()), lines_(lines), window_(window), width_(std::move(width)) {}

// --- Building ------------------------------------------------------------------

void RecordList::RebuildList() {
    // Window events run inside the build: a second build must not start in
    // one of them.
    if (state_.listBuilding)
        return;
    window_.setDefaultPointer();
    state_.listBuilding = true;
    window_.listBuildChanged(true);

    if (state_.header.Record_Count == 0) {
        // An empty database: both lists keep what they hold.
        state_.listBuilding = false;
        window_.listBuildChanged(false);
        return;
    }

    const std::array<QString, 3> displayFields{state_.settings.DisplayField1,
                                               state_.settings.DisplayField2,
                                               state_.settings.DisplayField3};
    qint64 total = 0;
    int restarts = 0;
    bool gaveUp = false;
    // The lines of an attempt, in the order they are made (the order the
    // rows lie in the file), and the place of each record's line by the
    // record's position in the clone (-1: not made).
    PackedLines made;
    std::vector<int> placeOf;
    std::vector<qint64> madeNumbers;
    for (;;) {
        // (Restart point.) A read error anywhere from here takes the clone
        // again and fills both lists anew.
        std::unique_ptr<Recordset> clone;
        made.clear();
        placeOf.clear();
        madeNumbers.clear();
        try {
            window_.processEvents();
            if (!state_.mainRs)
                throw EngineError(err::ObjectClosed, QStringLiteral("The database is closed."));
            // The old lines go first: reading the keys again takes memory
            // of its own for a while.
            lines_.freezeDrawing(true);
            lines_.clearLines();
            ops_.RequeryAndRefind();
            clone = state_.mainRs->Clone();

            lines_.setHeaderLine(ListHeaderLine(displayFields, state_.header, width_));
            // Only the fields the lines show are read, the record number first.
            QStringList shown{QStringLiteral("Record_Number")};
            for (const QString& field : displayFields)
                shown << ListColumn(SpacesToUnderscores(field), state_.header, clone->fieldNames())
                             .fields();
            const std::array<ListColumn, 3> columns{
                ListColumn(SpacesToUnderscores(displayFields[0]), state_.header, shown),
                ListColumn(SpacesToUnderscores(displayFields[1]), state_.header, shown),
                ListColumn(SpacesToUnderscores(displayFields[2]), state_.header, shown)};

            total = state_.header.Record_Count;
            placeOf.assign(size_t(clone->RecordCount()), -1);
            qint64 done = 0;
            int drawnStep = -1;
            clone->readRowsInFileOrder(
                shown,
                [&](int position, std::span<const QVariant> row) {
                    placeOf[size_t(position)] = made.size();
                    made.append(ListRecordLine(row, 0, columns, width_));
                    madeNumbers.push_back(row[0].toLongLong());
                    ++done;
                    const int step = progressStep(done, total);
                    if (step != drawnStep) {
                        window_.drawProgress(ProgressCaption, done, total);
                        drawnStep = step;
                    }
                    window_.processEvents();
                    return state_.listBuildState != 99;
                },
                readAheadRows_);
            clone.reset();

            if (state_.listBuildState == 99) {
                // "&Enhance Data" arrived during the start-up build: run it
                // now, then build the list again from its first record.
                window_.EnhanceAllRecords();
                state_.listBuildState = 2;
                continue;
            }
            showMadeLines(made, placeOf, madeNumbers);
            break;
        } catch (const EngineError&) {
            clone.reset();
            if (++restarts > MaxRestarts) {
                // What the last attempt read stays.
                showMadeLines(made, placeOf, madeNumbers);
                gaveUp = true;
                break;
            }
        }
    }

    window_.drawProgress(ProgressCaption, total, total);
    window_.clearProgress();
    window_.listBuildChanged(false);
    window_.processEvents();
    state_.listBuildState = 0;
    lines_.freezeDrawing(false);
    state_.listBuilding = false;
    if (gaveUp)
        state_.prompter->notify(BuildIncomplete);
}

bool RecordList::Timer2Tick() {
    if (state_.listBuildState == 1) {
        if (state_.listBuilding)
            return false; // a build runs already; the next tick sees it ended
        state_.listBuildState = 2;
        RebuildList();
        state_.listBuildState = 0;
        return true;
    }
    // Nothing pending any more (a build made meanwhile left the state at 0).
    return state_.listBuildState == 0 && !state_.listBuilding;
}

void RecordList::refreshButton() {
    if (!window_.isListView() || state_.listBuilding)
        return;
    RebuildList();
}

// --- Views -------------------------------------------------------------------

void RecordList::EnterListView() {
    if (window_.isListView())
        return;
    if (state_.listBuilding) {
        state_.prompter->beep();
        return;
    }
    {
        Hourglass hourglass;
        window_.showListView(true);
        bool ok = false;
        const int shown = ops_.card().Label22().trimmed().toInt(&ok);
        if (ok) {
            const int row = FindRecordLine(lines_, shown);
            if (row >= 0)
                lines_.selectRow(row);
        }
    }
}

bool RecordList::findRecordNumber(int number) {
    Recordset& rs = *state_.mainRs;
    rs.FindFirst(QStringLiteral("Record_Number = ?"), {number});
    if (!rs.NoMatch())
        return true;
    // A record added since the main recordset was last read: read it again.
    ops_.RequeryAndRefind();
    rs.FindFirst(QStringLiteral("Record_Number = ?"), {number});
    return !rs.NoMatch();
}

void RecordList::LeaveListView(std::optional<int> row, bool toolbar) {
    if (!window_.isListView())
        return;
    std::optional<Hourglass> hourglass;
    if (toolbar)
        hourglass.emplace();

    std::optional<int> number;
    if (row && *row >= 0 && *row < lines_.lineCount())
        number = ListLineRecordNumber(lines_.line(*row));
    if (number && state_.mainRs) {
        bool ok = false;
        const int shown = ops_.card().Label22().trimmed().toInt(&ok);
        // The record being edited stays on the card as it is; any other
        // record first settles the card, so no typed change is lost and no
        // claim is left behind.
        // A card that cannot be left (its save failed) stays as it is.
        if (!(ok && shown == *number && state_.RecordClaimed) && ops_.SettleCurrentRecord()) {
            try {
                if (findRecordNumber(*number))
                    ops_.ShowCurrentRecord();
                else
                    state_.prompter->notify(RecordDeletedByOther);
            } catch (const EngineError& e) {
                ReportError(state_, e, QStringLiteral("List_View"), false);
            }
        }
    }

    window_.showListView(false);
}

void RecordList::listLineDoubleClicked(int row) {
    if (row < 0 || row >= lines_.lineCount() || !ListLineRecordNumber(lines_.line(row)))
        return;
    LeaveListView(row, false);
}

void RecordList::deleteSelectedLine() {
    const int row = lines_.selectedRow();
    if (row < 0 || !state_.mainRs)
        return;
    const std::optional<int> number = ListLineRecordNumber(lines_.line(row));
    if (!number)
        return;
    // The delete works on the record of the card: show the line's record
    // there first (after settling what the card held).
    if (!ops_.SettleCurrentRecord())
        return;
    lines_.removeLine(row);
    try {
        if (!findRecordNumber(*number)) {
            // Never delete whatever record the recordset happens to stand on.
            state_.prompter->notify(RecordDeletedByOther);
            return;
        }
    } catch (const EngineError& e) {
        ReportError(state_, e, QStringLiteral("Delete_Record"), false);
        return;
    }
    ops_.ShowCurrentRecord();
    ops_.DeleteRecord();
}

// --- Alphabet tabs -------------------------------------------------------------

void RecordList::JumpToLetter(const QString& letter) {
    if (state_.header.Record_Count == 0)
        return;
    if (!ops_.SettleCurrentRecord())
        return;
    if (window_.isListView()) {
        const int row = FindLetterLine(lines_, letter);
        if (row >= 0)
            lines_.selectRow(row);
        return;
    }
    jumpInRecordView(letter);
}

void RecordList::jumpInRecordView(const QString& letter) {
    const QString Other = QStringLiteral("Other");
    const bool other = letter == Other;
    if (!state_.mainRs || (!other && (letter.size() != 1 || letter.at(0) < QLatin1Char('A') ||
                                      letter.at(0) > QLatin1Char('Z'))))
        return;
    Recordset& rs = *state_.mainRs;
    Hourglass hourglass;

    // The sort field names a column of the card; anything else sorts by
    // surname, as the main recordset does.
    int sortIndex = cardIndexOfColumn(state_.settings.SortSequence.trimmed());
    if (sortIndex < 0)
        sortIndex = Contact::Surname;
    const QString sort = QLatin1String(cardFields()[sortIndex].column);

    // The first character, upper-cased, of the sort value of the record on
    // the card; nothing when the card shows no stored record.
    auto shownInitial = [&]() -> std::optional<QChar> {
        if (ops_.card().Label22().trimmed().isEmpty() || !rs.hasCurrent())
            return std::nullopt;
        const QString value = rs.text(sort);
        return value.isEmpty() ? QChar() : value.at(0).toUpper();
    };

    QChar current = other ? QChar() : letter.at(0);
    bool firstSearch = false;
    try {
        for (;;) {
            QString criteria;
            QVariantList params;
            bool stepOn = false;
            const std::optional<QChar> initial = shownInitial();
            if (other) {
                // Neither A to Z, nor a value at all: no value, or one sorting
                // before "A" or from "{" on (past every "z...") ignoring
                // case, a range each on the sort field's index. The two
                // letters outside ASCII that count as K and S (the Kelvin
                // sign, the long s) are taken out again, as the letters' own
                // tabs find them.
                criteria = QStringLiteral("%1 IS NULL OR %1 COLLATE NOCASE < ? OR (%1 COLLATE "
                                          "NOCASE >= ? AND NOT (%1 LIKE ? OR %1 LIKE ?))")
                               .arg(sort);
                params << QStringLiteral("A") << QStringLiteral("{") << QStringLiteral("K*")
                       << QStringLiteral("S*");
                stepOn = initial && !(*initial >= QLatin1Char('A') && *initial <= QLatin1Char('Z'));
            } else {
                criteria = sort + QStringLiteral(" LIKE ?");
                params << QString(current) + QLatin1Char('*');
                stepOn = initial && *initial == current;
            }

            if (firstSearch || !stepOn) {
                rs.FindFirst(criteria, params);
                firstSearch = true;
            } else {
                rs.FindNext(criteria, params);
                firstSearch = false;
            }
            if (!rs.NoMatch()) {
                ops_.ShowCurrentRecord();
                return;
            }
            if (firstSearch) {
                // No record at all for this letter.
                if (other || current == QLatin1Char('Z')) {
                    state_.prompter->beep();
                    ops_.StartNewRecord();
                    ops_.card().focusFirstBox();
                    return;
                }
                current = QChar(current.unicode() + 1);
            } else {
                // None after the shown record: wrap round to the first.
                firstSearch = true;
            }
        }
    } catch (const EngineError& e) {
        ReportError(state_, e, QStringLiteral("Jump_To_Letter"), false);
    }
}

} // namespace qb
