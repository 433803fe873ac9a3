/*
 * Answers the file and folder calls of the Windows interface with POSIX ones. Wide paths go
 * through NativePath before they reach the system, and results go back as wide text. The documents
 * folder comes from the user's desktop settings or falls back to one under home, and is made on
 * request. A search handle carries no state but must be given back to FindClose.
 */
#include "platform/win/windows.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace win {

std::string NativePath(LPCWSTR path) {
    return ole::NativePathFromWide(path ? path : L"");
}

} // namespace win

namespace {

struct FindHandle {
    int unused;
};

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Documents"
// where only "$HOME/..." and absolute paths are valid.
std::string DocumentsFromUserDirs() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        configHome && *configHome == '/' ? configHome : HomeFolder() + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // The size check makes sure that the closing quote is not the opening one: the key has 19
        // characters, so a line needs at least 20, and the length passed to substr cannot wrap
        // below zero.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Replaces the five characters of $HOME: with the home "/home/me", "$HOME/Papers" becomes
        // "/home/me/Papers".
        if (value.rfind("$HOME", 0) == 0)
            value = HomeFolder() + value.substr(5);
        if (value.empty() || value[0] != '/' || value == HomeFolder() ||
            value == HomeFolder() + "/")
            continue; // pointing documents at home itself means "not set"
        return value;
    }
    return HomeFolder() + "/Documents";
}

bool MakeFolders(const std::string& path) {
    // Makes the parents first: "/a/b" is tried as "/a" and then "/a/b". Starting at 1 skips the
    // root, whose prefix would be empty.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is accepted above even when a plain file has the name, so the last check asks for a
    // real folder.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// Looks up exactly the path given, without expanding wildcards, so there is at most one result.
HANDLE FindFirstFileW(LPCWSTR path, WIN32_FIND_DATAW* data) {
    struct stat info;
    const std::string native = win::NativePath(path);
    if (native.empty() || ::stat(native.c_str(), &info) != 0)
        return INVALID_HANDLE_VALUE;
    if (data) {
        *data = WIN32_FIND_DATAW{};
        data->dwFileAttributes = S_ISDIR(info.st_mode) ? 0x10 : 0x80;
        const auto size = static_cast<std::uint64_t>(info.st_size);
        // Splits the 64-bit size in two: 5368709120 bytes give 1 in the high half and 1073741824
        // in the low one.
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
        // Without a slash rfind answers npos, and adding 1 wraps to 0, which keeps the whole name.
        const std::wstring wide = ole::WidePathFromNative(native.substr(native.rfind('/') + 1));
        // The structure was zeroed, so a name cut at MAX_PATH - 1 characters still ends in a
        // terminator.
        std::wcsncpy(data->cFileName, wide.c_str(), MAX_PATH - 1);
    }
    return new FindHandle{};
}

BOOL FindClose(HANDLE search) {
    if (!search || search == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FindHandle*>(search);
    return TRUE;
}

BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create) {
    if (!path || folder != CSIDL_PERSONAL)
        return FALSE;
    std::string documents = DocumentsFromUserDirs();
    // Drops slashes at the end but never the root's own.
    while (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    if (create && !MakeFolders(documents))
        return FALSE;
    const std::wstring wide = ole::WidePathFromNative(documents);
    // The caller's buffer must hold MAX_PATH characters; one of them is for the terminator.
    if (wide.size() >= MAX_PATH)
        return FALSE;
    std::wcscpy(path, wide.c_str());
    return TRUE;
}
