#pragma once

#include <QString>

struct sqlite3;

namespace qb::legacy {

// Earlier builds of the program declared their own collation (QB_NOCASE) on
// every text column, which the stock sqlite3 shell and other tools do not
// know: they could not check, dump or query such a file.

// True when the schema of the database open on db names that collation.
bool namesProgramCollation(sqlite3* db);

// Rewrites the database file at path without it: a new file under a temporary
// name in the same folder gets the same tables, rows (with their row ids) and
// indexes, text columns of indexes folding case by the built-in NOCASE; it is
// checked by a connection that knows no collation of the program (integrity
// and row counts) and then takes the old file's place (replaceFile: renamed
// over it, or written into it where the folder's sticky bit forbids renaming
// over another user's file). Other programs' writes wait meanwhile. The caller holds the file
// exclusively (nobody else has it open) and has no connection of its own open on it. On any failure
// the old file stays as it was and false comes back.
bool convertFile(const QString& path);

} // namespace qb::legacy
