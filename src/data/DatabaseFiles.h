#pragma once

// Whole database files in the shared folder: the file form's copies, checks
// and replacements (engine/sqlite/DatabaseFiles.h), and the check that a file
// is one of this program's address books.
#include "engine/sqlite/DatabaseFiles.h"

#include <QString>

namespace qb {

// Why the file at `path` is not a Quillbox database, or "" when it is one: an
// SQLite file with the tables Records (with every column of the program) and
// Header holding exactly one row. With `checkPages` the whole file is also
// read through.
QString quillboxDatabaseProblem(const QString& path, bool checkPages);

} // namespace qb
