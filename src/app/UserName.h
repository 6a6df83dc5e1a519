#pragma once

#include <QString>

namespace qb {

// The login name of the effective user.
QString GetNetworkUserName();
// The name written into a record's Locked_Flag: the login name, first 10 characters.
QString lockNameFor(const QString& userName);

} // namespace qb
