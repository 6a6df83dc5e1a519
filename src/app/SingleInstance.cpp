/*
 * Lets one program per user run by holding a QLockFile as long as this object lives. acquire()
 * gets the path from lockFilePath(), which tries privateFolder() under /tmp and falls back on the
 * settings file's folder. The object must outlive the program's work, as destroying the QLockFile
 * releases the lock.
 */
#include "app/SingleInstance.h"

#include "core/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

bool isPrivateFolderOf(const QByteArray& path, uid_t uid) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link under this name fails the folder test.
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 07777) == 0700;
}

} // namespace

// Defined here because unique_ptr needs the complete QLockFile to destroy it.
SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::privateFolder(const QString& base, uid_t uid) {
    const QString folder = base + QStringLiteral("/quillbox-%1").arg(uid);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolderOf(path, uid) ? folder : QString();
}

QString SingleInstance::lockFilePath() {
    const QString settings = QFileInfo(settingsFilePath()).absoluteFilePath();
    QString folder = privateFolder(QStringLiteral("/tmp"), ::geteuid());
    if (folder.isEmpty()) {
        folder = QFileInfo(settings).absolutePath();
        QDir().mkpath(folder);
    }
    // The hash gives a name of fixed length without slashes, whatever the settings path.
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(settings), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return folder + QStringLiteral("/quillbox-%1.lock").arg(QString::fromLatin1(key));
}

bool SingleInstance::acquire() {
    lock_ = std::make_unique<QLockFile>(lockFilePath());
    lock_->setStaleLockTime(0); // only a dead holder's lock counts as stale
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
}

} // namespace qb
