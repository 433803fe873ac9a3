/*
 * Gives SQLite a file system whose files are descriptors the process already holds, so a
 * connection needs no path. OpenDescriptor puts the descriptor's number in the database name;
 * SQLite passes that name to Open, which parses it back and attaches kFileMethods, and from then
 * on pages travel through Read and Write as positioned calls on the descriptor. A failing system
 * call leaves its errno in g_lastError for DescriptorError. Library loading, randomness and time
 * go to the default file system.
 */
#include "platform/adoce/descriptor_vfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace adoce {

namespace {

constexpr char kVfsName[] = "lexora-descriptor";

// The system's error number of the last operation on such a file that failed: one for the
// process, as the program has one thread and one such file open at a time.
int g_lastError = 0;

// SQLite allocates szOsFile bytes for this and hands it back as a sqlite3_file*, so base must stay
// the first member for the casts to hold.
struct DescriptorFile {
    sqlite3_file base;
    int fd;
    bool toRead; // opened by OpenDescriptorDatabaseToRead
};

// Bytes 18 and 19 of a database file: 1 for a rollback journal, 2 for a write-ahead log.
constexpr sqlite3_int64 kFormatVersionOffset = 18;

int Fd(sqlite3_file* file) {
    return reinterpret_cast<DescriptorFile*>(file)->fd;
}

// Must be called straight after the failing system call, before anything else can change errno.
int Failed(int code) {
    g_lastError = errno;
    return code;
}

// The descriptor belongs to the caller of OpenDescriptorDatabase.
int Close(sqlite3_file*) {
    return SQLITE_OK;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    auto* at = static_cast<char*>(buffer);
    int done = 0;
    // One pread may give fewer bytes than asked, so the loop goes on from done until the buffer is
    // full or the file ends.
    while (done < amount) {
        const ssize_t got =
            ::pread(Fd(file), at + done, static_cast<std::size_t>(amount - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failed(SQLITE_IOERR_READ);
        if (got == 0)
            break;
        done += static_cast<int>(got);
    }
    // Changes the buffer only, and only where this read covers bytes 18 and 19: 100 bytes read at
    // offset 0 get at[18] and at[19] set to 1, while 16 bytes read at offset 24 stay as they are.
    if (reinterpret_cast<DescriptorFile*>(file)->toRead) // says "rollback journal"
        for (sqlite3_int64 byte = kFormatVersionOffset; byte < kFormatVersionOffset + 2; ++byte)
            if (byte >= offset && byte < offset + done)
                at[byte - offset] = 1;
    if (done == amount)
        return SQLITE_OK;
    // Past the end of the file: the engine expects zeros, and to be told.
    std::memset(at + done, 0, static_cast<std::size_t>(amount - done));
    return SQLITE_IOERR_SHORT_READ;
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    const auto* at = static_cast<const char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t wrote =
            ::pwrite(Fd(file), at + done, static_cast<std::size_t>(amount - done), offset + done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write of zero bytes sets no errno, so one is supplied; otherwise Failed would
            // record a stale number.
            if (wrote == 0)
                errno = ENOSPC;
            return Failed(SQLITE_IOERR_WRITE);
        }
        done += static_cast<int>(wrote);
    }
    return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return ::ftruncate(Fd(file), size) == 0 ? SQLITE_OK : Failed(SQLITE_IOERR_TRUNCATE);
}

int Sync(sqlite3_file* file, int) {
    return ::fsync(Fd(file)) == 0 ? SQLITE_OK : Failed(SQLITE_IOERR_FSYNC);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    struct stat info;
    if (::fstat(Fd(file), &info) != 0)
        return Failed(SQLITE_IOERR_FSTAT);
    *size = info.st_size;
    return SQLITE_OK;
}

// Nobody else sees the file: every lock is granted, none is held by another.
int Lock(sqlite3_file*, int) {
    return SQLITE_OK;
}

int CheckReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}

int FileControl(sqlite3_file*, int, void*) {
    return SQLITE_NOTFOUND;
}

int SectorSize(sqlite3_file*) {
    return 0; // the engine's default
}

int DeviceCharacteristics(sqlite3_file*) {
    return 0;
}

sqlite3_io_methods FileMethods() {
    sqlite3_io_methods methods{};
    // Version 1 has no shared memory methods, and without them SQLite cannot open a write-ahead
    // log file in its normal locking mode; hence the header bytes Read replaces.
    methods.iVersion = 1;
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xSync = Sync;
    methods.xFileSize = FileSize;
    methods.xLock = Lock;
    methods.xUnlock = Lock;
    methods.xCheckReservedLock = CheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = SectorSize;
    methods.xDeviceCharacteristics = DeviceCharacteristics;
    return methods;
}
const sqlite3_io_methods kFileMethods = FileMethods();

sqlite3_vfs* Default(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// The main database only, named by its descriptor ("<fd>", or "<fd>r" to read only): no
// journal, no temporary file.
int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    char* end = nullptr;
    const long fd = name ? std::strtol(name, &end, 10) : -1;
    const bool toRead = end && *end == 'r';
    // After strtol, end is on the first character past the number: "7" leaves it on '\0', "7r" on
    // an 'r' that must come last. "7x", "r" and "-1" are refused, and so is a journal or temporary
    // file. The test for a null name comes before end is dereferenced.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name || end == name || *(end + (toRead ? 1 : 0)) ||
        fd < 0)
        return SQLITE_CANTOPEN;
    reinterpret_cast<DescriptorFile*>(file)->fd = static_cast<int>(fd);
    reinterpret_cast<DescriptorFile*>(file)->toRead = toRead;
    file->pMethods = &kFileMethods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char*, int) {
    return SQLITE_OK; // there is never a file beside the descriptor's
}

