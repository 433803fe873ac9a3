#include "app/database_path.h"

#include "platform/win/windows.h"

#include <cwchar>

void BuildDatabasePath(WCHAR (&path)[MAX_PATH]) {
    path[0] = 0;
    SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE);
    const std::size_t length = std::wcslen(path);
    std::wcsncat(path, L"\\vadex.cdb", MAX_PATH - length - 1);
}
