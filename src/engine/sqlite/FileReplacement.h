#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <functional>

namespace qb {

// Flushes a file or folder to disk; false with errno set on failure.
bool syncPath(const QString& path, bool folder);

// The error for a failed file operation of the operating system: 3026 for a
// full disk, 3044 for a missing path, 3051 otherwise, with the system's text.
EngineError fileError(int e, const QString& what);

// Gives the complete database file `from` the place of the database file `to`
// (both in one folder): renamed over it in one step where the folder allows
// that, the file and then its folder flushed to disk first and after. In a
// folder with the sticky bit nobody may rename over another user's file;
// there (the rename refused with EPERM or EACCES) the pages of `from` are
// written into `to` through SQLite's backup, under `to`'s own locks and
// rollback journal, and `from` is removed: a crash at any moment leaves `to`
// old or new and whole (the next program to open it rolls an unfinished write
// back). `to` keeps its owner and mode then. `beforeWritingInto` runs first
// on that path only (a caller holding a transaction on `to` ends it there).
// Throws EngineError on failure, `to` then unchanged: 3027 naming `to`'s
// owner and the folder's sticky bit when only that owner could replace it
// (this user may not write it, or it is no database); otherwise the operating
// system's or SQLite's error (3026 disk full, 3260 busy, ...).
void replaceFile(const QString& from, const QString& to,
                 const std::function<void()>& beforeWritingInto = {});

} // namespace qb
