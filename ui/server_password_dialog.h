// The "Server password" prompt: the password of the server the program connects to, asked for
// when the server wants one. The password is kept nowhere: not in a file, a log or a setting.
#pragma once

#include "platform/win/windows.h"

#include <string>

// Asks for the password of a server the program connects to. server names it in words
// ("database lexora on server db.firm (port 5432)"); again: the password given before was
// refused, which the dialog says. On OK answers true with password set to what was typed
// (possibly empty); Cancel or closing answers false and leaves password empty.
// The password is shown as dots and never leaves memory: the edit control's text is wiped
// (set to an empty text) before the dialog ends, whatever the answer.
// With remember given, the dialog offers "Remember the password" (unchecked), and on OK sets
// *remember to the user's choice: the caller keeps the password in the desktop's secret store.
bool AskServerPassword(HWND parent, const std::wstring& server, bool again, std::wstring& password,
                       bool* remember = nullptr);

INT_PTR ServerPasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Control numbers of the dialog (template IDD_SERVER_PASSWORD).
constexpr int IDC_PASSWORD_PROMPT = 1117;
constexpr int IDC_PASSWORD_AGAIN = 1118;
constexpr int IDC_PASSWORD_EDIT = 1119;
constexpr int IDC_PASSWORD_REMEMBER = 1123;
