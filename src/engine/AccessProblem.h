#pragma once

#include <QString>

namespace qb {

// Why this user may not reach a path, in words for an office user: which
// folder stops them, whose it is and who may. "" when the permission bits and
// the file system do not explain it (then the operating system's own text is
// all there is).

// The first folder on the way to `path` (itself included when it is a folder)
// that this user may not enter.
QString enterProblem(const QString& path);

// Why this user may not write in the folder `folder`.
QString writeProblem(const QString& folder);

} // namespace qb