int Access(sqlite3_vfs*, const char*, int, int* result) {
    *result = 0;
    return SQLITE_OK;
}

// The name passes unchanged: made into an absolute path, it would no longer begin with the digits
// Open parses.
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

// The rest is the system's, from the default file system.
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return Default(vfs)->xDlOpen(Default(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
    Default(vfs)->xDlError(Default(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return Default(vfs)->xDlSym(Default(vfs), library, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* library) {
    Default(vfs)->xDlClose(Default(vfs), library);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return Default(vfs)->xRandomness(Default(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int micros) {
    return Default(vfs)->xSleep(Default(vfs), micros);
}
int CurrentTime(sqlite3_vfs* vfs, double* now) {
    return Default(vfs)->xCurrentTime(Default(vfs), now);
}
int GetLastError(sqlite3_vfs*, int, char*) {
    return g_lastError;
}

// Registers on the first call and keeps the answer, failure included. The vfs is static because
// SQLite holds on to the pointer.
bool Registered() {
    static sqlite3_vfs vfs{};
    static const bool registered = [] {
        vfs.iVersion = 1;
        vfs.szOsFile = sizeof(DescriptorFile);
        vfs.mxPathname = 64;
        vfs.zName = kVfsName;
        vfs.pAppData = sqlite3_vfs_find(nullptr);
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        // The 0 keeps this from becoming the default file system, so connections that do not name
        // it are unaffected.
        return vfs.pAppData && sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered;
}

bool Run(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

namespace {

sqlite3* OpenDescriptor(const std::string& name, int flags, int cacheKiB) {
    g_lastError = 0;
    if (!Registered())
        return nullptr;
    sqlite3* db = nullptr;
    // A negative cache_size counts KiB where a positive one counts pages: cacheKiB 2048 gives
    // "-2048", 2 MiB for whatever page size.
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, kVfsName) != SQLITE_OK ||
        !Run(db, "pragma journal_mode = off") || !Run(db, "pragma synchronous = off") ||
        !Run(db, "pragma cache_size = -" + std::to_string(cacheKiB))) {
        // A failed open usually still yields a handle that must be closed; a null one is accepted.
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace

sqlite3* OpenDescriptorDatabase(int fd, int cacheKiB) {
    return OpenDescriptor(std::to_string(fd), SQLITE_OPEN_READWRITE, cacheKiB);
}

// The "r" turns on the header change in Read, while SQLITE_OPEN_READONLY is what stops SQLite from
// writing.
sqlite3* OpenDescriptorDatabaseToRead(int fd, int cacheKiB) {
    return OpenDescriptor(std::to_string(fd) + "r", SQLITE_OPEN_READONLY, cacheKiB);
}

int DescriptorError() {
    return g_lastError;
}

} // namespace adoce
