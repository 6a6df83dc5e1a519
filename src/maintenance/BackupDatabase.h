#pragma once

#include <QString>

namespace qb {

class AppState;
class DialogHost;
class RecordOperations;

// "&Backup Database" (and the backup question at shutdown, with "0"): settles
// the shown record (SettleCurrentRecord), reserves the database for this
// program alone, asks the file chooser for the backup location (a folder gets
// "QBBACKUP.MDB"), asks before replacing an older backup, and writes a
// consistent snapshot of the database there. The copy is written under a
// temporary name beside the target and takes its place when whole
// (replaceFile), so an older backup survives a failed copy; what a killed
// backup left there is removed first while no other backup is written into
// that folder (CopyInFolder). A failure (disk full, folder not writable, an
// older backup only its owner may replace) is reported with its cause.
// Finally the database is opened shared again and record `number` shown (a
// new record for "0" or "").
void BackupDatabase(RecordOperations& ops, DialogHost& dialogs, const QString& number);

// The file chooser of backup and restore, opened in the database folder: the
// chosen path, "" when the user cancelled.
QString chooseBackupFile(AppState& state, DialogHost& dialogs);

// The chosen path as backup and restore use it: a folder (ending in "/")
// gets the file name "QBBACKUP.MDB".
QString backupPathFromChoice(const QString& chosen);

} // namespace qb
