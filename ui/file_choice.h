// The file pickers of the File menu's commands.
#pragma once

#include "platform/win/windows.h"

constexpr DWORD kChosenPathChars = 4 * MAX_PATH;

// Asks for a file to write (save, confirming an overwrite) or to read, showing folder first
// (null: the documents folder); file holds the proposed name (empty: none typed) and receives
// the chosen path. filter as the common file dialogs take it; extension is added to a typed
// name without one (save only).
bool AskForFile(HWND window, bool save, LPCWSTR title, LPCWSTR filter, LPCWSTR extension,
                WCHAR (&file)[kChosenPathChars], LPCWSTR folder = nullptr);

// "<stem>-YYYY-MM-DD.<extension>", today's date.
void DatedFileName(LPCWSTR stem, LPCWSTR extension, WCHAR (&file)[kChosenPathChars]);
