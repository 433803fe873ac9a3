/*
 * Shows case totals and the money figures for dollars and euros in a dialog of read-only fields.
 * The table of controls is registered under IDD_STATISTICS, and ShowStatisticsDialog runs the
 * dialog by that same number. The figures reach the dialog procedure through the file-level
 * pointer g_statistics, which must be set before the dialog starts because WM_INITDIALOG reads it.
 * The fields are filled once, at that message, so a later change to the figures does not appear in
 * an open dialog.
 */
#include "ui/statistics_dialog.h"

#include "ui/dialog_helpers.h"

#include <cmath>
#include <cwchar>

namespace {

// Read-only rather than disabled, and with a tab stop, so a figure can still be reached by
// keyboard, selected and copied. ES_AUTOHSCROLL lets text wider than its field be scrolled into
// view.
constexpr DWORD kFigureStyle = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE | WS_TABSTOP;

// clang-format off
const DialogItem kStatisticsItems[] = {
    // text,                               id,                            class,      style,                x,   y,  cx, cy
    {L"Number of cases",                   -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 4,  14,  63,  8},
    {L"",                                  IDC_STATISTICS_CASES,          WC_EDITW,   kFigureStyle,        70,  13,  37, 12},
    {L"Currency: USD",                     -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 2,  54, 132,  9},
    {L"Money receipt ",                    -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 5,  66,  90,  8},
    {L"",                                  IDC_STATISTICS_USD_RECEIVED,   WC_EDITW,   kFigureStyle,       102,  65,  51, 12},
    {L"",                                  IDC_STATISTICS_USD_REMAINING,  WC_EDITW,   kFigureStyle,        73,  93,  80, 12},
    {L"",                                  IDC_STATISTICS_USD_DUE,        WC_EDITW,   kFigureStyle,       102,  79,  51, 12},
    {L"To be paid",                        -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 5,  80,  92,  8},
    {L"Still to be paid ",                 -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 5,  94,  83,  8},
    {L"Currency: EURO",                    -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 107, 147,  9},
    {L"Money receipt ",                    -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 5, 119,  90,  8},
    {L"",                                  IDC_STATISTICS_EURO_RECEIVED,  WC_EDITW,   kFigureStyle,       101, 118,  51, 12},
    {L"",                                  IDC_STATISTICS_EURO_REMAINING, WC_EDITW,   kFigureStyle,        73, 146,  80, 12},
    {L"",                                  IDC_STATISTICS_EURO_DUE,       WC_EDITW,   kFigureStyle,       101, 132,  51, 12},
    {L"To be paid",                        -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 5, 133,  92,  8},
    {L"Still to be paid ",                 -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 5, 147,  83,  8},
    {L"Summary statistics of all cases",   -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 2,   2, 147,  8},
    {L"Number of persons",                 -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 4,  27, 107,  8},
    {L"",                                  IDC_STATISTICS_PERSONS,        WC_EDITW,   kFigureStyle,       115,  26,  37, 12},
    {L"Number of companies ",              -1,                            WC_STATICW, SS_LEFT | WS_VISIBLE, 3,  40, 107,  8},
    {L"",                                  IDC_STATISTICS_COMPANIES,      WC_EDITW,   kFigureStyle,       115,  39,  37, 12},
};
// clang-format on
const DialogTemplate kStatisticsTemplate = {L"Statistics",
                                            DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                            0,
                                            0,
                                            0,
                                            160,
                                            180,
                                            8,
                                            L"Tahoma",
                                            kStatisticsItems};
// Must stay below kStatisticsTemplate: objects in one source file are initialised in the order
// they are defined, and this one is built from the template.
const ResourceRegistration kStatisticsResource{RT_DIALOG, IDD_STATISTICS, kStatisticsTemplate};

// The figures of the running dialog, set by ShowStatisticsDialog.
CaseStatistics* g_statistics = nullptr;

// What is still to be paid, or by how much the payments exceed what is due. Whether it is an
// overpayment is decided at the cent, so the rounding noise of the sums (a remainder of
// -0.001) shows as 0.00 still to be paid instead of an overpayment of 0.00; the amount shown
// is the remainder itself, formatted like every other amount of the dialog.
void ShowRemainder(HWND dialog, int id, double remainder) {
    // Rounding to whole cents comes before the sign test: -0.004 becomes -0.4 and rounds to
    // negative zero, which is not below 0.0, so it takes the else branch; -0.006 becomes -0.6,
    // rounds to -1 and counts as an overpayment.
    if (std::round(remainder * 100.0) < 0.0) {
        WCHAR text[100];
        // The remainder is negative here, so the minus sign turns it into a positive amount: -12.5
        // is shown as 12.50 after the words.
        std::swprintf(text, 100, L"переплата на %.2f", -remainder);
        SetEditText(dialog, id, text, 0);
    } else {
        SetMoneyText(dialog, id, remainder > 0.0 ? remainder : 0.0, L"%.2f"); // never "-0.00"
    }
}

// Reads g_statistics without a null check, so the pointer has to be valid by the time
// WM_INITDIALOG arrives.
void OnInitDialog(HWND dialog) {
    InitOkDialog(dialog);
    const CaseStatistics& s = *g_statistics;
    SetNumberText(dialog, IDC_STATISTICS_CASES, s.case_count, L"%i");
    // Persons have no counter of their own; they are the cases that are not companies, so 10 cases
    // with 3 companies show 7.
    SetNumberText(dialog, IDC_STATISTICS_PERSONS, s.case_count - s.company_count, L"%i");
    SetNumberText(dialog, IDC_STATISTICS_COMPANIES, s.company_count, L"%i");
    SetMoneyText(dialog, IDC_STATISTICS_USD_RECEIVED, s.usd_received, L"%.2f");
    SetMoneyText(dialog, IDC_STATISTICS_USD_DUE, s.usd_due, L"%.2f");
    // The remainder is taken as stored, not worked out here from due and received. Unlike those
    // two it may be negative, hence the separate function.
    ShowRemainder(dialog, IDC_STATISTICS_USD_REMAINING, s.usd_remaining);
    SetMoneyText(dialog, IDC_STATISTICS_EURO_RECEIVED, s.euro_received, L"%.2f");
    SetMoneyText(dialog, IDC_STATISTICS_EURO_DUE, s.euro_due, L"%.2f");
    ShowRemainder(dialog, IDC_STATISTICS_EURO_REMAINING, s.euro_remaining);
}

} // namespace

// Keeps only the address, so the figures must stay alive while the dialog runs. The pointer is not
// cleared afterwards, and the next call replaces it.
INT_PTR ShowStatisticsDialog(HWND parent, CaseStatistics* statistics) {
    g_statistics = statistics;
    return RunDialog(parent, IDD_STATISTICS, StatisticsDialogProc);
}

INT_PTR StatisticsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        // FALSE tells the dialog manager not to set the default keyboard focus itself.
        return FALSE;
    case WM_COMMAND:
        // The low word carries the control or command number; the notification code in the high
        // word is not looked at.
        if (LOWORD(wParam) == IDOK)
            EndDialog(dialog, 1);
        // Reached for other commands too, so notifications from the edit fields count as handled
        // and have no further effect.
        return TRUE;
    default:
        return FALSE;
    }
}
