// Tools > "Backups...": how many automatic backups the program keeps.
#pragma once

#include "platform/win/windows.h"

constexpr int kDefaultKeptBackups = 10;
constexpr int kMostKeptBackups = 999;

// The number of automatic backups kept, as the user set it: 10 until set, and a stored value
// outside 1 to 999 (a file edited by hand) also reads as 10.
int KeptBackups();

// Runs the dialog over parent. OK with a number from 1 to 999 keeps it; another text is told
// and the dialog stays open.
void ShowBackupsDialog(HWND parent);

INT_PTR BackupsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int IDC_BACKUPS_KEPT = 1101;
