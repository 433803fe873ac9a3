// The client editor: one case's names, description, dates, court and judge, with its payment
// text and action counts, and the doors to the Pays, Case management and Notes dialogs.
#pragma once

#include "platform/win/windows.h"

// The editor's controls.
enum EditorControl : int {
    IDC_EDITOR_LNAME = 1005,
    IDC_EDITOR_FNAME = 1006,
    IDC_EDITOR_MNAME = 1007,
    IDC_EDITOR_ACT = 1008,
    IDC_EDITOR_COMPANY = 1009,
    IDC_EDITOR_INVESTIGATOR = 1014,
    IDC_EDITOR_JUDGE = 1015,
    IDC_EDITOR_COURT_LABEL = 1016,
    IDC_EDITOR_JUDGE_LABEL = 1017,
    IDC_EDITOR_DATE_ARRESTED = 1018,
    IDC_EDITOR_DATE_DISCHARGED = 1019,
    IDC_EDITOR_STATUS = 1020,
    IDC_EDITOR_DATE_CASE = 1021,
    IDC_EDITOR_PAYMENT_LABEL = 1023,
    IDC_EDITOR_PAYS = 1024,
    IDC_EDITOR_COUNTS_LABEL = 1027,
    IDC_EDITOR_COUNTS = 1028,
    IDC_EDITOR_CASE_MANAGEMENT = 1029,
    IDC_EDITOR_NOTES = 1030,
    IDC_EDITOR_PAYMENT = 1031,
    IDC_EDITOR_LNAME_LABEL = 1071,
    IDC_EDITOR_FNAME_LABEL = 1072,
    IDC_EDITOR_MNAME_LABEL = 1073,
    IDC_EDITOR_CHANGED_ELSEWHERE = 1074, // the line saying another user changed the case
};

class ClientRecord;
class LawyerInfoRecord;

// Runs the editor (template 106) over parent on the case; the records stay the caller's. Every
// field is written to the case when the editor is left and before a sub-dialog opens.
void ShowClientEditor(HWND parent, ClientRecord* client, LawyerInfoRecord* lawyer);

INT_PTR ClientEditorDialogProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);
