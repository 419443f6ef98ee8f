/*
 * Wraps SQLite's default file layer in a layer named faulty that forwards every call to the real
 * layer, except that writes and syncs consult one process-wide fault state first. Opening a file
 * records whether it is the main database, the main journal or another file. FaultyVfs registers
 * the layer as the default, and arm, disarm and failures set or read the shared state that every
 * open file checks.
 */
#include "FaultyVfs.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// One state for the whole process, shared by all FaultyVfs objects and every open file; arm
// replaces it whole, while disarm clears only armed, so failures stays readable afterwards.
struct State {
    bool armed = false;
    FaultyVfs::Fault fault = FaultyVfs::Fault::DiskFull;
    FaultyVfs::Target target = FaultyVfs::Target::Any;
    int spared = 0;
    int failures = 0;
};

State& state() {
    static State s;
    return s;
}

sqlite3_vfs* realVfs() {
    // Captured on the first call, before the faulty layer becomes the default; looked up later, it
    // would find the faulty layer itself and forward to itself.
    static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    return real;
}

// An open file: the real layer's file follows right after it in the same allocation.
struct FaultyFile {
    // Must stay the first member: SQLite hands back a pointer to it, and faulty() casts that
    // pointer to the whole struct.
    sqlite3_file base;
    sqlite3_file* real;
    // Database for the main database file, Journal for the main journal, Any for every other file,
    // such as temporary or WAL files.
    FaultyVfs::Target kind;
};

FaultyFile* faulty(sqlite3_file* file) {
    return reinterpret_cast<FaultyFile*>(file);
}

// True when this operation on `file` is to fail.
bool hits(sqlite3_file* file, bool isSync) {
    State& s = state();
    // A sync fault hits only syncs and a write fault only writes; with SyncError armed, for
    // example, writes pass and xSync fails.
    if (!s.armed || (s.fault == FaultyVfs::Fault::SyncError) != isSync)
        return false;
    // Target Any hits all files, while Database or Journal hits only files opened as that kind.
    if (s.target != FaultyVfs::Target::Any && s.target != faulty(file)->kind)
        return false;
    // With arm(DiskFull, Journal, 2), the first two journal writes go through, then the third and
    // each later one fails and is counted.
    if (s.spared > 0) {
        --s.spared;
        return false;
    }
    ++s.failures;
    return true;
}

