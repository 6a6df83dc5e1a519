#pragma once

#include <QString>

namespace qb {

// The database file of a folder (which ends in "/"): QUILLBOX.MDB, found
// without regard to letter case (quillbox.mdb, Quillbox.mdb ...). Where
// several files match, QUILLBOX.MDB itself wins, then the first name in
// byte order. Where none does, the path QUILLBOX.MDB would have.
QString databaseFilePath(const QString& folder);

} // namespace qb
