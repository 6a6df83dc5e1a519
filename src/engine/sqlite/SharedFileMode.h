#pragma once

#include <QString>
#include <sys/types.h>

namespace qb::sharedfile {

// A database folder is shared the way a shared version-control repository is:
// whoever may write the folder may write every file the program makes in it.
// A file created there gets read and write for its group when the folder is
// writable by its group, and for everybody when the folder is writable by
// everybody; where the folder has the set-group-ID bit the file takes the
// folder's group. Bits the file already has are never taken away.

// The permission bits a file with `fileMode` gets in a folder of `folderMode`.
mode_t sharedMode(mode_t fileMode, mode_t folderMode);

// Applies the sharing of the folder of `path` to the open file `fd`, which this
// program has just created (or owns). Returns 0 or the errno of the failure.
int applyFolderSharing(int fd, const QString& path);

// The same for a file named by its path (a copy or a renamed file).
int applyFolderSharing(const QString& path);

// The login name of the owner of a file, or its number when it has no name.
QString ownerName(uid_t uid);

} // namespace qb::sharedfile
