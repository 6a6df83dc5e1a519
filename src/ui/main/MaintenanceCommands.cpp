#include "ui/main/MaintenanceCommands.h"

#include "core/AppState.h"
#include "data/RecordOperations.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/ReserveDatabase.h"
#include "maintenance/RestoreDatabase.h"
#include "maintenance/widgets/LocksClearDialog.h"
#include "ui/main/MainWindow.h"

namespace qb {

void installMaintenanceCommands(MainWindow& window, DialogHost& dialogs) {
    RecordOperations& ops = window.recordOperations();
    MainWindow::Commands& c = window.commands;
    c.ReserveDatabase = [&ops](const QString& purpose) {
        QString code = purpose;
        ReserveDatabase(ops.state(), code);
        return code.isEmpty();
    };
    c.BackupDatabase = [&ops, &dialogs](const QString& number) {
        BackupDatabase(ops, dialogs, number);
    };
    c.RestoreDatabase = [&ops, &dialogs](const QString& number) {
        RestoreDatabase(ops, dialogs, number);
    };
    c.backupAtShutdown = [&ops, &dialogs] { BackupDatabase(ops, dialogs, QStringLiteral("0")); };
    c.showLocksClear = [&ops, &window](const QStringList& lines) {
        LocksClearDialog::run(ops, lines, &window);
    };
    window.updateMenuStates();
}

} // namespace qb
