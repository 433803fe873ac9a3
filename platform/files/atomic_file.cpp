#include "platform/files/atomic_file.h"

#include "platform/files/protected_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const unsigned char* data, std::int64_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The temporary name of a replacement written by this process: the target's name, then the
// process id, so that a leftover can be told from a write still under way.
std::string PartialPrefix(const std::string& target, pid_t process) {
    return target + ".partial-" + std::to_string(process) + "-";
}

// Removes what a writer of target killed between naming its new file and renaming it over the
// target left behind: a temporary name whose process is gone.
void RemoveLeftovers(const std::string& target, const std::string& folder) {
    const std::string base = target.substr(target.rfind('/') + 1) + ".partial-";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, base.size(), base) != 0)
            continue;
        char* end = nullptr;
        const long process = std::strtol(name.c_str() + base.size(), &end, 10);
        if (process <= 0 || *end != '-' || process == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(listing), name.c_str(), 0);
    }
    ::closedir(listing);
}

} // namespace

PendingFile::PendingFile(const std::string& target, std::string& failure)
    : target_(target), folder_(FolderOf(target)) {
    RemoveLeftovers(target_, folder_);
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EACCES && errno != EROFS && errno != ENOENT && errno != ENOSPC) {
        named_ = PartialPrefix(target_, ::getpid()) + "XXXXXX";
        fd_ = ::mkostemp(named_.data(), O_CLOEXEC);
        if (fd_ < 0)
            named_.clear();
    }
    if (fd_ < 0) {
        failure = SystemError("cannot write in", folder_);
        return;
    }
    if (::fchmod(fd_, 0600) != 0) {
        failure = WriteFailure(errno);
        ::close(fd_);
        fd_ = -1;
    }
}

PendingFile::~PendingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!named_.empty())
        ::unlink(named_.c_str());
}

std::string PendingFile::WriteFailure(int error) const {
    return "cannot write " + target_ + ": " + std::strerror(error);
}

bool PendingFile::Place(std::string& failure) {
    if (fd_ < 0)
        return false;
    if (::fsync(fd_) != 0) {
        failure = WriteFailure(errno);
        return false;
    }
    bool placed = false; // the file has the target's name already
    if (named_.empty()) {
        // A new file is given the target's name at once, so that a kill leaves no other name.
        // One that replaces a file gets a unique temporary name, then the target's, in one
        // rename (a name cannot be linked over another).
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        placed =
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
        for (int attempt = 0; !placed && named_.empty() && attempt < 100; ++attempt) {
            const std::string temporary =
                PartialPrefix(target_, ::getpid()) + std::to_string(attempt);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) ==
                0)
                named_ = temporary;
            else if (errno != EEXIST || attempt == 99) {
                failure = SystemError("cannot name", temporary);
                return false;
            }
        }
    }
    ::close(fd_);
    fd_ = -1;
    if (!placed && ::rename(named_.c_str(), target_.c_str()) != 0) {
        failure = SystemError("cannot name", target_);
        return false;
    }
    named_.clear(); // the target's name now
    SyncFolder(folder_);
    return true;
}

bool WriteWholeFile(const std::string& target, const void* bytes, std::size_t length,
                    std::string& failure) {
    if (RefusedTarget(target, failure))
        return false;
    PendingFile file(target, failure);
    if (file.Descriptor() < 0)
        return false;
    if (!WriteAll(file.Descriptor(), static_cast<const unsigned char*>(bytes),
                  static_cast<std::int64_t>(length))) {
        failure = file.WriteFailure(errno);
        return false;
    }
    return file.Place(failure);
}

} // namespace win
