#pragma once

#include <QString>
#include <memory>
#include <sys/types.h>

class QLockFile;

namespace qb {

// One running program per user and machine: a lock file held while the
// program runs. A lock left by a program that died is taken over.
//
// The lock lives in a folder that every session of the user on this machine
// finds the same way, whatever its session environment: /tmp/quillbox-<uid>,
// made with mode 0700 when missing and used only while it is a real folder
// of this user that nobody else may enter. Should another account have taken
// that name, the user's settings folder holds the lock instead. The lock is
// named after the user's settings file, so every program reading and writing
// that file is one instance (a program given a settings folder of its own,
// as each test is, counts apart).
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    // True when this program now holds the lock; false while another runs.
    bool acquire();

    static QString lockFilePath();
    // The folder "quillbox-<uid>" under base, made when missing; "" when it
    // is not a folder of that user with mode 0700 (or cannot be made).
    static QString privateFolder(const QString& base, uid_t uid);

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace qb
