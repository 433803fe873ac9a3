#include "ui/action_dialog.h"

#include "model/work_day_record.h"
#include "platform/win/templates.h"
#include "ui/dialog_helpers.h"

namespace {

// The text limits below are passed both when a field is filled and when it is read back, so the
// two directions agree. They count WCHARs of the buffer in SaveAction.
constexpr int kActionSize = 70;
constexpr int kNoteSize = 200;
constexpr int kDateSize = 20;

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;

// The date picker is wider than on the handheld, where dates had a two-digit year.
// clang-format off
const DialogItem kActionItems[] = {
    // text,                                    id,           class,               style,                              x,  y,  cx,  cy
    {L"Date",                                   -1,           WC_STATICW,          kLabel,                             3, 12,  21,   8},
    {L"",                                       IDC_ACTION_DATE,     DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN |
                                                                                   WS_VISIBLE | WS_TABSTOP,           26, 12,  56,  12},
    {L"Action",                                 -1,           WC_STATICW,          kLabel,                             3, 26,  37,   8},
    {L"Include the action as a billable day",   IDC_ACTION_BILLABLE, WC_BUTTONW,          BS_AUTOCHECKBOX | BS_MULTILINE |
                                                                                   WS_VISIBLE | WS_TABSTOP,            3, 39, 154,  16},
    {L"Enter the description of case action ",  -1,           WC_STATICW,          kLabel,                             3,  2, 154,   8},
    {L"",                                       IDC_ACTION_TEXT,   WC_COMBOBOXW,        CBS_DROPDOWN | WS_VSCROLL |
                                                                                   WS_VISIBLE | WS_TABSTOP,           41, 26, 116, 101},
    {L"Number of billable hours",               -1,           WC_STATICW,          kLabel,                             3, 56, 106,   9},
    {L"",                                       IDC_ACTION_HOURS,    WC_EDITW,            ES_LEFT | ES_AUTOHSCROLL | WS_BORDER |
                                                                                   WS_VISIBLE | WS_TABSTOP,          109, 56,  46,  12},
    {L"",                                       IDC_ACTION_NOTE,     WC_EDITW,            ES_MULTILINE | ES_AUTOVSCROLL |
                                                                                   ES_WANTRETURN | WS_VSCROLL |
                                                                                   WS_BORDER | WS_VISIBLE |
                                                                                   WS_TABSTOP,                         3, 80, 154,  41},
    {L"Note",                                   -1,           WC_STATICW,          kLabel,                             3, 69, 144,  12},
};
// clang-format on
const DialogTemplate kActionTemplate = {
    L"Action",   DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 180, 8, L"Tahoma",
    kActionItems};
// The id given here must be the one ShowActionDialog passes to RunDialog.
const ResourceRegistration kActionResource{RT_DIALOG, IDD_ACTION, kActionTemplate};

// The texts offered for an action, in this order; the second one's trailing blank is stored
// with it.
const LPCWSTR kPresetActions[] = {
    L"court",
    L"case investigation ",
    L"examination of the witness",
    L"document preparation",
};

// The action the running dialog edits.
WorkDayRecord* g_action = nullptr;

void InitActionDialog(HWND dialog) {
    InitOkDialog(dialog);
    SetDatePicker(dialog, IDC_ACTION_DATE, g_action->get_workday_date(), true);
    for (LPCWSTR preset : kPresetActions)
        SendDlgItemMessageW(dialog, IDC_ACTION_TEXT, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(preset));
    // The field shows the stored text, whether or not it is one of the presets.
    SetEditText(dialog, IDC_ACTION_TEXT, g_action->get_action(), kActionSize);
    SetCheckBox(dialog, IDC_ACTION_BILLABLE, g_action->get_count());
    SetNumberText(dialog, IDC_ACTION_HOURS, g_action->get_hours(), L"%i");
    SetEditText(dialog, IDC_ACTION_NOTE, g_action->get_note(), kNoteSize);
}

// Writes the date, the text, the note and the flag, then the hours; an hours field that does
// not read keeps the dialog open with the other four already stored.
void SaveAction(HWND dialog) {
    const UnsavedChangesReport report; // one message for every change the file refuses
    WCHAR text[kNoteSize];
    if (DatePickerShowsItsValue(dialog, IDC_ACTION_DATE))
        g_action->set_workday_date(
            GetDatePicker(dialog, IDC_ACTION_DATE, text, kDateSize, nullptr));
    if (EditTextCanBeSaved(dialog, IDC_ACTION_TEXT, kActionSize))
        g_action->set_action(GetEditText(dialog, IDC_ACTION_TEXT, text, kActionSize));
    if (EditTextCanBeSaved(dialog, IDC_ACTION_NOTE, kNoteSize))
        g_action->set_note(GetEditText(dialog, IDC_ACTION_NOTE, text, kNoteSize));
    g_action->set_count(GetCheckBox(dialog, IDC_ACTION_BILLABLE));
    LONG hours = 0;
    if (ReadInteger(dialog, IDC_ACTION_HOURS, &hours, L"%i")) {
        g_action->set_hours(hours);
        EndDialog(dialog, IDOK);
    }
}

} // namespace

void ShowActionDialog(HWND parent, WorkDayRecord* action) {
    // Set before RunDialog because WM_INITDIALOG already reads it. The record must stay alive
    // until RunDialog returns, and as there is one pointer, two of these dialogs cannot run at
    // once.
    g_action = action;
    RunDialog(parent, IDD_ACTION, ActionDialogProc);
}

INT_PTR ActionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitActionDialog(dialog);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            SaveAction(dialog);
            break;
        case IDC_ACTION_HOURS:
        case IDC_ACTION_NOTE:
        case IDC_ACTION_TEXT:
            FollowInputPanel(dialog, HIWORD(wParam));
            break;
        default:
            break;
        }
        return TRUE;
    default:
        return FALSE;
    }
}
