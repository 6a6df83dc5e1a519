/*
 * Wires four signals of the main window to the functions that do the maintenance work, then
 * refreshes the menus once the connections stand. The window is the context object, so the
 * connections end with it. The lambdas keep references to its RecordOperations and to the dialog
 * host, which must therefore live as long as the signals can fire.
 */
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
    QObject::connect(&window, &MainWindow::reserveRequested, &window,
                     [&ops](const QString& purpose, bool* reserved) {
                         // The signal's text is const, so a copy goes into the call; the copy
                         // being empty afterwards is reported as reserved.
                         QString code = purpose;
                         ReserveDatabase(ops.state(), code);
                         *reserved = code.isEmpty();
                     });
    QObject::connect(
        &window, &MainWindow::backupRequested, &window,
        [&ops, &dialogs](const QString& number) { BackupDatabase(ops, dialogs, number); });
    QObject::connect(
        &window, &MainWindow::restoreRequested, &window,
        [&ops, &dialogs](const QString& number) { RestoreDatabase(ops, dialogs, number); });
    QObject::connect(
        &window, &MainWindow::locksClearRequested, &window,
        [&ops, &window](const QStringList& lines) { LocksClearDialog::run(ops, lines, &window); });
    window.updateMenuStates();
}

} // namespace qb
