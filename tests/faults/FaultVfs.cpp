/*
 * Puts a counting layer between SQLite and the system's file functions. install() registers a copy
 * of the default sqlite3_vfs whose xOpen places the system's file behind a FaultFile and gives
 * SQLite faultMethods. Each file method then asks failNow(), where its kind can be failed, and
 * otherwise hands the call to the real file. The count and the armed fault are shared by all files
 * and connections, so arm() describes one sequence of calls across them.
 */
#include "faults/FaultVfs.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace qb::test::faults {
namespace {

sqlite3_vfs* systemVfs = nullptr;
// SQLite keeps the pointer given at registration, so this must live as long as the program does.
sqlite3_vfs faultVfs;

std::atomic<bool> armed{false};
std::atomic<bool> lastingFault{false};
std::atomic<bool> hasFired{false};
std::atomic<int> armedKind{0};
std::atomic<int> target{0};
std::atomic<int> calls{0};

// Whether this call of `kind` is the one to fail (or one after it, for a
// lasting fault).
bool failNow(Call kind) {
    if (!armed.load() || armedKind.load() != int(kind))
        return false;
    // Calls of other kinds do not get this far and are not counted. With target 3, call 3 fails; a
    // lasting fault fails 4, 5 and on as well.
    const int n = ++calls;
    if (n == target.load() || (lastingFault.load() && n > target.load())) {
        hasFired = true;
        return true;
    }
    return false;
}

// Our file: the system's file follows it in the same allocation.
struct FaultFile {
    // Must stay first: SQLite holds a sqlite3_file pointer, and realOf casts it back to the whole
    // struct.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}

int fileClose(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int fileRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    if (failNow(Call::Read))
        return SQLITE_IOERR_READ;
    sqlite3_file* real = realOf(f);
    return real->pMethods->xRead(real, buf, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realOf(f);
    if (failNow(Call::Write))
        return SQLITE_IOERR_WRITE;
    // One kind is armed at a time, so asking twice cannot count a write twice. Of 4096 bytes the
    // first 2048 go to the real file, and SQLITE_FULL is returned whatever that write gave.
    if (failNow(Call::HalfWrite)) {
        real->pMethods->xWrite(real, buf, amount / 2, offset);
        return SQLITE_FULL;
    }
    return real->pMethods->xWrite(real, buf, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (failNow(Call::Truncate))
        return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* real = realOf(f);
    return real->pMethods->xTruncate(real, size);
}
int fileSync(sqlite3_file* f, int flags) {
    if (failNow(Call::Sync))
        return SQLITE_IOERR_FSYNC;
    sqlite3_file* real = realOf(f);
    return real->pMethods->xSync(real, flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xFileSize(real, size);
}
int fileLock(sqlite3_file* f, int level) {
    if (failNow(Call::Lock))
        return SQLITE_IOERR_LOCK;
    sqlite3_file* real = realOf(f);
    return real->pMethods->xLock(real, level);
}
int fileUnlock(sqlite3_file* f, int level) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xUnlock(real, level);
}
int fileCheckReserved(sqlite3_file* f, int* out) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xCheckReservedLock(real, out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xFileControl(real, op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xSectorSize(real);
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xDeviceCharacteristics(real);
}
// The shared-memory calls of write-ahead logging pass uncounted; Call::Lock covers xLock alone.
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    real->pMethods->xShmBarrier(real);
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* real = realOf(f);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    // Memory-mapped reads would pass by the counted reads.
    (void)f;
    (void)offset;
    (void)amount;
    *out = nullptr;
    return SQLITE_OK;
}
int fileUnfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// Filled by position, so the order must be that of sqlite3_io_methods; version 3 promises the
// methods up to xUnfetch.
const sqlite3_io_methods faultMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReserved,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<FaultFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // SQLite closes a file whose pMethods is set, even after a failed open. So it starts null and
    // follows the real file's state, not rc.
    file->base.pMethods = nullptr;
    const int rc = systemVfs->xOpen(systemVfs, name, file->real, flags, outFlags);
    if (file->real->pMethods)
        file->base.pMethods = &faultMethods;
    return rc;
}

} // namespace

QString callName(Call kind) {
    switch (kind) {
    case Call::Read:
        return QStringLiteral("read");
    case Call::Write:
        return QStringLiteral("write");
    case Call::HalfWrite:
        return QStringLiteral("half write");
    case Call::Sync:
        return QStringLiteral("sync");
    case Call::Truncate:
        return QStringLiteral("truncate");
    case Call::Lock:
        return QStringLiteral("lock");
    }
    return {};
}

void install() {
    // On a second call the default would be this layer itself, and it would forward to itself
    // without end.
    if (systemVfs)
        return;
    systemVfs = sqlite3_vfs_find(nullptr);
    faultVfs = *systemVfs;
    faultVfs.zName = "quillbox-faults";
    faultVfs.pNext = nullptr;
    // SQLite allocates this many bytes for each file: room for both parts, which vfsOpen lays out.
    faultVfs.szOsFile = int(sizeof(FaultFile)) + systemVfs->szOsFile;
    faultVfs.xOpen = vfsOpen;
    sqlite3_vfs_register(&faultVfs, 1);
}

void arm(Call kind, int n, bool lasting) {
    // Switched off before the fields change and on after them, so counting starts with the new
    // fault complete.
    armed = false;
    armedKind = int(kind);
    target = n;
    lastingFault = lasting;
    calls = 0;
    hasFired = false;
    armed = true;
}

void disarm() {
    // The count and the fired flag stay readable until the next arm().
    armed = false;
}

bool fired() {
    return hasFired.load();
}

int counted() {
    return calls.load();
}

} // namespace qb::test::faults
