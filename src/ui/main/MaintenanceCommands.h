#pragma once

namespace qb {

class DialogHost;
class MainWindow;

// Connects the database maintenance commands to the main window's command
// signals: reserving the database (for "&Modify Extra Fields"), "&Backup
// Database", "R&estore Database", "Copy To &Server..." (with its address
// dialog) and "Copy To &File...", and the "Clear Quillbox Lock(s)" dialog.
void installMaintenanceCommands(MainWindow& window, DialogHost& dialogs);

} // namespace qb
