/*
 * Takes the effective user's name from the password database and falls back on USER when getpwuid
 * finds no entry.
 */
#include "app/UserName.h"

#include <pwd.h>
#include <unistd.h>

namespace qb {

QString GetNetworkUserName() {
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString lockNameFor(const QString& userName) {
    return userName.left(10);
}

} // namespace qb
