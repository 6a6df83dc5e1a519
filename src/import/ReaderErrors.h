#pragma once

#include "engine/EngineError.h"

#include <QString>

namespace qb {

// The errors every external-database reader throws. Both descriptions name
// the file, so a message or a log line says which file failed and why.

// The file cannot be opened or read at all (missing, no permission, I/O).
EngineError readerCannotOpen(const QString& path, const QString& cause);

// The file is there but is not what its format says, or it is damaged.
EngineError readerNotValid(const QString& path, const QString& cause);

} // namespace qb
