// The case list: the program's main window, listing every case with its date, client,
// description, state and payment, with the commands that add, edit and delete cases.
#pragma once

#include "platform/win/windows.h"

// The window's dialog procedure, run by start-up on template 104.
INT_PTR CaseListDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the list with every case, earliest case date first, selecting the remembered row.
void FillCaseList(HWND list);
// Edit and Delete are enabled while a row is selected; Add always is.
void UpdateCaseButtons(HWND window);
