#pragma once

#include <QProcess>
#include <QString>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace qb::test {

// A Unix account for a peer program that stands for another colleague.
struct Account {
    QString name;
    int uid;
    int gid;
};

// The account `name`, created (system account, no home, no login) when it
// does not exist yet. Only root may do so: for anybody else, and when the
// account cannot be made, there is none and the peer runs as this user.
inline std::optional<Account> otherAccount(const QString& name) {
    if (::geteuid() != 0)
        return std::nullopt;
    if (!::getpwnam(name.toLocal8Bit().constData())) {
        QProcess::execute(QStringLiteral("useradd"),
                          {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                           QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name});
    }
    const passwd* pw = ::getpwnam(name.toLocal8Bit().constData());
    if (!pw)
        return std::nullopt;
    return Account{name, int(pw->pw_uid), int(pw->pw_gid)};
}

} // namespace qb::test
