// The Notes dialog: the contact data and note of one case, opened from the client editor.
#pragma once

#include "platform/win/windows.h"

// The dialog's text field.
constexpr int IDC_NOTES_TEXT = 1028;

class ClientRecord;

// Runs the Notes dialog (template 107) over parent on the case's record; the note is written
// when the dialog is left with OK.
void ShowNotesDialog(HWND parent, ClientRecord* client);

INT_PTR NotesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
