// The Case management dialog: the log of actions done on one case, with their counts, and
// the commands that add, edit and delete actions.
#pragma once

#include "platform/win/windows.h"

// The dialog's controls, besides Add, Edit and Delete (ui/resources.h).
constexpr int IDC_ACTION_COUNT = 1028;
constexpr int IDC_BILLABLE_DAY_COUNT = 1029;
constexpr int IDC_ACTION_LIST = 1030;

class ClientRecord;

// Runs the dialog (template 108) over parent on the case; every change is in the database
// when it returns.
void ShowCaseManagementDialog(HWND parent, ClientRecord* client);

INT_PTR CaseManagementDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the action list, then the buttons, then the two counts.
void RefreshActions(HWND dialog);
// Refills the list with the case's actions by date, selecting the remembered row again.
void FillActionList(HWND list);
// Edit and Delete are enabled while a row is selected.
void UpdateActionButtons(HWND dialog);
