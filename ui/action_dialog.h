// The Action dialog: one action of a case, with its date, what was done, whether it counts as
// a billable day, the billable hours and a note.
#pragma once

#include "platform/win/windows.h"

class WorkDayRecord;

// Runs the dialog (template 109) over parent on the action. It ends only through an OK whose
// hours field reads as a number; the other fields are written on every OK.
void ShowActionDialog(HWND parent, WorkDayRecord* action);

INT_PTR ActionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
