/*
 * Explains in a sentence why a folder cannot be entered or written in. enterProblem and
 * writeProblem pick the folder and the permission wanted; refusedBy then chooses between the
 * owner, group and other bits for this user and, when the chosen bit is not set, builds the
 * sentence with whoMay. An empty string means that no explanation was found, also when a folder
 * cannot be examined.
 */
#include "engine/AccessProblem.h"

#include "engine/sqlite/SharedFileMode.h"

#include <QFile>
#include <QStringList>

#include <grp.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace qb {

namespace {

QString groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    struct group gr = {};
    struct group* found = nullptr;
    // Without an entry, or when it does not fit the buffer, the group's number stands in for its
    // name.
    if (::getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

bool inGroup(gid_t gid) {
    // The effective group is tested separately because getgroups need not list it.
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        for (gid_t g : groups)
            if (g == gid)
                return true;
    return false;
}

// "its owner alice", "its owner alice and the group office", "everybody", ...
// for the permission bit `ownerBit` (S_IWUSR or S_IXUSR) of `st`.
QString whoMay(const struct stat& st, mode_t ownerBit) {
    // The group and other bits lie three and six places below the owner's: S_IWUSR, 0200, gives
    // 0020 and 0002.
    const mode_t groupBit = ownerBit >> 3;
    const mode_t otherBit = ownerBit >> 6;
    if (st.st_mode & otherBit)
        return QStringLiteral("everybody");
    QStringList who;
    if (st.st_mode & ownerBit)
        who << QStringLiteral("its owner ") + sharedfile::ownerName(st.st_uid);
    if (st.st_mode & groupBit)
        who << QStringLiteral("the members of the group ") + groupName(st.st_gid);
    return who.join(QStringLiteral(" and "));
}

// The sentence for a folder whose bits refuse this user `ownerBit`, or "".
QString refusedBy(const QString& folder, const struct stat& st, mode_t ownerBit,
                  const QString& verb) {
    const uid_t me = ::geteuid();
    const bool owner = st.st_uid == me;
    const bool member = !owner && inGroup(st.st_gid);
    // Only one class of bits counts: an owner is judged by the owner bit even if the group's would
    // allow it. With mode 0750, a group member who wants to write is tested against 0020, which is
    // not set, so the sentence names the owner as the only one who may.
    const mode_t mine = owner ? ownerBit : member ? ownerBit >> 3 : ownerBit >> 6;
    if (st.st_mode & mine)
        return {}; // the bits allow it; something else refuses
    const QString user = sharedfile::ownerName(me);
    const QString who = whoMay(st, ownerBit);
    const QString mode =
        QStringLiteral(" (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (who.isEmpty())
        return QStringLiteral("Nobody may ") + verb + QStringLiteral(" the folder ") + folder +
               mode + QLatin1Char('.');
    return QStringLiteral("Only ") + who + QStringLiteral(" may ") + verb +
           QStringLiteral(" the folder ") + folder + mode + QStringLiteral("; ") + user +
           QStringLiteral(" may not.");
}

} // namespace

// The path must be absolute, as the walk starts at "/". Each folder is tested before the next part
// is added: for /srv/office/a.db the loop tests /, /srv and /srv/office, and the check after it
// finds a file and returns "".
QString enterProblem(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    for (const QString& part : parts) {
        struct stat st = {};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return {};
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            return refusedBy(folder, st, S_IXUSR, QStringLiteral("enter"));
        folder += (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
    }
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::access(QFile::encodeName(folder).constData(), X_OK) != 0)
        return refusedBy(folder, st, S_IXUSR, QStringLiteral("enter"));
    return {};
}

QString writeProblem(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct statvfs fs = {};
    // Tested first because a read-only mount refuses writing whatever the permission bits say.
    if (::statvfs(name.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return QStringLiteral("The folder ") + folder +
               QStringLiteral(" lies on a file system mounted read-only.");
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    return refusedBy(folder, st, S_IWUSR, QStringLiteral("write in"));
}

} // namespace qb
