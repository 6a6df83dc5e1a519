#pragma once

#include <QString>

namespace qb {

class AppState;

// Makes the folder the user typed the database folder: taken against the
// current folder when relative, ending in "/", set as state.DatabaseFolder
// and made the program's current folder. When the folder cannot be entered
// the error is reported (ReportError "Net_Locn", the program goes on) and
// false returned; state.DatabaseFolder then still names the typed folder,
// and the caller puts the old one back.
bool enterDatabaseFolder(AppState& state, const QString& typed);

} // namespace qb
