// The window system, shell and file services of the device platform, as the system uses them.
#pragma once

#include "platform/ole/ole.h"

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HANDLE = void*;

// ---- Message boxes ---------------------------------------------------------------------------
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- Cursors ---------------------------------------------------------------------------------
#define IDC_ARROW reinterpret_cast<LPCWSTR>(32512)
#define IDC_WAIT reinterpret_cast<LPCWSTR>(32514)
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);

// ---- Files and folders -----------------------------------------------------------------------
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    WCHAR cFileName[MAX_PATH];
};
#define INVALID_HANDLE_VALUE reinterpret_cast<HANDLE>(-1)
// Paths use '\' as the folder separator, as the system writes them; '/' works too.
HANDLE FindFirstFileW(LPCWSTR path, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);

constexpr int CSIDL_PERSONAL = 5;
// The documents folder by the XDG user-dirs rules, created when missing.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

namespace win {
// A path as the system writes it ('\' separators), as a native UTF-8 file path.
std::string NativePath(LPCWSTR path);
} // namespace win
