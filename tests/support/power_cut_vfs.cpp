/*
 * Sits between SQLite and the default VFS and decides what a simulated power cut destroys. Writes
 * queue up per open file, reads and size queries lay that queue over the real file so that SQLite
 * sees its own writes, and a sync plays the queue into the real file. Deletions without a folder
 * sync become renames that can still be undone. Writes, syncs and deletions are counted, and when
 * the count or the shared flag says so, the lists of open files, new files and deletions are
 * settled by chance and the process exits.
 */
#include "tests/support/power_cut_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct PendingWrite {
    sqlite3_int64 offset;
    std::string bytes;
};

// A file whose writes wait in memory for its next sync.
struct CutFile {
    sqlite3_file base; // first: SQLite sees a CutFile as its sqlite3_file
    // A block of the default VFS's own file size, allocated in Open and freed in Close.
    sqlite3_file* real;
    bool mainJournal;
    bool synced;
    // A pointer, because SQLite provides the CutFile as raw memory and runs no constructor or
    // destructor on it.
    std::vector<PendingWrite>* pending;
};

// A deletion whose folder has not been synced since: the file lies under a hidden name.
struct PendingDeletion {
    std::string name;
    std::string hidden;
};

sqlite3_vfs* realVfs = nullptr;
// This and the method table have static storage because SQLite keeps pointers to them after
// registration.
sqlite3_vfs cutVfs;
sqlite3_io_methods cutMethods;
std::uint64_t operations = 0;
std::uint64_t cutAfter = 0;
volatile std::sig_atomic_t* powerOff = nullptr;
std::mt19937 chance;
std::vector<CutFile*> openFiles;
std::vector<PendingDeletion> pendingDeletions;
std::vector<std::string> pendingCreations; // files made since their folder was last synced
int hiddenCount = 0;

// Plays the writes in the order they were made, so that where two overlap the later one wins.
// After a failure the whole queue stays; repeating a write puts the same bytes at the same offset.
int WriteThrough(CutFile* file) {
    for (const PendingWrite& write : *file->pending) {
        const int rc = file->real->pMethods->xWrite(
            file->real, write.bytes.data(), static_cast<int>(write.bytes.size()), write.offset);
        if (rc != SQLITE_OK)
            return rc;
    }
    file->pending->clear();
    return SQLITE_OK;
}

// The power goes: what was not synced reaches the disk or not, in any order.
[[noreturn]] void Cut() {
    if (powerOff)
        *powerOff = 1;
    for (CutFile* file : openFiles) {
        std::vector<PendingWrite>& pending = *file->pending;
        // Shuffled, an older write to a page can land on top of a newer one.
        std::shuffle(pending.begin(), pending.end(), chance);
        for (const PendingWrite& write : pending)
            if (chance() % 2)
                file->real->pMethods->xWrite(file->real, write.bytes.data(),
                                             static_cast<int>(write.bytes.size()), write.offset);
    }
    // Done before the deletions are settled: a name freed here can be taken back by an older
    // deleted file.
    for (const std::string& name : pendingCreations)
        if (chance() % 2)
            std::remove(name.c_str()); // its folder entry never reached the disk
    for (const PendingDeletion& deletion : pendingDeletions) {
        // The old file returns only to a free name, since the rename would otherwise replace a
        // newer file.
        if (chance() % 2 && access(deletion.name.c_str(), F_OK) != 0)
            std::rename(deletion.hidden.c_str(), deletion.name.c_str()); // the entry comes back
        else
            std::remove(deletion.hidden.c_str());
    }
    // Skips destructors and exit handlers, so no connection gets to close and tidy up its journal.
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
    // From here on these deletions are final and the new files stay. One call settles both lists
    // whole, whichever folder the names lie in.
    for (const PendingDeletion& deletion : pendingDeletions)
        std::remove(deletion.hidden.c_str());
    pendingDeletions.clear();
    pendingCreations.clear();
}

CutFile* Cast(sqlite3_file* file) {
    return reinterpret_cast<CutFile*>(file);
}

