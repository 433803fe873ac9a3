// The About dialog: the program's icon, name and version, the copyright line and two links
// (the web address and the mail address) that open with the desktop's opener on a tap.
#pragma once

#include "platform/win/windows.h"

// Runs dialog 103 over parent; database, when given, is the open database as people are told
// it, shown under the links.
// Answers how the dialog ended (1 for OK); the program's callers have no use for it.
INT_PTR ShowAboutDialog(HWND parent, LPCWSTR database = nullptr);

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The window procedure of the two links: draws the text in blue (the mail link without its
// "mailto:") and hands the whole text to the shell's "open" on a tap.
LRESULT LinkStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Control numbers of dialog 103.
constexpr int IDC_ABOUT_WEB_LINK = 1067;
constexpr int IDC_ABOUT_MAIL_LINK = 1069;
// Added after the handheld's: the open database.
constexpr int IDC_ABOUT_DATABASE = 1116;
