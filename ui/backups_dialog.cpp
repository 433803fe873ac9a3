/*
 * Asks for a number of backups and keeps it as a setting that KeptBackups reads back.
 * ShowBackupsDialog runs the registered template with BackupsDialogProc, which fills the field on
 * opening and passes OK to OnOk. Nothing is held in memory between the two: the settings store is
 * the one place the number lives, and InRange guards it both on the way in and on the way out.
 */
#include "ui/backups_dialog.h"

#include "platform/files/settings.h"
#include "platform/win/templates.h"
#include "ui/dialog_helpers.h"

#include <string>

namespace {

// KeptBackups and OnOk share this key, so a number saved by one is found by the other.
constexpr WCHAR kKeptSetting[] = L"backups/kept";

// clang-format off
const DialogItem kBackupsItems[] = {
    // text,                                id,               class,      style,                                               x,  y,  cx, cy
    {L"Automatic backups kept",             -1,               WC_STATICW, SS_LEFT | WS_VISIBLE,                                2,  3, 100,  8},
    {L"",                                   IDC_BACKUPS_KEPT, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE |
                                                                          WS_TABSTOP,                                        104,  2,  30, 12},
    {L"Once a day, at start, Lexora copies the data into the folder \"backups\" beside the data "
     L"file, and removes the oldest copies beyond this number (1 to 999).",
                                            -1,               WC_STATICW, SS_LEFT | WS_VISIBLE,                                2, 18, 156, 40},
};
// clang-format on
const DialogTemplate kBackupsTemplate = {
    L"Backups",   DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 60, 8, L"Tahoma",
    kBackupsItems};
const ResourceRegistration kBackupsResource{RT_DIALOG, IDD_BACKUPS, kBackupsTemplate};

// Both ends count as valid: 1 and 999 pass, 0 and 1000 do not.
bool InRange(LONG count) {
    return count >= 1 && count <= kMostKeptBackups;
}

void OnOk(HWND dialog) {
    LONG count = 0;
    if (!ReadInteger(dialog, IDC_BACKUPS_KEPT, &count, L"%i"))
        return;
    // The text did read as a number here, but one such as 0 or 1000 is refused, with the focus put
    // back in the field for another try.
    if (!InRange(count)) {
        SetFocus(GetDlgItem(dialog, IDC_BACKUPS_KEPT));
        // The limit is spelled out here and in the template's long label, so a change of
        // kMostKeptBackups needs both texts changed too.
        MessageBoxW(dialog, L"Enter a number of backups from 1 to 999.", L"Backups", MB_ICONHAND);
        return;
    }
    win::WriteSettingInt(kKeptSetting, count);
    EndDialog(dialog, IDOK);
}

} // namespace

int KeptBackups() {
    // The default covers a setting that is missing; the range check below covers one that is
    // present but unusable, such as 5000, which comes back as 10.
    const int count = win::ReadSettingInt(kKeptSetting, kDefaultKeptBackups);
    return InRange(count) ? count : kDefaultKeptBackups;
}

void ShowBackupsDialog(HWND parent) {
    RunDialog(parent, IDD_BACKUPS, BackupsDialogProc);
}

INT_PTR BackupsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitOkDialog(dialog);
        // The field starts from the checked number, so an unusable stored value is shown as the
        // default and replaced once OK is pressed.
        SetNumberText(dialog, IDC_BACKUPS_KEPT, KeptBackups(), L"%i");
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            OnOk(dialog);
        else if (LOWORD(wParam) == IDC_BACKUPS_KEPT)
            FollowInputPanel(dialog, HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}
