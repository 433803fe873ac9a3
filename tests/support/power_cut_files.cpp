#include "tests/support/power_cut_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <random>
#include <vector>

namespace {

template <class Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using SyncFunction = int (*)(int);
using LinkatFunction = int (*)(int, const char*, int, const char*, int);
using RenameFunction = int (*)(const char*, const char*);
using UnlinkFunction = int (*)(const char*);

// The system's own functions, behind those of this file.
struct RealCalls {
    WriteFunction write = Real<WriteFunction>("write");
    PwriteFunction pwrite = Real<PwriteFunction>("pwrite");
    SyncFunction fsync = Real<SyncFunction>("fsync");
    SyncFunction fdatasync = Real<SyncFunction>("fdatasync");
    LinkatFunction linkat = Real<LinkatFunction>("linkat");
    RenameFunction rename = Real<RenameFunction>("rename");
    UnlinkFunction unlink = Real<UnlinkFunction>("unlink");
};

const RealCalls& Calls() {
    static const RealCalls calls;
    return calls;
}

constexpr off_t kSector = 512;

// A file written since its last sync: a descriptor of its own (the file may have no name, or
// lose it), its size at that sync and each sector written since as it was then.
struct UnsyncedFile {
    int fd;
    off_t syncedSize;
    std::map<off_t, std::string> sectorsBefore;
};

// A change of a name in the folder since its last sync, and how to undo it: a removed name is
// kept under a hidden one until the sync, as is a file a rename replaced.
struct NameChange {
    enum Kind { Linked, Renamed, Removed } kind;
    std::string from, to, hidden;
};

bool installed = false;
std::string watched; // the folder, with a closing '/'
std::uint64_t operations = 0;
std::uint64_t cutAfter = 0;
std::mt19937 chance;
std::map<std::string, UnsyncedFile> unsyncedFiles; // by device and inode
std::vector<NameChange> nameChanges;
int hiddenCount = 0;

bool Watched(const std::string& path) {
    return installed && path.rfind(watched, 0) == 0;
}

std::string PathOf(int fd) {
    char path[PATH_MAX];
    const ssize_t length =
        readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string Hidden(const std::string& path) {
    return path + ".power-cut-" + std::to_string(++hiddenCount);
}

[[noreturn]] void Cut() {
    for (auto& [key, file] : unsyncedFiles) {
        struct stat info;
        if (fstat(file.fd, &info) != 0)
            continue;
        for (const auto& [at, before] : file.sectorsBefore)
            if (chance() % 2 && at < info.st_size)
                Calls().pwrite(file.fd, before.data(),
                               std::min<std::size_t>(before.size(),
                                                     static_cast<std::size_t>(info.st_size - at)),
                               at);
        if (info.st_size > file.syncedSize && chance() % 2)
            ftruncate(file.fd, file.syncedSize);
    }
    const std::size_t kept = nameChanges.empty() ? 0 : chance() % (nameChanges.size() + 1);
    for (std::size_t i = nameChanges.size(); i-- > kept;) {
        const NameChange& change = nameChanges[i];
        if (change.kind == NameChange::Linked) {
            Calls().unlink(change.to.c_str());
        } else if (change.kind == NameChange::Renamed) {
            Calls().rename(change.to.c_str(), change.from.c_str());
            if (!change.hidden.empty())
                Calls().rename(change.hidden.c_str(), change.to.c_str());
        } else {
            Calls().rename(change.hidden.c_str(), change.from.c_str());
        }
    }
    for (std::size_t i = 0; i < kept; ++i)
        if (!nameChanges[i].hidden.empty())
            Calls().unlink(nameChanges[i].hidden.c_str());
    _exit(9);
}

void Count() {
    if (++operations == cutAfter)
        Cut();
}

// Before a write of size bytes at offset to fd: keeps what the sectors it covers held at the
// last sync, once.
void BeforeWrite(int fd, off_t offset, size_t size) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !Watched(PathOf(fd)))
        return;
    Count();
    const std::string key = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    auto found = unsyncedFiles.find(key);
    if (found == unsyncedFiles.end())
        found = unsyncedFiles
                    .emplace(key, UnsyncedFile{fcntl(fd, F_DUPFD_CLOEXEC, 0), info.st_size, {}})
                    .first;
    UnsyncedFile& file = found->second;
    for (off_t at = offset / kSector * kSector; at < offset + static_cast<off_t>(size);
         at += kSector) {
        if (file.sectorsBefore.count(at))
            continue;
        // Beyond the synced end a sector was nothing: zeros, if the file's new size is kept.
        std::string before(static_cast<std::size_t>(kSector), '\0');
        if (at < file.syncedSize) {
            const ssize_t got = pread(file.fd, before.data(), before.size(), at);
            before.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        }
        file.sectorsBefore.emplace(at, std::move(before));
    }
}

