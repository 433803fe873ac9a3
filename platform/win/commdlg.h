// The common file dialogs: the user picks a file to write or to read. Over Qt's file dialog.
#pragma once

#include "platform/win/winuser.h"

#include <functional>
#include <string>

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCWSTR lpstrFilter;     // pairs of zero-ended texts (name, patterns), ended by a second zero
    LPWSTR lpstrFile;        // in: the proposed file name, or empty; out: the chosen path
    DWORD nMaxFile;          // characters of lpstrFile
    LPCWSTR lpstrInitialDir; // the folder shown first, or null
    LPCWSTR lpstrTitle;      // the dialog's caption, or null
    DWORD Flags;
    LPCWSTR lpstrDefExt; // added to a typed name without an extension (without its dot)
};

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// Ask for a file to write, or to read; false when the user cancels (or the path does not fit
// lpstrFile). The chosen path is a native path as the system reads it.
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);
