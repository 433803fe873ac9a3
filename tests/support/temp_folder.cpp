#include "tests/support/temp_folder.h"

#include "platform/ole/ole.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

void RemoveFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

// The folders of this process still in use. A death test's child runs the test again in a
// process of its own and ends with exit() inside it, so its folders' destructors never run:
// they are removed when that process ends. Only the process that made a folder removes it (a
// forked child shares its parent's folders).
class LiveFolders {
public:
    ~LiveFolders() { RemoveOwn(); }
    void RemoveOwn() {
        for (const auto& [path, owner] : folders_)
            if (owner == ::getpid())
                RemoveFolder(path);
    }
    void Add(const std::string& path) { folders_[path] = ::getpid(); }
    void Remove(const std::string& path) { folders_.erase(path); }

private:
    std::map<std::string, pid_t> folders_;
};

LiveFolders& Live() {
    static LiveFolders folders;
    return folders;
}

// The test program's own scratch folder when it has one, so that what a child process of the
// program (a death test, a killed writer) leaves goes with the program's folder; a child that
// became another user, who may not write there, uses the system's temporary folder.
std::filesystem::path ScratchRoot() {
    const char* scratch = std::getenv(kScratchVariable);
    if (scratch && *scratch && ::access(scratch, W_OK | X_OK) == 0)
        return scratch;
    return std::filesystem::temp_directory_path();
}

} // namespace

TempFolder::TempFolder() {
    std::string pattern = (ScratchRoot() / "lexora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    Live().Add(path_);
}

TempFolder::~TempFolder() {
    Live().Remove(path_);
    RemoveFolder(path_);
}

std::wstring TempFolder::WideFile(const std::string& name) const {
    return ole::FromUtf8(File(name));
}

void ExitRemovingTempFolders(int code) {
    Live().RemoveOwn();
    ::_exit(code);
}
