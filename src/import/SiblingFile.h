#pragma once

#include <QString>

namespace qb {

// The file beside `path` with the same name before its last "." and the
// given extension (".fpt", ".mb"), found without regard to letter case
// (CONTACTS.FPT beside contacts.dbf); "" when there is none.
QString findSiblingFile(const QString& path, const QString& extension);

} // namespace qb
