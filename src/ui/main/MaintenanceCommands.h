#pragma once

namespace qb {

class DialogHost;
class MainWindow;

// Installs the database maintenance commands into the main window's command
// hooks: reserving the database (for "&Modify Extra Fields"), "&Backup
// Database", "R&estore Database", the backup of the shutdown question and the
// "Clear Quillbox Lock(s)" dialog.
void installMaintenanceCommands(MainWindow& window, DialogHost& dialogs);

} // namespace qb
