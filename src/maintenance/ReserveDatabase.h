#pragma once

#include <QString>

namespace qb {

class AppState;

// Reopens the database for this program alone, for backup ("1"), restore
// ("2"), copying it to another database ("3") or changing the extra fields
// (""). Closes the shared database, then
// opens QUILLBOX.MDB exclusively into state.db (state.mainRs stays closed).
// While another program has the database open the user is asked to retry or
// cancel. `code` is replaced by the outcome: "" when the database is now held
// exclusively, "1" when the user gave up or the file could not be opened (that
// error has been reported). Either way the caller reopens the database shared
// afterwards (ReopenAndFind); closing state.db ends the reservation.
void ReserveDatabase(AppState& state, QString& code);

// The purpose word of a code: "Backup", "Restore", "Copy" or "Modify".
QString reservePurposeWord(const QString& code);

} // namespace qb
