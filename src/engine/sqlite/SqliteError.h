#pragma once

#include "engine/EngineError.h"

#include <QString>

struct sqlite3;

namespace qb {

// The EngineError for an SQLite result code (extended codes welcome) on a
// connection: unique key 3022, busy or locked 3260, disk full 3026, I/O error
// 3043, cannot open or read-only 3051, not a database 3343, ... The
// description names the cause, SQLite's own message and the context.
EngineError sqliteError(int rc, sqlite3* db, const QString& context = {});

// The EngineError for an operating-system error number met on a path.
EngineError osError(int errnum, int number, const QString& description);

} // namespace qb
