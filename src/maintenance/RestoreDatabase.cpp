#include "maintenance/RestoreDatabase.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/Hourglass.h"
#include "data/AddressBookCopy.h"
#include "data/DatabaseFiles.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/ReserveDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

const QString DatabaseName = QStringLiteral("QUILLBOX.MDB");

bool sameFile(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// True when the database was restored.
bool restore(AppState& state, DialogHost& dialogs) {
    std::optional<Hourglass> hourglass(std::in_place);
    QString path = chooseBackupFile(state, dialogs);
    if (path.isEmpty())
        return false;
    path = backupPathFromChoice(path);

    while (::access(QFile::encodeName(path).constData(), R_OK) != 0 || QFileInfo(path).isDir()) {
        hourglass.reset();
        const Answer a =
            state.prompter->ask(QStringLiteral("A Valid Path/Filename was not specified."),
                                Buttons::RetryCancel, Icon::Critical);
        if (a != Answer::Retry)
            return false;
        hourglass.emplace();
    }

    bool refused = false;
    const QString problem = replaceDatabaseWith(state, path, &refused);
    hourglass.reset();
    if (refused) {
        state.prompter->notify(QStringLiteral("The file ") + path +
                               QStringLiteral(" is not a Quillbox database and was not "
                                              "restored.\n") +
                               problem);
        return false;
    }
    if (!problem.isEmpty()) {
        state.prompter->notify(QStringLiteral("The database restore could not be completed\n") +
                               problem);
        return false;
    }
    state.prompter->notify(QStringLiteral("The Quillbox database was successfully Restored."));
    return true;
}

} // namespace

QString replaceDatabaseWith(AppState& state, const QString& source, bool* refused) {
    *refused = false;
    const QString problem = quillboxDatabaseProblem(source, false);
    if (!problem.isEmpty()) {
        *refused = true;
        return problem;
    }
    if (state.onServer()) {
        // The server's book is replaced by the backup's in one transaction
        // of the database this program holds alone: others find the old
        // book or the whole new one.
        try {
            std::unique_ptr<Database> backup = Database::open(source);
            replaceAddressBook(*backup, *state.db);
            return QString();
        } catch (const EngineError& e) {
            return e.description().isEmpty() ? QStringLiteral("failed") : e.description();
        }
    }
    const QString target = state.databasePath();
    if (sameFile(source, target))
        return QString(); // the database is already this file

    removeLeftoverCopies(state.DatabaseFolder, DatabaseName);
    const QString temporary = temporaryPathFor(state.DatabaseFolder, DatabaseName);
    try {
        copyDatabaseFile(source, temporary);
        const QString copyProblem = quillboxDatabaseProblem(temporary, true);
        if (!copyProblem.isEmpty()) {
            removeDatabaseFileSet(temporary);
            *refused = true;
            return copyProblem;
        }
        replaceFile(temporary, target);
        return QString();
    } catch (const EngineError& e) {
        removeDatabaseFileSet(temporary);
        return e.description().isEmpty() ? QStringLiteral("failed") : e.description();
    }
}

void RestoreDatabase(RecordOperations& ops, DialogHost& dialogs, const QString& number) {
    AppState& state = ops.state();
    // The database is closed below: a changed record is offered for saving
    // and this program's claim released first, so no typing is lost and no
    // claim is left behind in the file. A record that could not be saved
    // stays on the card as typed (the user has been told), and nothing is
    // restored.
    if (!ops.SettleCurrentRecord())
        return;
    bool restored = false;
    {
        QString code = QStringLiteral("2");
        ReserveDatabase(state, code);
        // The exclusive open stays in force until the new file is in place.
        if (code.isEmpty() && state.db)
            restored = restore(state, dialogs);
    }
    Hourglass hourglass;
    if (restored) {
        ops.ReopenAndFind(QStringLiteral("0"));
        ops.ShowCurrentRecord();
    } else {
        ops.ReopenAndFind(number);
    }
}

} // namespace qb
