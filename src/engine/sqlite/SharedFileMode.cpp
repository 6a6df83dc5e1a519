/*
 * Widens the permissions of files to match the folder they lie in. Both forms of
 * applyFolderSharing look at folder and file, hand over the group and then set the mode that
 * sharedMode works out; one reaches the file by descriptor, the other by path. Unless the program
 * runs as root, another user's file is left alone and still counts as success.
 */
#include "engine/sqlite/SharedFileMode.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qb::sharedfile {

// A file of 0640 becomes 0660 in a folder of 0775 and 0666 in one of 0777. The mask drops the file
// type bits that stat reports along with the permissions.
mode_t sharedMode(mode_t fileMode, mode_t folderMode) {
    mode_t mode = fileMode & 07777;
    if (folderMode & S_IWGRP)
        mode |= S_IRGRP | S_IWGRP;
    if (folderMode & S_IWOTH)
        mode |= S_IROTH | S_IWOTH;
    return mode;
}

namespace {

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

int applyFolderSharing(int fd, const QString& path) {
    struct stat folder = {};
    if (::stat(QFile::encodeName(folderOf(path)).constData(), &folder) != 0)
        return errno;
    struct stat file = {};
    if (::fstat(fd, &file) != 0)
        return errno;
    if (file.st_uid != ::geteuid() && ::geteuid() != 0)
        return 0; // only the owner may change the mode; the owner's program did
    // The group changes before the mode, so that the old group is not given write access. An owner
    // of -1 means unchanged.
    if ((folder.st_mode & S_ISGID) && file.st_gid != folder.st_gid &&
        ::fchown(fd, uid_t(-1), folder.st_gid) != 0)
        return errno;
    const mode_t wanted = sharedMode(file.st_mode, folder.st_mode);
    if (wanted != (file.st_mode & 07777) && ::fchmod(fd, wanted) != 0)
        return errno;
    return 0;
}

// By path, never by opening the file: closing a descriptor of a database file
// would drop this program's locks on it.
int applyFolderSharing(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat folder = {};
    if (::stat(QFile::encodeName(folderOf(path)).constData(), &folder) != 0)
        return errno;
    struct stat file = {};
    // lstat looks at a link itself, whereas the chmod further down would follow it to its target.
    if (::lstat(name.constData(), &file) != 0)
        return errno;
    if (!S_ISREG(file.st_mode))
        return 0; // links and special files are left as they are
    if (file.st_uid != ::geteuid() && ::geteuid() != 0)
        return 0;
    if ((folder.st_mode & S_ISGID) && file.st_gid != folder.st_gid &&
        ::lchown(name.constData(), uid_t(-1), folder.st_gid) != 0)
        return errno;
    const mode_t wanted = sharedMode(file.st_mode, folder.st_mode);
    if (wanted != (file.st_mode & 07777) && ::chmod(name.constData(), wanted) != 0)
        return errno;
    return 0;
}

QString ownerName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd pw = {};
    struct passwd* found = nullptr;
    // A zero result with found still null means there is no such user. The name points into
    // buffer, so it is copied before returning.
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace qb::sharedfile
