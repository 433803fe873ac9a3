#include "ui/pay_entry_dialog.h"

#include "ui/dialog_helpers.h"

namespace {

// clang-format off
const DialogItem kPayEntryItems[] = {
    // text,               id,                        class,               style,                                                   x,  y,  cx, cy
    {L"Date",              -1,                        WC_STATICW,          SS_LEFT | WS_VISIBLE,                                    4, 15, 21,  8},
    {L"",                  IDC_PAY_ENTRY_DATE,        DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN | WS_VISIBLE | WS_TABSTOP, 27, 14, 47, 12},
    {L"№",                 -1,                        WC_STATICW,          SS_LEFT | WS_VISIBLE,                                    4, 30, 10,  8},
    {L"",                  IDC_PAY_ENTRY_NUMBER,      WC_EDITW,            ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,   58, 29, 38, 12},
    {L"Amount of Pay",     -1,                        WC_STATICW,          SS_LEFT | WS_VISIBLE,                                    4, 45, 48,  8},
    {L"",                  IDC_PAY_ENTRY_AMOUNT,      WC_EDITW,            ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,   58, 44, 38, 12},
    {L"Money charged off", IDC_PAY_ENTRY_WRITTEN_OFF, WC_BUTTONW,          BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,               4, 58, 77, 10},
    {L"Enter pay data",    -1,                        WC_STATICW,          SS_LEFT | WS_VISIBLE,                                    4,  2, 49,  8},
};
// clang-format on
const DialogTemplate kPayEntryTemplate = {
    L"Pay",        DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 180, 8, L"Tahoma",
    kPayEntryItems};
const ResourceRegistration kPayEntryResource{RT_DIALOG, IDD_PAY_ENTRY, kPayEntryTemplate};

// The payment of the running dialog, set by ShowPayEntryDialog.
PayRecord* g_pay = nullptr;

// Reads g_pay at once, so the pointer must be set before the dialog is created.
void OnInitDialog(HWND dialog) {
    InitOkDialog(dialog);
    SetDatePicker(dialog, IDC_PAY_ENTRY_DATE, g_pay->get_pay_date(), true);
    SetNumberText(dialog, IDC_PAY_ENTRY_NUMBER, g_pay->get_n(), L"%i");
    SetMoneyText(dialog, IDC_PAY_ENTRY_AMOUNT, g_pay->get_amount(), L"%.2f");
    SetCheckBox(dialog, IDC_PAY_ENTRY_WRITTEN_OFF, g_pay->get_written_off());
}

// Both entries are read before anything is written, so a refused OK changes nothing; when both
// are unreadable only the number's message is shown. A stored amount the field could not show
// as it is stays unless the user changed it.
void OnOk(HWND dialog) {
    LONG number = 0;
    if (!ReadInteger(dialog, IDC_PAY_ENTRY_NUMBER, &number, L"%i"))
        return;
    const bool amountShown = MoneyTextCanBeSaved(dialog, IDC_PAY_ENTRY_AMOUNT);
    double amount = 0;
    if (amountShown && !ReadReal(dialog, IDC_PAY_ENTRY_AMOUNT, &amount, L"%f"))
        return;
    const UnsavedChangesReport report; // one message for every change the file refuses
    g_pay->set_n(number);
    if (amountShown)
        g_pay->set_amount(amount);
    WCHAR date[20];
    if (DatePickerShowsItsValue(dialog, IDC_PAY_ENTRY_DATE))
        g_pay->set_pay_date(GetDatePicker(dialog, IDC_PAY_ENTRY_DATE, date, 20, nullptr));
    g_pay->set_written_off(GetCheckBox(dialog, IDC_PAY_ENTRY_WRITTEN_OFF));
    EndDialog(dialog, 1);
}

} // namespace

INT_PTR ShowPayEntryDialog(HWND parent, PayRecord* pay) {
    g_pay = pay;
    return RunDialog(parent, IDD_PAY_ENTRY, PayEntryDialogProc);
}

INT_PTR PayEntryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        // FALSE from WM_INITDIALOG tells Windows not to set the default keyboard focus itself.
        return FALSE;
    case WM_COMMAND: {
        // The low word is the control or command number; the high word, handed on below, is the
        // notification code, by which the edit fields report events such as gaining or losing the
        // focus.
        const WORD id = LOWORD(wParam);
        if (id == IDOK)
            OnOk(dialog);
        else if (id == IDC_PAY_ENTRY_NUMBER || id == IDC_PAY_ENTRY_AMOUNT)
            FollowInputPanel(dialog, HIWORD(wParam));
        return TRUE;
    }
    default:
        return FALSE;
    }
}
