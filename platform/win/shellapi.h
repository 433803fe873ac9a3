// The shell's "open" verb and the program's own file name.
#pragma once

#include "platform/win/winuser.h"

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFOW*;

// Verb "open" (or none) hands the file to the desktop's opener: a web address or "mailto:"
// text as it is, anything else as a file path ('\' read as the folder separator). Answers
// whether the opener took it; other verbs answer FALSE.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);

// The full path of the running program, written with '\' separators as the system expects
// ("\home\me\lexora\lexora"); module must be null. Answers the characters written.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
