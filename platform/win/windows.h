// The window system, shell and file services of the device platform, as the system uses them.
// Our own stand-in over Qt Widgets; include this one header.
//
//   winuser.h    windows, messages, dialogs, controls, message boxes, cursors, painting
//   commctrl.h   list view, date picker, property sheets, InitCommonControlsEx
//   aygshell.h   SHInitDialog, SHCreateMenuBar, the input panel calls
//   shellapi.h   ShellExecuteEx, GetModuleFileNameW
//   templates.h  dialog, menu, menu bar and string templates as C++ data, and how to register
//                them (read its first comment before writing a dialog)
//   entry.h      the program's entry: the application object around WinMain
//   (platform/win_test/test_hook.h, linked by tests only: run code in a dialog, act as a user,
//   answer message boxes)
#pragma once

#include "platform/ole/ole.h"
#include "platform/win/aygshell.h"
#include "platform/win/commctrl.h"
#include "platform/win/shellapi.h"
#include "platform/win/templates.h"
#include "platform/win/winuser.h"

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
