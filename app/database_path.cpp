#include "app/database_path.h"

#include "platform/win/windows.h"

#include <cwchar>

namespace {
constexpr WCHAR kFileName[] = L"\\vadex.cdb";
}

void BuildDatabasePath(WCHAR (&path)[MAX_PATH]) {
    path[0] = 0;
    SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE);
    // Without a documents folder the name alone would be a file at the root of the file
    // system, and a name cut to fit would be another file: the path stays empty, which no file
    // can be made at, and the start ends with its creation error instead.
    const std::size_t length = std::wcslen(path);
    if (length == 0 || length + std::wcslen(kFileName) >= MAX_PATH) {
        path[0] = 0;
        return;
    }
    std::wcscat(path, kFileName);
}