int fileClose(sqlite3_file* f) {
    sqlite3_file* real = faulty(f)->real;
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    // A null method table marks the wrapper as not open, so SQLite does not call xClose on it
    // again.
    f->pMethods = nullptr;
    return rc;
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xRead(real, buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (hits(f, false))
        return state().fault == FaultyVfs::Fault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xWrite(real, buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xTruncate(real, size);
}
int fileSync(sqlite3_file* f, int flags) {
    if (hits(f, true))
        return SQLITE_IOERR_FSYNC;
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xSync(real, flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xFileSize(real, size);
}
int fileLock(sqlite3_file* f, int lock) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xLock(real, lock);
}
int fileUnlock(sqlite3_file* f, int lock) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xUnlock(real, lock);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xCheckReservedLock(real, out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xFileControl(real, op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xSectorSize(real);
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xDeviceCharacteristics(real);
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) {
    sqlite3_file* real = faulty(f)->real;
    real->pMethods->xShmBarrier(real);
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xFetch(real, offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    sqlite3_file* real = faulty(f)->real;
    return real->pMethods->xUnfetch(real, offset, page);
}

// The file methods, for a real file whose methods are of `version`.
const sqlite3_io_methods* methodsOfVersion(int version) {
    // One static table per version keeps each file's method pointer valid for its lifetime and
    // lets the wrapper report the same version as the real file, so SQLite does not call
    // shared-memory or fetch methods on a real file that lacks them; versions outside 1 to 3 are
    // clamped.
    static sqlite3_io_methods methods[3];
    sqlite3_io_methods& m = methods[std::clamp(version, 1, 3) - 1];
    m = {std::clamp(version, 1, 3),
         fileClose,
         fileRead,
         fileWrite,
         fileTruncate,
         fileSync,
         fileSize,
         fileLock,
         fileUnlock,
         fileCheckReservedLock,
         fileControl,
         fileSectorSize,
         fileDeviceCharacteristics,
         fileShmMap,
         fileShmLock,
         fileShmBarrier,
         fileShmUnmap,
         fileFetch,
         fileUnfetch};
    return &m;
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    FaultyFile* f = faulty(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->kind = (flags & SQLITE_OPEN_MAIN_DB)        ? FaultyVfs::Target::Database
              : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? FaultyVfs::Target::Journal
                                                   : FaultyVfs::Target::Any;
    const int rc = realVfs()->xOpen(realVfs(), name, f->real, flags, outFlags);
    // When the real open left no method table, the wrapper gets none either, so SQLite will not
    // call fileClose; otherwise the wrapper can be closed even if rc reports an error.
    f->base.pMethods = f->real->pMethods ? methodsOfVersion(f->real->pMethods->iVersion) : nullptr;
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return realVfs()->xDelete(realVfs(), name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs()->xAccess(realVfs(), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs()->xFullPathname(realVfs(), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return realVfs()->xDlOpen(realVfs(), name);
}
void vfsDlError(sqlite3_vfs*, int size, char* out) {
    realVfs()->xDlError(realVfs(), size, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return realVfs()->xDlSym(realVfs(), handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) {
    realVfs()->xDlClose(realVfs(), handle);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs()->xRandomness(realVfs(), size, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds) {
    return realVfs()->xSleep(realVfs(), microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* out) {
    return realVfs()->xCurrentTime(realVfs(), out);
}
int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs()->xGetLastError(realVfs(), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return realVfs()->xCurrentTimeInt64(realVfs(), out);
}

// One layer for the whole process: connections opened through it may outlive a FaultyVfs.
sqlite3_vfs* faultyVfs() {
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        // Version 2 covers xGetLastError and xCurrentTimeInt64; the version 3 system-call members
        // stay null and are not read at this version.
        v.iVersion = 2;
        // SQLite allocates this many bytes per open file, room for the wrapper followed by the
        // real layer's file.
        v.szOsFile = int(sizeof(FaultyFile)) + realVfs()->szOsFile;
        v.mxPathname = realVfs()->mxPathname;
        v.zName = "faulty";
        v.xOpen = vfsOpen;
        v.xDelete = vfsDelete;
        v.xAccess = vfsAccess;
        v.xFullPathname = vfsFullPathname;
        v.xDlOpen = vfsDlOpen;
        v.xDlError = vfsDlError;
        v.xDlSym = vfsDlSym;
        v.xDlClose = vfsDlClose;
        v.xRandomness = vfsRandomness;
        v.xSleep = vfsSleep;
        v.xCurrentTime = vfsCurrentTime;
        v.xGetLastError = vfsGetLastError;
        v.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        return v;
    }();
    return &vfs;
}

} // namespace

FaultyVfs::FaultyVfs() {
    // Fixes the real layer before registering, because registering with makeDflt set makes faulty
    // the layer sqlite3_vfs_find(nullptr) returns.
    realVfs();
    sqlite3_vfs_register(faultyVfs(), 1);
}

FaultyVfs::~FaultyVfs() {
    disarm();
    // Disarms first, so connections still open through the layer pass everything through once this
    // object is gone.
    sqlite3_vfs_unregister(faultyVfs());
}

void FaultyVfs::arm(Fault fault, Target target, int spared) {
    // Also resets the failure count to zero.
    state() = State{true, fault, target, spared, 0};
}

void FaultyVfs::disarm() {
    state().armed = false;
}

int FaultyVfs::failures() const {
    return state().failures;
}
