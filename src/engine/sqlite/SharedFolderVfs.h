#pragma once

namespace qb {

// The name of the SQLite file layer the program opens its databases with: the
// system's own, except that a journal this user may not delete (another
// user's, in a folder with the sticky bit) is emptied instead once it has
// been rolled back or committed. An empty journal is never rolled back, so the
// file is as safe as after a delete; without this a colleague's program that
// died in a write would lock everybody else out until its owner came back.
// Registered on first use.
const char* sharedFolderVfsName();

} // namespace qb
