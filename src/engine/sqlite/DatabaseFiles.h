#pragma once

#include "engine/sqlite/FileReplacement.h" // replaceFile: a copy takes the file's place

#include <QString>
#include <QStringList>

struct sqlite3;

namespace qb {

class Database;

// Whole database files: copies, checks and replacements in the shared folder.
// Every file is written under a temporary name in its final folder and takes
// its final name by one rename (or, where the folder forbids that, is written
// into the file under its journal: replaceFile), so other programs (and a crash
// at any moment) only ever find the old file or the whole new one.

// A name in `folder` (ending in "/") that no file has yet, for a file that
// will become `finalName`: "." + finalName + "." + 8 hex digits + ".tmp".
QString temporaryPathFor(const QString& folder, const QString& finalName);

// True for the temporary names temporaryPathFor gives for `finalName`.
bool isTemporaryPathFor(const QString& fileName, const QString& finalName);

// True when the database at `path` has a rollback journal holding an
// unfinished write. An empty journal is none: the engine keeps the journal
// and empties it at each commit.
bool hasUnfinishedJournal(const QString& path);

// Removes a database file and what the engine may have left beside it (its
// rollback journal and its presence lock file). Missing files are no error.
void removeDatabaseFileSet(const QString& path);

// Empties a database file and its journal that removeDatabaseFileSet could
// not remove (another user's, in a folder with the sticky bit; every file the
// program makes there is writable by the folder's users), so that they hold
// nothing and the file can be written afresh. True when the file is there.
bool emptyDatabaseFileSet(const QString& path);

// Removes what an interrupted copy left in `folder`: temporary files made for
// `finalName` and their journals, also a journal whose copy is gone. Only
// call it while holding the database for this program alone (or the folder:
// CopyInFolder), so no copy of another program can be in progress.
void removeLeftoverCopies(const QString& folder, const QString& finalName);

// Marks, while it lives, that this program writes a copy into `folder`: every
// program writing a backup there holds a shared lock on the folder. Taking the
// mark removes the leftovers of interrupted copies for `finalName` first
// (removeLeftoverCopies), but only when no other program holds it, so a copy
// still being written is never taken away; where the folder cannot be locked
// nothing is removed.
class CopyInFolder {
public:
    CopyInFolder(const QString& folder, const QString& finalName);
    ~CopyInFolder();
    CopyInFolder(const CopyInFolder&) = delete;
    CopyInFolder& operator=(const CopyInFolder&) = delete;

private:
    int fd_ = -1;
};

// Writes a consistent snapshot of the database open on `source` into the new
// file `target` (which must not exist) with SQLite's online backup, and makes
// it usable by everyone who may write its folder. On failure removes what was
// written and throws EngineError (3026 disk full, 3051 cannot create, ...).
void snapshotDatabase(sqlite3* source, const QString& target);
// The same from the database file at `source`, opened read-only for it,
// and from an open database of the file form.
void copyDatabaseFile(const QString& source, const QString& target);
void copyOpenDatabaseFile(Database& source, const QString& target);

// Why the file at `path` is not an address database, or "" when it is one:
// an SQLite file with the tables Records (with every column of
// `recordsColumns`) and Header holding exactly one row. With `checkPages` the
// whole file is also read through (SQLite's quick_check). The file is only
// read (but for the rollback of a write into it that was cut off, see
// openReadOnly).
QString addressFileProblem(const QString& path, bool checkPages, const QStringList& recordsColumns);

// Opens the file at `path` read-only with SQLite (the program's text rules
// registered). A write into the file that was cut off and left its journal is
// rolled back first where this user may write the file, as the next program
// writing it would (a read-only connection cannot). Throws EngineError; the
// caller closes with sqlite3_close_v2.
sqlite3* openReadOnly(const QString& path);

// The permission rule for files the program makes in a shared folder: readable
// by all, and writable by the folder's group and others where they may write
// the folder. Applied to every backup, restored and restructured file.
void shareWithFolder(const QString& path);

} // namespace qb
