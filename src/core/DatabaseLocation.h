#pragma once

#include <QString>

namespace qb {

// The database file of a folder (which ends in "/"): QUILLBOX.MDB, found
// without regard to letter case (quillbox.mdb, Quillbox.mdb ...). Where
// several files match, QUILLBOX.MDB itself wins, then the first name in
// byte order. Where none does, the path QUILLBOX.MDB would have.
QString databaseFilePath(const QString& folder);

// Where the database lives, as NetworkPath32 holds it: a folder, or the
// connection URI of a database on a server (postgresql://...).
// databaseLocation gives what the engine opens: the file of a folder, the
// URI itself for a server. databaseFolderOf gives back the folder (with its
// "/") of a database file's path, or the URI of a server's database.
QString databaseLocation(const QString& folderOrServer);
QString databaseFolderOf(const QString& location);
// The location in the program's messages: a folder as it is, a server's
// database in words ("the database quillbox on the server db.office (port
// 5432)"), never with the escapes of a URI.
QString databaseLocationText(const QString& folderOrServer);

} // namespace qb