// A sync of fd: its file's writes are on the disk; for a folder, its changes of names.
void Synced(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0)
        return;
    const std::string path = PathOf(fd);
    if (S_ISDIR(info.st_mode)) {
        if (!Watched(path + "/"))
            return;
        Count();
        for (const NameChange& change : nameChanges)
            if (!change.hidden.empty())
                Calls().unlink(change.hidden.c_str());
        nameChanges.clear();
        return;
    }
    if (!Watched(path))
        return;
    Count();
    const std::string key = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    if (auto found = unsyncedFiles.find(key); found != unsyncedFiles.end()) {
        close(found->second.fd);
        unsyncedFiles.erase(found);
    }
}

int AfterSync(int fd, int rc) {
    if (installed && rc == 0) {
        const int saved = errno;
        Synced(fd);
        errno = saved;
    }
    return rc;
}

} // namespace

void InstallPowerCutForFiles(const std::string& folder, std::uint64_t cutAt, std::uint32_t seed) {
    char real[PATH_MAX];
    watched = (realpath(folder.c_str(), real) ? std::string(real) : folder) + "/";
    cutAfter = cutAt;
    operations = 0;
    chance.seed(seed);
    installed = true;
}

std::uint64_t PowerCutFileOperations() {
    return operations;
}

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
    if (installed) {
        const int saved = errno;
        BeforeWrite(fd, lseek(fd, 0, SEEK_CUR), size);
        errno = saved;
    }
    return Calls().write(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (installed) {
        const int saved = errno;
        BeforeWrite(fd, offset, size);
        errno = saved;
    }
    return Calls().pwrite(fd, buffer, size, offset);
}

int fsync(int fd) {
    return AfterSync(fd, Calls().fsync(fd));
}

int fdatasync(int fd) {
    return AfterSync(fd, Calls().fdatasync(fd));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    const int rc = Calls().linkat(fromFolder, from, toFolder, to, flags);
    if (installed && rc == 0 && to[0] == '/' && Watched(to)) {
        const int saved = errno;
        Count();
        nameChanges.push_back({NameChange::Linked, {}, to, {}});
        errno = saved;
    }
    return rc;
}

int rename(const char* from, const char* to) noexcept {
    if (!installed || to[0] != '/' || !Watched(to))
        return Calls().rename(from, to);
    const int saved = errno;
    Count();
    std::string hidden;
    if (access(to, F_OK) == 0) { // the file it replaces, kept until the folder is synced
        hidden = Hidden(to);
        if (Calls().linkat(AT_FDCWD, to, AT_FDCWD, hidden.c_str(), 0) != 0)
            hidden.clear();
    }
    errno = saved;
    const int rc = Calls().rename(from, to);
    if (rc == 0)
        nameChanges.push_back({NameChange::Renamed, from, to, hidden});
    else if (!hidden.empty())
        Calls().unlink(hidden.c_str());
    return rc;
}

int unlink(const char* path) noexcept {
    if (!installed || path[0] != '/' || !Watched(path))
        return Calls().unlink(path);
    Count();
    const std::string hidden = Hidden(path);
    const int rc = Calls().rename(path, hidden.c_str());
    if (rc == 0)
        nameChanges.push_back({NameChange::Removed, path, {}, hidden});
    return rc;
}

} // extern "C"
