/*
 * Turns the main window's maintenance signals into calls on the database routines. Each handler is
 * a lambda with the window as its context object, so the connections end with the window. The
 * handlers reach the program state through the window's record operations. Both copy commands note
 * the database folder, run the move with the same progress callbacks, then compare folders to
 * decide whether the record list is rebuilt.
 */
#include "ui/main/MaintenanceCommands.h"

#include "core/AppState.h"
#include "data/RecordList.h"
#include "data/RecordOperations.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/MoveAddressBook.h"
#include "maintenance/ReserveDatabase.h"
#include "maintenance/RestoreDatabase.h"
#include "maintenance/widgets/LocksClearDialog.h"
#include "maintenance/widgets/ServerAddressDialog.h"
#include "ui/main/MainWindow.h"

namespace qb {

namespace {

// The record list shows the database in use: built anew when a move made the
// copy the program's database.
void listAfterMove(MainWindow& window, const QString& before) {
    // An exact text comparison: a copy that leaves the program on its old folder costs no rebuild.
    if (window.recordOperations().state().DatabaseFolder != before)
        window.recordList().RebuildList();
}

} // namespace

void installMaintenanceCommands(MainWindow& window, DialogHost& dialogs) {
    // The lambdas keep this reference and dialogs after the function returns, so both must live as
    // long as the window can emit.
    RecordOperations& ops = window.recordOperations();
    QObject::connect(&window, &MainWindow::reserveRequested, &window,
                     [&ops](const QString& purpose, bool* reserved) {
                         // ReserveDatabase gets a modifiable copy, and what it leaves there is the
                         // outcome: empty sets *reserved to true, other text to false.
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
    // The moves show their copy on the window's progress strip.
    const MoveProgress progress{[&window](const QString& caption, qint64 done, qint64 total) {
                                    window.showProgressStep(caption, done, total);
                                },
                                [&window] { window.clearProgressStrip(); }};
    QObject::connect(&window, &MainWindow::copyToServerRequested, &window,
                     [&ops, &window, progress](const QString& number) {
                         AppState& state = ops.state();
                         // Asked before the address dialog, so a refused copy ends with its reason
                         // and no address is typed in vain.
                         const QString refusal = copyToServerRefusal(state);
                         if (!refusal.isEmpty()) {
                             state.prompter->notify(refusal);
                             return;
                         }
                         const QString address = ServerAddressDialog::run(state, &window);
                         if (address.isEmpty())
                             return;
                         // Must be a copy: a reference would follow a changed DatabaseFolder,
                         // compare equal to itself and skip the rebuild.
                         const QString before = state.DatabaseFolder;
                         CopyToServer(ops, address, number, progress);
                         listAfterMove(window, before);
                     });
    QObject::connect(&window, &MainWindow::copyToFileRequested, &window,
                     [&ops, &dialogs, &window, progress](const QString& number) {
                         const QString before = ops.state().DatabaseFolder;
                         CopyToFile(ops, dialogs, number, progress);
                         listAfterMove(window, before);
                     });
    QObject::connect(
        &window, &MainWindow::locksClearRequested, &window,
        [&ops, &window](const QStringList& lines) { LocksClearDialog::run(ops, lines, &window); });
    // Comes last, once the handlers above are connected.
    window.updateMenuStates();
}

} // namespace qb
