// The case list: the program's main window, listing every case with its date, client,
// description, state and payment, with the commands that add, edit and delete cases.
#pragma once

#include "app/case_list_model.h"
#include "app/case_list_resources.h"
#include "platform/win/windows.h"

// The window's dialog procedure, run by start-up on template 104.
INT_PTR CaseListDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the list with every case, earliest case date first, selecting the remembered row.
void FillCaseList(HWND list);
// Shows another program's or user's changes, when there are any, without the user asking: the
// chosen case stays selected on its line of the screen. Run every half second while the list is
// the window in front; not while a command or notification of the list is under way.
void ShowOthersChanges(HWND window);
// Edit and Delete are enabled while a row is selected; Add always is.
void UpdateCaseButtons(HWND window);
// How many slices of walks over every case the list window has read for its order and find;
// for tests.
int CaseKeyWalkSlices(HWND window);
