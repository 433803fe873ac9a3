/*
 * Keeps one process-wide list of protected places and answers whether a path chosen for writing
 * lands on one of them. Protect adds entries; ProtectedFileAt resolves the asked path once and has
 * Covers compare it with the entries, and RefusedTarget turns a match into a message. Entries are
 * resolved anew at each question, so links that appear after registration still count.
 */
#include "platform/files/protected_files.h"

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace win {

namespace {

namespace fs = std::filesystem;

struct Protection {
    fs::path path; // as given, compared by its canonical form and by the file it names
    bool folder = false;
    std::string what;
};

std::vector<Protection>& Protections() {
    static std::vector<Protection> protections;
    return protections;
}

// The path with its folder's links and dots resolved, and the file's own link too when it is
// one: two names of one place compare equal, whether the file exists or not.
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path.lexically_normal() : resolved;
}

// stat follows links, so a symbolic or a hard link matches by device and inode. False when either
// file is missing, which leaves Covers the comparison of paths.
bool SameExistingFile(const fs::path& a, const fs::path& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool Exists(const fs::path& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool Covers(const Protection& protection, const fs::path& target, const fs::path& resolved) {
    if (!protection.folder)
        return SameExistingFile(target, protection.path) || resolved == Resolved(protection.path);
    // Only direct children count: with /a protected, an existing /a/b matches but /a/c/d does not.
    return Exists(target) && resolved.parent_path() == Resolved(protection.path);
}

// Duplicates are recognised by the path as written, so two spellings of one place make two
// entries; the name given first stays.
void Protect(const std::string& nativePath, bool folder, const std::string& what) {
    for (const Protection& protection : Protections())
        if (protection.folder == folder && protection.path == nativePath)
            return;
    Protections().push_back({nativePath, folder, what});
}

} // namespace

void ProtectFile(const std::string& nativePath, const std::string& what) {
    Protect(nativePath, false, what);
}

void ProtectFolderFiles(const std::string& nativeFolder, const std::string& what) {
    Protect(nativeFolder, true, what);
}

void ForgetProtectedFiles() {
    Protections().clear();
}

std::string ProtectedFileAt(const std::string& nativePath) {
    if (nativePath.empty())
        return {};
    const fs::path target(nativePath);
    const fs::path resolved = Resolved(target);
    // The first entry that covers the path names it, so the order of registration decides between
    // overlaps.
    for (const Protection& protection : Protections())
        if (Covers(protection, target, resolved))
            return protection.what;
    return {};
}

bool RefusedTarget(const std::string& nativePath, std::string& failure) {
    const std::string what = ProtectedFileAt(nativePath);
    // An empty name reads as unprotected, so a protection needs a non-empty one.
    if (what.empty())
        return false;
    failure = "the file is " + what + ", which nothing may write over";
    return true;
}

} // namespace win
