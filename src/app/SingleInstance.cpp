#include "app/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <unistd.h>

namespace qb {

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/quillbox-%1.lock").arg(geteuid());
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
