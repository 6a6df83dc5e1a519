#pragma once

// Real Unix accounts and a shared folder for tests of several users on one
// database file. Accounts can only be made and taken on as root; tests skip
// otherwise.

#include "support/PeerProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::test {

// A local account for tests ("qbtest_a" ...), made with useradd when missing.
struct TestAccount {
    uid_t uid = 0;
    gid_t gid = 0;
    QString name;
    bool ok = false;

    explicit TestAccount(const QString& accountName) : name(accountName) {
        if (::geteuid() != 0)
            return;
        if (!::getpwnam(name.toLocal8Bit().constData())) {
            QProcess::execute(QStringLiteral("useradd"),
                              {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                               QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                               name});
        }
        const struct passwd* pw = ::getpwnam(name.toLocal8Bit().constData());
        if (!pw)
            return;
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        ok = true;
    }
};

// A folder every user may write, with the sticky bit (mode 1777), as offices
// share /srv/... folders, inside a folder others may pass through.
class StickyFolder {
public:
    StickyFolder() {
        QByteArray pattern = "/tmp/qbshare-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        outer_ = QFile::decodeName(pattern);
        ::chmod(pattern.constData(), 0755);
        path_ = outer_ + QStringLiteral("/db/");
        QDir().mkpath(path_);
        ok_ = ::chmod(QFile::encodeName(path_).constData(), 01777) == 0;
    }
    ~StickyFolder() {
        if (!outer_.isEmpty())
            QDir(outer_).removeRecursively();
    }
    bool ok() const { return ok_; }
    // Ends in "/".
    const QString& path() const { return path_; }

private:
    QString outer_;
    QString path_;
    bool ok_ = false;
};

// The peer program run as another account: its arguments, its output lines.
class PeerAs : public PeerProcess {
public:
    PeerAs(const TestAccount& account, const QStringList& args)
        : PeerProcess(QStringLiteral(QUILLBOX_PEER_PATH), args, int(account.uid),
                      int(account.gid)) {}
};

inline mode_t modeOf(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

inline uid_t ownerOf(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

} // namespace qb::test
