#include "tests/support/power_cut_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct PendingWrite {
    sqlite3_int64 offset;
    std::string bytes;
};

// What the system's cache holds of one file (one inode) and has not yet put on the disk, for
// every handle of it, open or closed: closing a file is no barrier.
struct CachedFile {
    std::string name; // where the file is now: a deleted one lies under its hidden name
    std::vector<PendingWrite> writes;
    // A truncation not yet synced: the length it cut the file to, and what it cut off, which
    // is back after a cut unless the truncation reached the disk.
    bool truncated = false;
    sqlite3_int64 truncatedAt = 0;
    std::string cutOff;
};

// A file SQLite opened, with what the cache holds of it.
struct CutFile {
    sqlite3_file base; // first: SQLite sees a CutFile as its sqlite3_file
    sqlite3_file* real;
    bool mainJournal;
    bool synced;
    CachedFile* cached;
};

// A deletion whose folder has not been synced since: the file lies under a hidden name.
struct PendingDeletion {
    std::string name;
    std::string hidden;
};

// Disks write whole sectors at best: a write of several may reach the disk in part.
constexpr sqlite3_int64 kSector = 512;

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs cutVfs;
sqlite3_io_methods cutMethods;
std::uint64_t operations = 0;
std::uint64_t cutAfter = 0;
volatile std::sig_atomic_t* powerOff = nullptr;
std::mt19937 chance;
std::map<std::string, CachedFile> cache; // by device and inode; files without a name by number
int namelessFiles = 0;
std::vector<PendingDeletion> pendingDeletions;
std::vector<std::string> pendingCreations; // files made since their folder was last synced
int hiddenCount = 0;

