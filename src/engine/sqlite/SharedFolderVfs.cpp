/*
 * Adds one change to SQLite's default file layer: a journal that cannot be deleted is cut to zero
 * length instead. SQLite calls deleteOrEmpty when it deletes a file through this layer; the other
 * operations are the default layer's own.
 */
#include "engine/sqlite/SharedFolderVfs.h"

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr const char* Name = "quillbox-shared";

sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs sharedVfs;

bool isJournal(const char* name) {
    const size_t n = std::strlen(name);
    static const char suffix[] = "-journal";
    const size_t s = sizeof(suffix) - 1;
    return n > s && std::strcmp(name + n - s, suffix) == 0;
}

// Empties the journal at name; true when it is now empty on disk.
bool emptyJournal(const char* name) {
    const int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Synced, so that the old contents do not come back after a power failure.
    const bool ok = ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int deleteOrEmpty(sqlite3_vfs*, const char* name, int syncDir) {
    const int rc = systemVfs->xDelete(systemVfs, name, syncDir);
    // When the journal is already gone, SQLite gets the original result.
    if (rc == SQLITE_OK || !isJournal(name) || ::access(name, F_OK) != 0)
        return rc;
    return emptyJournal(name) ? SQLITE_OK : rc;
}

} // namespace

const char* sharedFolderVfsName() {
    static std::once_flag once;
    std::call_once(once, [] {
        systemVfs = sqlite3_vfs_find(nullptr);
        sharedVfs = *systemVfs;
        sharedVfs.zName = Name;
        sharedVfs.pNext = nullptr;
        sharedVfs.xDelete = deleteOrEmpty;
        // The 0 keeps the system's layer as the default for connections that name none.
        sqlite3_vfs_register(&sharedVfs, 0);
    });
    return Name;
}

} // namespace qb
