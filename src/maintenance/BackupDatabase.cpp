#include "maintenance/BackupDatabase.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/FileChoice.h"
#include "core/Hourglass.h"
#include "data/AddressBookCopy.h"
#include "data/DatabaseFiles.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "maintenance/ReserveDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <unistd.h>

namespace qb {

QString chooseBackupFile(AppState& state, DialogHost& dialogs) {
    // A server's backup goes to a folder of this machine.
    const QString folder =
        state.onServer() ? QDir::homePath() + QLatin1Char('/') : state.DatabaseFolder;
    return dialogs.chooseFile(state,
                              {QStringLiteral("Quillbox Backup Database(QBBACKUP.MDB)"), folder,
                               QStringLiteral("Set Quillbox Backup Database Location")});
}

QString backupPathFromChoice(const QString& chosen) {
    if (chosen.endsWith(QLatin1Char('/')))
        return chosen + QStringLiteral("QBBACKUP.MDB");
    return chosen;
}

namespace {

// Writes the backup; false when it failed (the failure has been reported).
bool writeBackup(AppState& state, const QString& target) {
    const QFileInfo info(target);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    // Backups of other databases may be written into the same folder: what a
    // killed backup left goes only while no other backup is under way.
    const CopyInFolder writing(folder, info.fileName());
    const QString temporary = temporaryPathFor(folder, info.fileName());
    try {
        if (state.onServer()) {
            // The one backup format: a server's book in an ordinary file.
            std::unique_ptr<Database> copy = Database::create(temporary);
            copyAddressBook(*state.db, *copy);
            copy.reset();
            shareWithFolder(temporary);
        } else {
            copyOpenDatabaseFile(*state.db, temporary);
        }
        replaceFile(temporary, target);
        return true;
    } catch (const EngineError& e) {
        removeDatabaseFileSet(temporary);
        QString reason = e.description();
        if (e.number() == err::DiskFull)
            reason = QStringLiteral("There is not enough room on the disk of ") + folder;
        state.prompter->notify(QStringLiteral("The database backup could not be completed.\n") +
                               reason);
        return false;
    }
}

void backUp(AppState& state, DialogHost& dialogs) {
    std::optional<Hourglass> hourglass(std::in_place);
    QString path = chooseBackupFile(state, dialogs);
    if (path.isEmpty())
        return;
    path = backupPathFromChoice(path);
    if (QFileInfo(path).isDir())
        path = backupPathFromChoice(path + QLatin1Char('/'));

    if (::access(QFile::encodeName(path).constData(), R_OK) == 0) {
        hourglass.reset();
        const Answer a = state.prompter->ask(
            QStringLiteral(
                "A previous backup already exists. Do you wish to overwrite this backup?"),
            Buttons::YesNoCancel, Icon::Exclamation);
        if (a != Answer::Yes)
            return;
        hourglass.emplace();
    }
    if (writeBackup(state, path)) {
        hourglass.reset();
        state.prompter->notify(
            QStringLiteral("A Backup of the Quillbox database was successfully made."));
    }
}

} // namespace

void BackupDatabase(RecordOperations& ops, DialogHost& dialogs, const QString& number) {
    AppState& state = ops.state();
    // The database is closed below: a changed record is offered for saving
    // and this program's claim released first, so no typing is lost and no
    // claim is left behind in the file. A record that could not be saved
    // stays on the card as typed (the user has been told), and nothing is
    // backed up.
    if (!ops.SettleCurrentRecord())
        return;
    {
        QString code = QStringLiteral("1");
        ReserveDatabase(state, code);
        // The exclusive open stays in force during the copy, so nobody opens
        // the database meanwhile and the copy is one consistent state.
        if (code.isEmpty() && state.db)
            backUp(state, dialogs);
    }
    Hourglass hourglass;
    ops.ReopenAndFind(number);
}

} // namespace qb
