#pragma once

#include <QString>

namespace qb {

class AppState;
class DialogHost;
class RecordOperations;

// "R&estore Database": settles the shown record, reserves the database for
// this program alone, asks the file chooser for the backup to restore (a
// folder gets "QBBACKUP.MDB"; a path that cannot be read asks to retry),
// refuses a file that is not a Quillbox database, and puts a copy of the
// backup in place of QUILLBOX.MDB. The copy is made and checked under a
// temporary name in the database folder and then takes the place of
// QUILLBOX.MDB (replaceFile: renamed over it, or written into it where the
// folder's sticky bit forbids the rename): at every moment the folder holds
// either the old database or the whole restored one. A failure is reported
// with its cause. Afterwards the database is opened shared again: on success
// its current record is shown, otherwise record `number`.
void RestoreDatabase(RecordOperations& ops, DialogHost& dialogs, const QString& number);

// Puts a checked copy of the Quillbox database at `source` in place of
// state.databasePath(); the caller holds the database exclusively (or has it
// closed). Returns "" on success, or why it was not done: the file is no
// Quillbox database (`refused` is set), or the copy failed (QUILLBOX.MDB is
// then unchanged).
QString replaceDatabaseWith(AppState& state, const QString& source, bool* refused);

} // namespace qb
