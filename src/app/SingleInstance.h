#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace qb {

// One running program per user: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder), held while the program runs.
// A lock left by a program that died is taken over.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    // True when this program now holds the lock; false while another runs.
    bool acquire();
    static QString lockFilePath();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace qb
