/*
 * Brings the current row of the main recordset onto the card and keeps what the program remembers
 * about it in step. ShowCurrentRecord() reads the row, ends a claim held on a different record,
 * stores the texts as the base for later change detection and then fills the boxes; with no
 * readable row it falls back to clearCard(). The number in Label22 tells a stored record from a
 * new one, and the claim lives in both state_.RecordClaimed and claimedNumber_, which change
 * together through holdClaim() and endClaim().
 */
#include "data/RecordOperations.h"

#include "data/RecordListFormat.h"

#include "core/AppState.h"
#include "data/Card.h"
#include "data/HeaderCounters.h"
#include "data/ReportError.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/TrimBlanks.h"

#include <array>

// Showing the record on the card, and the helpers the record operations share.

namespace qb {

RecordOperations::RecordOperations(AppState& state, Card& card, DialogHost* dialogs)
    : state_(state), card_(card), dialogs_(dialogs) {
    state_.shownRecord = this;
}

RecordOperations::~RecordOperations() {
    // Another instance may have registered itself since; its entry must stay.
    if (state_.shownRecord == this)
        state_.shownRecord = nullptr;
}

bool RecordOperations::cardDiffersFromStoredRecord(const QString& skipName) {
    try {
        return FormDiffersFromRecord(skipName);
    } catch (const EngineError&) {
        // A row that cannot be read counts as not different, so false does not prove that card and
        // file agree.
        return false;
    }
}

QString StripApostrophes(const QString& text) {
    QString result = text;
    qsizetype at;
    while ((at = result.indexOf(QLatin1Char('\''))) >= 0) {
        if (at == 0)
            result = result.mid(1);
        else
            result = result.left(at) + result.mid(at + 1);
    }
    // Trimming comes last because removing an apostrophe can expose blanks: "' Smith '" first
    // becomes " Smith " and then "Smith".
    return trimBlanks(result);
}

// Every column is read before the card is touched, so an error halfway through never leaves a mix
// of two records in the boxes.
void RecordOperations::ShowCurrentRecord() {
    std::array<QString, CardFieldCount> texts;
    QString number;
    try {
        number = storedText(QStringLiteral("Record_Number"));
        for (int i = 0; i < CardFieldCount; ++i)
            texts[i] = storedText(QLatin1String(cardFields()[i].column));
    } catch (const EngineError&) {
        // No current row (an empty set, past an end, or a row another user
        // deleted): the card becomes an empty new record.
        clearCard();
        return;
    }
    // The claim belongs to the record it was taken on: it ends before another
    // record is shown, so it never carries over.
    const int newNumber = number.toInt();
    // This must run before setLabel22(), since shownNumber() reads the label and stands in when
    // claimedNumber_ is 0. Showing the claimed record again keeps its claim.
    if (state_.RecordClaimed && (claimedNumber_ ? claimedNumber_ : shownNumber()) != newNumber) {
        QString reason;
        if (!releaseClaim(&reason))
            state_.prompter->notify(QStringLiteral("Unable to release the record shown before.\n") +
                                    reason);
        endClaim();
    }
    rememberDisplayed(newNumber, texts);
    card_.setLabel22(number);
    // The table order of the card: Company_Telephone before Company_Name,
    // then Comments, then the extra fields.
    for (int i = 0; i < CardFieldCount; ++i)
        card_.setText(i, texts[i]);

    // A sort column that is not on the card gives a negative index; the tab then follows the
    // surname.
    int sortIndex = cardIndexOfColumn(state_.settings.SortSequence.trimmed());
    if (sortIndex < 0)
        sortIndex = cardIndexOfColumn(QStringLiteral("Surname"));
    card_.HighlightAlphabetTab(AlphabetTabIndex(texts[sortIndex]));
}

// Texts are tested untrimmed, so a single space in a box already counts as data.
bool RecordOperations::FormHasData() const {
    for (int i = 0; i < CardFieldCount; ++i)
        if (!card_.text(i).isEmpty())
            return true;
    return false;
}

// Needs an open main recordset. The count returned is the Header's, not the number of rows in the
// set.
qint64 RecordOperations::RequeryForOutput(const QStringList& fields) {
    constexpr int ReadAheadRows = 256;
    state_.mainRs->Requery();
    refreshHeaderCounters();
    state_.mainRs->setReadAhead(ReadAheadRows, fields);
    return state_.header.Record_Count;
}

void RecordOperations::refreshHeaderCounters() {
    if (!state_.db)
        return;
    Database& db = *state_.db;
    const int count = readRecordCount(db);
    const int next = db.scalar(QStringLiteral("SELECT Next_Record_Number FROM Header")).toInt();
    if (count == state_.header.Record_Count && next == state_.header.Next_Record_Number)
        return;
    // Both counters are stored before the callback runs, so a listener reads the new values.
    state_.header.Record_Count = count;
    state_.header.Next_Record_Number = next;
    if (state_.headerChanged)
        state_.headerChanged();
}

// --- shared helpers ---

int RecordOperations::shownNumber() const {
    // An empty label, text that is no number, zero and negatives all give 0, which callers take as
    // "not a stored record".
    bool ok = false;
    const int number = card_.Label22().trimmed().toInt(&ok);
    return ok && number > 0 ? number : 0;
}

QString RecordOperations::storedText(const QString& column) const {
    // A missing recordset raises an EngineError just as a failed read does, so callers need only
    // one handler. NULL and blank columns both come back as empty text and compare equal.
    if (!state_.mainRs)
        throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record."));
    const QVariant value = state_.mainRs->field(column);
    return value.isNull() ? QStringLiteral("") : trimBlanks(value.toString());
}

bool RecordOperations::isOtherHolder(const QString& holder) const {
    // Like every text compare of the database, lock names ignore letter case,
    // so this test and the claim's own compare in the file always agree.
    return !holder.isEmpty() && holder.compare(state_.UserLockName, Qt::CaseInsensitive) != 0;
}

void RecordOperations::holdClaim(int number) {
    state_.RecordClaimed = true;
    claimedNumber_ = number;
}

// Changes only this program's memory; nothing is written to the file.
void RecordOperations::endClaim() {
    state_.RecordClaimed = false;
    claimedNumber_ = 0;
}

void RecordOperations::showLockedBy(const QString& holder) {
    state_.prompter->notify(QStringLiteral("This record is currently locked by ") + holder +
                            QStringLiteral(".\nNo modifications are allowed."));
}

// Callers requery first, so the card moves on to the row that took the deleted one's place. The
// claim ends before ShowCurrentRecord(), which would otherwise try to release it on a row that no
// longer exists.
void RecordOperations::recordGone() {
    // The claim went with the deleted row.
    endClaim();
    state_.prompter->notify(RecordDeletedByOther);
    ShowCurrentRecord();
}

void RecordOperations::recordGoneMeanwhile() {
    try {
        RequeryAndRefind();
    } catch (const EngineError&) {
        // The set is read again at the next move.
    }
    recordGone();
}

// Empty text means the row is there and unclaimed; nullopt means it is gone. Other errors pass
// through to the caller.
std::optional<QString> RecordOperations::shownHolder() const {
    try {
        return storedText(QStringLiteral("Locked_Flag"));
    } catch (const EngineError& e) {
        if (e.number() != err::RecordDeleted)
            throw;
        return std::nullopt;
    }
}

// Typed text is dropped without a question, so callers that must offer to save it settle the
// record first. The claim is forgotten here even when its release failed.
void RecordOperations::clearCard() {
    if (state_.RecordClaimed) {
        QString reason;
        if (!releaseClaim(&reason))
            state_.prompter->notify(QStringLiteral("Unable to release the record shown before.\n") +
                                    reason);
    }
    endClaim();
    // displayed_ keeps its old texts; the zero number is what stops a later save from comparing
    // against them.
    displayedNumber_ = 0;
    card_.clear();
}

// saveStoredRecord() compares both sides with these texts. If "Smith" was shown, the file now says
// "Smyth" and the card still says "Smith", the change is the other user's and is kept.
void RecordOperations::rememberDisplayed(int number,
                                         const std::array<QString, CardFieldCount>& texts) {
    displayed_ = texts;
    displayedNumber_ = number;
}

void RecordOperations::reportError(const EngineError& e, const QString& routine, bool endProgram) {
    ReportError(state_, e, routine, endProgram);
}

// Only asks; the caller does the refreshing. Any answer but Yes leaves the card as typed.
bool RecordOperations::askToRefresh() {
    return state_.prompter->ask(QStringLiteral("The current record has changed since you\n"
                                               "displayed it.\n"
                                               "Before changing this record it need to be "
                                               "refreshed.\n\n"
                                               "Do you which to refresh this record now"),
                                Buttons::YesNo, Icon::Question) == Answer::Yes;
}

} // namespace qb
