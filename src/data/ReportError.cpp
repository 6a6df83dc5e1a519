/*
 * Turns an error number into what the user sees and decides whether the program goes on. Two
 * numbers about a contested row leave ReportError early and signal through ReplyFlag; the others
 * get their text from errorMessageText, are shown, and may then end the program. osErrorNumber
 * translates errno values into the same numbering, so file-system failures share the wording of
 * database errors.
 */
#include "data/ReportError.h"

#include "core/AppState.h"
#include "engine/EngineError.h"

#include <cerrno>
#include <cstdlib>

namespace qb {

namespace {

const QString LockedByAnother = QStringLiteral("The Current Record Is Locked By Another User.");

// If the card differs from the stored row, the user is offered a reload and no edit is begun;
// otherwise the row is put into edit mode. Without a shownRecord there is nothing to compare, so
// the edit is tried.
void changedByOtherUser(AppState& state) {
    const bool differs =
        state.shownRecord && state.shownRecord->cardDiffersFromStoredRecord(QString());
    if (differs) {
        // Set before the question, so it reads "1" whether the answer is Yes or No.
        state.ReplyFlag = QStringLiteral("1");
        const Answer a = state.prompter->ask(
            QStringLiteral("The Current Record Has Changed Since You\nDisplayed It.\n"
                           "Before Changing This Record It Needs To Be Refreshed.\n\n"
                           "Do You Which To Refresh This Record Now"),
            Buttons::YesNo, Icon::Question);
        if (a == Answer::Yes && state.shownRecord)
            state.shownRecord->ShowCurrentRecord();
        return;
    }
    // The card still shows the stored row: take the row again, this time
    // locking it for the whole edit.
    try {
        // A missing recordset takes the same route as a failed Edit, through the catch below.
        if (!state.mainRs)
            throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record."));
        state.mainRs->LockEdits = true;
        state.mainRs->Edit();
    } catch (const EngineError&) {
        // Reached only when the edit was not begun; after a successful Edit, ReplyFlag keeps the
        // value it had.
        state.ReplyFlag = QStringLiteral("1");
        state.prompter->notify(LockedByAnother);
    }
}

} // namespace

// EROFS, for instance, becomes OsPermissionDenied, which errorMessageText words as a disk that may
// be write protected.
int osErrorNumber(int errnoValue) {
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::OsDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return err::OsPermissionDenied;
    case ENOENT:
    case ENOTDIR:
        return err::OsPathNotFound;
    case EIO:
        return err::DiskOrNetwork;
    default:
        return 75;
    }
}

// Known numbers get a fixed text without routine or description; only the default case includes
// them, below the number.
QString errorMessageText(int number, const QString& description, const QString& routine) {
    switch (number) {
    case err::DiskOrNetwork:
        return QStringLiteral("Network or Disk Error");
    case err::OsDiskFull:
        return QStringLiteral("Insufficient disk space to complete operation");
    case err::OsPermissionDenied:
        return QStringLiteral("Unable to write to disk.\nDisk may be write protected.");
    case err::OsPathNotFound:
        return QStringLiteral("Invalid drive or network location");
    case err::CannotOpen:
        return QStringLiteral("Unable to create database.\nPossible causes are:\n"
                              "1.Insufficient disk space\n2.Disk is write protected\n"
                              "3.Disk or network failure");
    case err::DiskFull:
        return QStringLiteral("Insufficient disk space perform operation");
    default:
        return QStringLiteral("Error Number : ") + QString::number(number) +
               QStringLiteral("\nRoutine : ") + routine + QLatin1Char('\n') + description;
    }
}

void ReportError(AppState& state, int number, const QString& description, const QString& routine,
                 bool endProgram) {
    if (number == err::ChangedByOther) {
        changedByOtherUser(state);
        return;
    }
    if (number == err::RecordLocked) {
        state.ReplyFlag = QStringLiteral("1");
        state.prompter->notify(LockedByAnother);
        return;
    }
    QString text = errorMessageText(number, description, routine);
    // On a server the program's words for a lost line say what happened and
    // what comes next.
    if (number == err::DiskOrNetwork && state.onServer())
        text += QStringLiteral("\n\nThe connection to the database server was lost. The card "
                               "keeps what was typed; the next command connects again.");
    state.prompter->notify(text);
    if (!endProgram)
        return;
    // When the hook returns, so does this function, and the caller's next statement runs;
    // std::exit does not return.
    if (state.endProgram)
        state.endProgram(1);
    else
        std::exit(1);
}

void ReportError(AppState& state, const EngineError& error, const QString& routine,
                 bool endProgram) {
    ReportError(state, error.number(), error.description(), routine, endProgram);
}

} // namespace qb
