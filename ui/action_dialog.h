// The Action dialog: one action of a case, with its date, what was done, whether it counts as
// a billable day, the billable hours and a note.
#pragma once

#include "platform/win/windows.h"

// The dialog's controls.
constexpr int IDC_ACTION_HOURS = 1027;
constexpr int IDC_ACTION_NOTE = 1028;
constexpr int IDC_ACTION_DATE = 1031;
constexpr int IDC_ACTION_TEXT = 1032;
constexpr int IDC_ACTION_BILLABLE = 1033;

class WorkDayRecord;

// Runs the dialog (template 109) over parent on the action. It ends only through an OK whose
// hours field reads as a number; the other fields are written on every OK.
void ShowActionDialog(HWND parent, WorkDayRecord* action);

INT_PTR ActionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
