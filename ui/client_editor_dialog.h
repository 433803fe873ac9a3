// The client editor: one case's names, description, dates, court and judge, with its payment
// text and action counts, and the doors to the Pays, Case management and Notes dialogs.
#pragma once

#include "platform/win/windows.h"

class ClientRecord;
class LawyerInfoRecord;

// Runs the editor (template 106) over parent on the case; the records stay the caller's. Every
// field is written to the case when the editor is left and before a sub-dialog opens.
void ShowClientEditor(HWND parent, ClientRecord* client, LawyerInfoRecord* lawyer);

INT_PTR ClientEditorDialogProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);