// The end of the furthest queued write, 0 without any: 4096 bytes at offset 8192 give 12288.
// Callers take the larger of this and the real size.
sqlite3_int64 EndOfPending(const CutFile* file) {
    sqlite3_int64 end = 0;
    for (const PendingWrite& write : *file->pending)
        end = std::max<sqlite3_int64>(end, write.offset +
                                               static_cast<sqlite3_int64>(write.bytes.size()));
    return end;
}

int Close(sqlite3_file* file) {
    CutFile* cut = Cast(file);
    WriteThrough(cut); // handed to the system's cache: a cut after this no longer loses it
    // Cut walks this list, so the file must leave it before its queue is freed.
    openFiles.erase(std::remove(openFiles.begin(), openFiles.end(), cut), openFiles.end());
    const int rc = cut->real->pMethods ? cut->real->pMethods->xClose(cut->real) : SQLITE_OK;
    delete cut->pending;
    sqlite3_free(cut->real);
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    StillOn();
    CutFile* cut = Cast(file);
    int rc = cut->real->pMethods->xRead(cut->real, buffer, amount, offset);
    // A short read is no failure yet: the missing bytes may be in the queue.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    auto* bytes = static_cast<char*>(buffer);
    // Oldest first, so the newest bytes end on top. Reading 100 bytes at 4096 over a queued 50 at
    // 4120 gives from 4120 and to 4170: 50 bytes are copied to position 24 of the buffer.
    for (const PendingWrite& write : *cut->pending) {
        const sqlite3_int64 from = std::max(offset, write.offset);
        const sqlite3_int64 to = std::min<sqlite3_int64>(
            offset + amount, write.offset + static_cast<sqlite3_int64>(write.bytes.size()));
        if (from < to)
            std::memcpy(bytes + (from - offset), write.bytes.data() + (from - write.offset),
                        static_cast<std::size_t>(to - from));
    }
    // The real file was too short, but with the queue the range may be complete: 4096 real bytes
    // and 4096 queued behind them make a read of 4096 at 4096 succeed.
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
    // Copied, because SQLite may reuse its buffer after the call. The real file is untouched, so a
    // disk error shows only when the queue is written through.
    Cast(file)->pending->push_back(
        {offset, std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(amount))});
    return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    CutFile* cut = Cast(file);
    // Queued writes go first; played later, one beyond the new end would make the file grow again.
    WriteThrough(cut);
    return cut->real->pMethods->xTruncate(cut->real, size);
}

int Sync(sqlite3_file* file, int flags) {
    // Comes before the write-through, so a cut at a sync still puts the file's queued writes at
    // risk.
    Count();
    CutFile* cut = Cast(file);
    if (const int rc = WriteThrough(cut); rc != SQLITE_OK)
        return rc;
    const int rc = cut->real->pMethods->xSync(cut->real, flags);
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
    // SQLite calls xClose only on a file whose methods are set, so a failed Open must leave this
    // null.
    cut->base.pMethods = nullptr;
    cut->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs->szOsFile));
    if (!cut->real)
        return SQLITE_NOMEM;
    std::memset(cut->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
    // Asked before the real open, which would create the file. The name is null for SQLite's
    // unnamed temporary files.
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
    cut->pending = new std::vector<PendingWrite>;
    cut->base.pMethods = &cutMethods;
    openFiles.push_back(cut);
    if (made)
        pendingCreations.push_back(name);
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
    Count();
    if (syncFolder) {
        const int rc = realVfs->xDelete(realVfs, name, 1);
        FolderSynced();
        return rc;
    }
    // The number keeps deletions of the same name apart: a journal deleted twice leaves one file
    // ending in ".cut-1" and one in ".cut-2".
    const std::string hidden = std::string(name) + ".cut-" + std::to_string(++hiddenCount);
    // When there is nothing to rename, the default VFS tries the deletion and supplies the result
    // code SQLite expects.
    if (std::rename(name, hidden.c_str()) != 0)
        return realVfs->xDelete(realVfs, name, 0);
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