std::string InodeKey(const std::string& name) {
    struct stat info;
    if (::stat(name.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

int WriteThrough(CutFile* file) {
    for (const PendingWrite& write : file->cached->writes) {
        const int rc = file->real->pMethods->xWrite(
            file->real, write.bytes.data(), static_cast<int>(write.bytes.size()), write.offset);
        if (rc != SQLITE_OK)
            return rc;
    }
    file->cached->writes.clear();
    return SQLITE_OK;
}

// The file as its last sync left it, as far as the cut keeps it: an unsynced truncation is undone
// or not, and each sector of each write not yet synced reaches the disk or not, in any order.
void LoseUnsynced(const std::string& key, CachedFile& file) {
    if (file.name.empty() || InodeKey(file.name) != key)
        return; // no longer there under that name (its inode may be another file's now)
    const int fd = ::open(file.name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (file.truncated && chance() % 2) {
        ::ftruncate(fd, file.truncatedAt);
        ::pwrite(fd, file.cutOff.data(), file.cutOff.size(), file.truncatedAt);
    }
    std::vector<PendingWrite> sectors;
    for (const PendingWrite& write : file.writes) {
        const sqlite3_int64 end = write.offset + static_cast<sqlite3_int64>(write.bytes.size());
        for (sqlite3_int64 at = write.offset; at < end;) {
            const sqlite3_int64 next = std::min(end, (at / kSector + 1) * kSector);
            sectors.push_back({at, write.bytes.substr(static_cast<std::size_t>(at - write.offset),
                                                      static_cast<std::size_t>(next - at))});
            at = next;
        }
    }
    std::shuffle(sectors.begin(), sectors.end(), chance);
    for (const PendingWrite& sector : sectors)
        if (chance() % 2)
            ::pwrite(fd, sector.bytes.data(), sector.bytes.size(), sector.offset);
    ::close(fd);
}

// The power goes: what was not synced reaches the disk or not, in any order.
[[noreturn]] void Cut() {
    if (powerOff)
        *powerOff = 1;
    for (auto& [key, file] : cache)
        LoseUnsynced(key, file);
    for (const std::string& name : pendingCreations)
        if (chance() % 2)
            std::remove(name.c_str()); // its folder entry never reached the disk
    for (const PendingDeletion& deletion : pendingDeletions) {
        if (chance() % 2 && access(deletion.name.c_str(), F_OK) != 0)
            std::rename(deletion.hidden.c_str(), deletion.name.c_str()); // the entry comes back
        else
            std::remove(deletion.hidden.c_str());
    }
    _exit(9);
}

// Another process on the machine lost its power: so has this one.
void StillOn() {
    // Does not advance the count: opens, reads and locks notice a cut elsewhere but never bring
    // this process's own nearer.
    if (powerOff && *powerOff)
        Cut();
}

void Count() {
    // The operation that reaches the limit is not carried out: with cutAfter 3, two pass and the
    // third ends the process before it queues, syncs or deletes anything.
    if ((cutAfter != 0 && ++operations >= cutAfter) || (powerOff && *powerOff))
        Cut();
}

void FolderSynced() {
    for (const PendingDeletion& deletion : pendingDeletions) {
        std::remove(deletion.hidden.c_str());
        for (auto it = cache.begin(); it != cache.end();)
            it = it->second.name == deletion.hidden ? cache.erase(it) : std::next(it);
    }
    pendingDeletions.clear();
    pendingCreations.clear();
}

CutFile* Cast(sqlite3_file* file) {
    return reinterpret_cast<CutFile*>(file);
}

sqlite3_int64 EndOfPending(const CutFile* file) {
    sqlite3_int64 end = 0;
    for (const PendingWrite& write : file->cached->writes)
        end = std::max<sqlite3_int64>(end, write.offset +
                                               static_cast<sqlite3_int64>(write.bytes.size()));
    return end;
}

int Close(sqlite3_file* file) {
    CutFile* cut = Cast(file);
    // No barrier: what the cache holds of the file stays there, to be lost at a cut.
    const int rc = cut->real->pMethods ? cut->real->pMethods->xClose(cut->real) : SQLITE_OK;
    if (cut->cached->name.empty())
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (&it->second == cut->cached) {
                cache.erase(it); // a file without a name is gone with its handle
                break;
            }
    sqlite3_free(cut->real);
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    StillOn();
    CutFile* cut = Cast(file);
    int rc = cut->real->pMethods->xRead(cut->real, buffer, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    auto* bytes = static_cast<char*>(buffer);
    for (const PendingWrite& write : cut->cached->writes) {
        const sqlite3_int64 from = std::max(offset, write.offset);
        const sqlite3_int64 to = std::min<sqlite3_int64>(
            offset + amount, write.offset + static_cast<sqlite3_int64>(write.bytes.size()));
        if (from < to)
            std::memcpy(bytes + (from - offset), write.bytes.data() + (from - write.offset),
                        static_cast<std::size_t>(to - from));
    }
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 realSize = 0;
        cut->real->pMethods->xFileSize(cut->real, &realSize);
        const sqlite3_int64 size = std::max(realSize, EndOfPending(cut));
        rc = offset + amount <= size ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
    }
    return rc;
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    Count();
    Cast(file)->cached->writes.push_back(
        {offset, std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(amount))});
    return SQLITE_OK;
}

// The file is cut at once for every reader; what it held beyond the cut is kept, to come back
// at a power cut before the next sync. Writes beyond the cut are dropped from the cache.
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    CutFile* cut = Cast(file);
    CachedFile& cached = *cut->cached;
    std::vector<PendingWrite> kept;
    for (PendingWrite& write : cached.writes) {
        if (write.offset >= size)
            continue;
        if (write.offset + static_cast<sqlite3_int64>(write.bytes.size()) > size)
            write.bytes.resize(static_cast<std::size_t>(size - write.offset));
        kept.push_back(std::move(write));
    }
    cached.writes = std::move(kept);
    sqlite3_int64 realSize = 0;
    cut->real->pMethods->xFileSize(cut->real, &realSize);
    if (size < realSize && (!cached.truncated || size < cached.truncatedAt)) {
        const sqlite3_int64 end = cached.truncated ? cached.truncatedAt : realSize;
        std::string removed(static_cast<std::size_t>(end - size), '\0');
        if (cut->real->pMethods->xRead(cut->real, removed.data(), static_cast<int>(removed.size()),
                                       size) != SQLITE_OK)
            return SQLITE_IOERR_TRUNCATE;
        cached.cutOff = removed + (cached.truncated ? cached.cutOff : std::string());
        cached.truncatedAt = size;
        cached.truncated = true;
    }
    return cut->real->pMethods->xTruncate(cut->real, size);
}

int Sync(sqlite3_file* file, int flags) {
    Count();
    CutFile* cut = Cast(file);
    if (const int rc = WriteThrough(cut); rc != SQLITE_OK)
        return rc;
    const int rc = cut->real->pMethods->xSync(cut->real, flags);
    cut->cached->truncated = false;
    cut->cached->cutOff.clear();
    if (cut->mainJournal && !cut->synced)
        FolderSynced(); // the system syncs a new journal's folder with its first sync
    cut->synced = true;
    return rc;
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    CutFile* cut = Cast(file);
    const int rc = cut->real->pMethods->xFileSize(cut->real, size);
    *size = std::max(*size, EndOfPending(cut));
    return rc;
}

int Lock(sqlite3_file* file, int level) {
    // A process retrying for a lock learns here that another one lost its power.
    StillOn();
    return Cast(file)->real->pMethods->xLock(Cast(file)->real, level);
}
int Unlock(sqlite3_file* file, int level) {
    return Cast(file)->real->pMethods->xUnlock(Cast(file)->real, level);
}
int CheckReservedLock(sqlite3_file* file, int* reserved) {
    return Cast(file)->real->pMethods->xCheckReservedLock(Cast(file)->real, reserved);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
    return Cast(file)->real->pMethods->xFileControl(Cast(file)->real, op, argument);
}
int SectorSize(sqlite3_file* file) {
    return Cast(file)->real->pMethods->xSectorSize(Cast(file)->real);
}
int DeviceCharacteristics(sqlite3_file* file) {
    // Nothing is written atomically or in order across a cut.
    return Cast(file)->real->pMethods->xDeviceCharacteristics(Cast(file)->real) &
           ~(SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_SAFE_APPEND | SQLITE_IOCAP_SEQUENTIAL);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    StillOn();
    CutFile* cut = Cast(file);
    cut->base.pMethods = nullptr;
    cut->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs->szOsFile));
    if (!cut->real)
        return SQLITE_NOMEM;
    std::memset(cut->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
    const bool made = name && (flags & SQLITE_OPEN_CREATE) && access(name, F_OK) != 0;
    const int rc = realVfs->xOpen(realVfs, name, cut->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (cut->real->pMethods)
            cut->real->pMethods->xClose(cut->real);
        sqlite3_free(cut->real);
        return rc;
    }
    cut->mainJournal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    cut->synced = false;
    std::string key = name ? InodeKey(name) : std::string();
    if (key.empty())
        key = "nameless " + std::to_string(++namelessFiles);
    CachedFile& cached = cache[key];
    if (name && cached.name.empty())
        cached.name = name;
    cut->cached = &cached;
    cut->base.pMethods = &cutMethods;
    if (made)
        pendingCreations.push_back(name);
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
    Count();
    if (syncFolder) {
        cache.erase(InodeKey(name));
        const int rc = realVfs->xDelete(realVfs, name, 1);
        FolderSynced();
        return rc;
    }
    const std::string hidden = std::string(name) + ".cut-" + std::to_string(++hiddenCount);
    const std::string key = InodeKey(name);
    if (std::rename(name, hidden.c_str()) != 0)
        return realVfs->xDelete(realVfs, name, 0);
    if (auto cached = cache.find(key); cached != cache.end())
        cached->second.name = hidden; // what the cache holds of it goes where it lies
    pendingDeletions.push_back({name, hidden});
    return SQLITE_OK;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return realVfs->xAccess(realVfs, name, flags, result);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return realVfs->xRandomness(realVfs, size, out);
}
int Sleep(sqlite3_vfs*, int micros) {
    return realVfs->xSleep(realVfs, micros);
}
int CurrentTime(sqlite3_vfs*, double* now) {
    return realVfs->xCurrentTime(realVfs, now);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs->xGetLastError(realVfs, size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return realVfs->xCurrentTimeInt64(realVfs, now);
}

} // namespace

std::uint64_t PowerCutVfsOperations() {
    return operations;
}

void InstallPowerCutVfs(std::uint64_t cutAt, std::uint32_t seed,
                        volatile std::sig_atomic_t* sharedPowerOff) {
    sqlite3_initialize();
    // Must come before the registration below, which changes the default. For the same reason this
    // function is called once per process: a second call would find cutVfs and make it forward to
    // itself.
    realVfs = sqlite3_vfs_find(nullptr);
    cutAfter = cutAt;
    powerOff = sharedPowerOff;
    operations = 0;
    chance.seed(seed);

    cutMethods = sqlite3_io_methods{};
    cutMethods.iVersion = 1; // no shared memory: the files use a rollback journal
    cutMethods.xClose = Close;
    cutMethods.xRead = Read;
    cutMethods.xWrite = Write;
    cutMethods.xTruncate = Truncate;
    cutMethods.xSync = Sync;
    cutMethods.xFileSize = FileSize;
    cutMethods.xLock = Lock;
    cutMethods.xUnlock = Unlock;
    cutMethods.xCheckReservedLock = CheckReservedLock;
    cutMethods.xFileControl = FileControl;
    cutMethods.xSectorSize = SectorSize;
    cutMethods.xDeviceCharacteristics = DeviceCharacteristics;

    cutVfs = sqlite3_vfs{};
    cutVfs.iVersion = 2;
    // SQLite allocates this much per file; the default VFS's larger or smaller file lives in its
    // own block.
    cutVfs.szOsFile = sizeof(CutFile);
    cutVfs.mxPathname = realVfs->mxPathname;
    cutVfs.zName = "power-cut";
    cutVfs.xOpen = Open;
    cutVfs.xDelete = Delete;
    cutVfs.xAccess = Access;
    cutVfs.xFullPathname = FullPathname;
    cutVfs.xRandomness = Randomness;
    cutVfs.xSleep = Sleep;
    cutVfs.xCurrentTime = CurrentTime;
    cutVfs.xGetLastError = GetLastError;
    cutVfs.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&cutVfs, 1);
}

void MadeOutsideSqlite(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0)
        pendingCreations.push_back(path);
}
