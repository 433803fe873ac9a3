#include "ui/pays_dialog.h"

#include "model/amount_due.h"
#include "model/fee_names.h"
#include "ui/case_management_dialog.h"
#include "ui/client_account.h"
#include "ui/dialog_helpers.h"
#include "ui/pay_entry_dialog.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <limits>

namespace {

// clang-format off
const DialogItem kPaysItems[] = {
    // text,                   id,                    class,               style,                                                    x,   y,  cx,  cy
    {L"Pay",                   -1,                    WC_STATICW,          SS_LEFT | WS_VISIBLE,                                     1,   2,  16,   8},
    {L"",                      IDC_PAYS_PAY_TYPE,     WC_COMBOBOXW,        CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 22,   1,  61,  59},
    {L"Daily pay",             IDC_PAYS_RATE_LABEL,   WC_STATICW,          SS_LEFT | WS_VISIBLE,                                     1,  16,  75,   8},
    {L"",                      IDC_PAYS_RATE,         WC_EDITW,            ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 77, 15, 68, 12},
    {L"...",                   IDC_PAYS_RATE_BUTTON,  WC_BUTTONW,          BS_PUSHBUTTON | WS_TABSTOP,                             146,  15,  11,  12},
    {L"Number of days",        IDC_PAYS_COUNT_LABEL,  WC_STATICW,          SS_LEFT | WS_VISIBLE,                                     1,  30, 117,   8},
    {L"",                      IDC_PAYS_COUNT,        WC_EDITW,            ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 119, 28, 26, 12},
    {L"Total payment",         -1,                    WC_STATICW,          SS_LEFT | WS_VISIBLE,                                     1,  42,  92,   8},
    {L"",                      IDC_PAYS_DUE,          WC_EDITW,            ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 101, 41, 44, 12},
    {L"Account drawn up",      -1,                    WC_STATICW,          SS_LEFT | WS_VISIBLE,                                     1,  54,  93,   8},
    {L"",                      IDC_PAYS_NOTICE_DATE,  DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN | DTS_SHOWNONE | WS_VISIBLE | WS_TABSTOP, 106, 53, 52, 12},
    {L"Account received",      -1,                    WC_STATICW,          SS_LEFT | WS_VISIBLE,                                     1,  67, 101,   8},
    {L"",                      IDC_PAYS_DECREE_DATE,  DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN | DTS_SHOWNONE | WS_VISIBLE | WS_TABSTOP, 106, 66, 52, 12},
    {L"Date of final pay",     -1,                    WC_STATICW,          SS_LEFT | WS_VISIBLE,                                     1,  80, 105,   8},
    {L"",                      IDC_PAYS_FINAL_DATE,   DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN | DTS_SHOWNONE | WS_VISIBLE | WS_TABSTOP, 106, 79, 52, 12},
    {L"",                      IDC_PAYS_LIST,         WC_LISTVIEWW,        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 1, 91, 157, 60},
    {L"Add",                   IDC_ADD,               WC_BUTTONW,          BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,                  1, 152,  38,  12},
    {L"Edit",                  IDC_EDIT,              WC_BUTTONW,          BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,                 40, 152,  39,  12},
    {L"Delete",                IDC_DELETE,            WC_BUTTONW,          BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,                 80, 152,  34,  12},
    {L"",                      IDC_PAYS_TOTAL_PAID,   WC_EDITW,            ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 117, 152, 41, 12},
    {L"Currency",              -1,                    WC_STATICW,          SS_LEFT | WS_VISIBLE,                                    86,   2,  34,   8},
    {L"",                      IDC_PAYS_CURRENCY,     WC_COMBOBOXW,        CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 120,  1,  38,  42},
    {L"...",                   IDC_PAYS_ACTIONS,      WC_BUTTONW,          BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,                146,  28,  11,  12},
};
// clang-format on
const DialogTemplate kPaysTemplate = {
    L"Pays",   DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 182, 8, L"Tahoma",
    kPaysItems};
const ResourceRegistration kPaysResource{RT_DIALOG, IDD_PAYS, kPaysTemplate};

// Combo 1022 holds the pay types from "fixed" on: item index = PayType code - 1, so the
// minimum-wage percentage (code 0) shows as no item chosen.
const LONG kListedPayTypes[] = {Fixed, Hourly, Daily, Gratuitous};
const LONG kListedCurrencies[] = {USD, EURO};

// One column of the payment list: its heading, its width in pixels and its LVCFMT alignment. A
// column's position in the table below is also the subitem number that FillPayList writes to.
struct PayColumn {
    LPCWSTR text;
    int width;
    int format;
};
// The date column is wider than on the handheld, where dates had a two-digit year.
const PayColumn kPayColumns[] = {
    {L"Date", 70, LVCFMT_RIGHT},
    {L"№", 55, LVCFMT_LEFT},
    {L"Amount of Pay", 60, LVCFMT_LEFT},
    {L"Money charged off", 67, LVCFMT_LEFT},
};

// The controls that the gratuitous arrangement greys (with 1039 and 1040).
const int kFeeControls[] = {IDC_PAYS_RATE,
                            IDC_PAYS_CURRENCY,
                            IDC_PAYS_DUE,
                            IDC_PAYS_NOTICE_DATE,
                            IDC_PAYS_DECREE_DATE,
                            IDC_PAYS_FINAL_DATE,
                            IDC_PAYS_LIST,
                            IDC_ADD,
                            IDC_EDIT,
                            IDC_DELETE,
                            IDC_PAYS_TOTAL_PAID};

// The case and the lawyer of the running dialog, set by ShowPaysDialog.
ClientRecord* g_client = nullptr;
LawyerInfoRecord* g_lawyer = nullptr;
// The payment row last selected, in any Pays dialog of this run; never reset.
int g_payRow = -1;
// What one Pays dialog keeps while it runs, with its window.
struct PaysShown {
    static constexpr WCHAR kName[] = L"pays shown";
    // The choices the two combo boxes showed when the dialog opened.
    int payType = -1;
    int currency = -1;
    // Set while the rate field is being read: the message box of an unreadable rate takes the
    // focus from the field, and that loss of focus must not ask a second time.
    bool readingRate = false;
};

PaysShown& ShownIn(HWND dialog) {
    std::shared_ptr<void> kept = GetWindowData(dialog, PaysShown::kName);
    if (!kept) {
        kept = std::make_shared<PaysShown>();
        SetWindowData(dialog, PaysShown::kName, kept);
    }
    return *static_cast<PaysShown*>(kept.get());
}

// The pay type's item in its combo box: its code less one; the lowest code has none.
int PayTypeItem(LONG payType) {
    return payType == std::numeric_limits<LONG>::min() ? -1 : payType - 1;
}

bool ReadRate(HWND dialog, double* rate) {
    ShownIn(dialog).readingRate = true;
    const bool read = ReadReal(dialog, IDC_PAYS_RATE, rate, L"%f");
    ShownIn(dialog).readingRate = false;
    return read;
}

void EnableControl(HWND dialog, int id, bool enable) {
    EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

// This switches Edit and Delete along with the rest, whether or not a row is selected, so
// UpdatePayButtons has to run after it.
void EnableFeeControls(HWND dialog, bool enable) {
    for (int id : kFeeControls)
        EnableControl(dialog, id, enable);
}

void SetReadOnly(HWND dialog, int id, bool readOnly) {
    SendDlgItemMessageW(dialog, id, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void SetLabels(HWND dialog, LPCWSTR rateLabel, LPCWSTR countLabel) {
    SetDlgItemTextW(dialog, IDC_PAYS_RATE_LABEL, rateLabel);
    SetDlgItemTextW(dialog, IDC_PAYS_COUNT_LABEL, countLabel);
}

// The whole percent (cut toward zero), a percent beyond the range of the field's number
// shown as that range's nearest end.
int WholePercent(double percent) {
    // The percentage is stored as a fraction: 0.25 gives 25, and 0.129 gives 12.9, which the final
    // cast cuts to 12. The limits are tested before that cast because converting a double outside
    // the range of int is undefined in C++.
    const double whole = percent * 100.0;
    // NaN makes both range comparisons below false and would otherwise reach the cast.
    if (std::isnan(whole))
        return 0;
    if (whole >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(whole);
}

// "25% МРОТ, 180.00": the whole percent and the daily amount it gives.
void ShowMinimumWageText(HWND dialog) {
    // With a fraction of 0.25 and a minimum wage of 720, the text becomes "25% МРОТ, 180.00". The
    // amount uses the exact fraction, not the whole percent shown beside it.
    const double percent = g_client->get_mrot_percent();
    // Room for the largest amount "%.2f" gives (312 characters): a text cut short by swprintf
    // would have no end.
    WCHAR text[400];
    // A negative result means the text could not be formatted; the buffer's content is then not
    // relied on and the field is shown empty.
    if (std::swprintf(text, 400, L"%d%% МРОТ, %.2f", WholePercent(percent),
                      percent * g_lawyer->get_mrot()) < 0)
        text[0] = L'\0';
    SetEditText(dialog, IDC_PAYS_RATE, text, 0);
}

// The amount due under arrangement t, from the case's billable actions only.
double AmountDue(LONG t) {
    // The arrangement is passed in, not taken from the case, so the dialog can show the amount for
    // a choice that OK has not stored yet.
    return PaysAmountDue(*g_client, *g_lawyer, t);
}

// Reports through inserted whether the list got its full set of columns; the first failure stops
// the loop. The user can drag the headings into another order, but that changes only the display:
// subitem 2 stays the amount wherever its column stands.
void InsertPayColumns(HWND list, bool& inserted) {
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    inserted = true;
    for (int i = 0; i < static_cast<int>(std::size(kPayColumns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = kPayColumns[i].format;
        column.cx = kPayColumns[i].width;
        // The structure has a non-const pointer because it also serves for reading a heading back;
        // inserting a column only reads the text.
        column.pszText = const_cast<LPWSTR>(kPayColumns[i].text);
        if (SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column)) == -1) {
            inserted = false;
            return;
        }
    }
}

// Sets the text of one cell. The row must already exist, as this message changes items but does
// not create them.
void SetItemText(HWND list, int row, int column, LPCWSTR text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

BOOL OnInitDialog(HWND dialog) {
    HWND menuBar = InitOkDialog(dialog);

    for (LONG payType : kListedPayTypes)
        SendDlgItemMessageW(dialog, IDC_PAYS_PAY_TYPE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(PayTypeName(payType)));
    SetComboSelection(dialog, IDC_PAYS_PAY_TYPE, PayTypeItem(g_client->get_pay_type()));
    for (LONG currency : kListedCurrencies)
        SendDlgItemMessageW(dialog, IDC_PAYS_CURRENCY, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(CurrencyName(currency)));
    SetComboSelection(dialog, IDC_PAYS_CURRENCY, g_client->get_currency());
    ShownIn(dialog).payType = GetComboSelection(dialog, IDC_PAYS_PAY_TYPE);
    ShownIn(dialog).currency = GetComboSelection(dialog, IDC_PAYS_CURRENCY);

    SetDatePicker(dialog, IDC_PAYS_NOTICE_DATE, g_client->get_date_pay_notice(),
                  g_client->get_pay_notice_pass());
    SetDatePicker(dialog, IDC_PAYS_DECREE_DATE, g_client->get_date_pay_decree(),
                  g_client->get_pay_decree_pass());
    SetDatePicker(dialog, IDC_PAYS_FINAL_DATE, g_client->get_date_pay_college(),
                  g_client->get_pay_college());

    SetMoneyText(dialog, IDC_PAYS_TOTAL_PAID, g_client->TotalPaid(), L"%.2f");
    UpdateFeeFields(dialog);

    bool inserted = false;
    InsertPayColumns(GetDlgItem(dialog, IDC_PAYS_LIST), inserted);
    if (!inserted)
        return FALSE;
    RefreshPays(dialog);
    AddAccountButton(menuBar);
    WatchOthersChanges(dialog, *g_client->GetDatabase());
    return TRUE;
}

// OK: the rate is read before anything is written, so an unreadable rate changes nothing.
//
// A stored code the combo box has no item for (a file written by another tool), or no code at
// all, shows as another arrangement or no currency; unless the user chose one, OK keeps the
// stored code and the agreed fee instead of writing what the stand-in shows.
void OnOk(HWND dialog) {
    const LONG t = GetComboSelection(dialog, IDC_PAYS_PAY_TYPE) + 1;
    const LONG currency = GetComboSelection(dialog, IDC_PAYS_CURRENCY);
    const LONG storedType = g_client->get_pay_type();
    const LONG storedCurrency = g_client->get_currency();
    const bool unknownType = storedType < MinimumWagePercent || storedType > Gratuitous ||
                             !g_client->has_pay_type_code();
    const bool keepType = unknownType && t - 1 == ShownIn(dialog).payType;
    const bool keepCurrency =
        (storedCurrency < USD || storedCurrency > EURO) && currency == ShownIn(dialog).currency;
    const bool rateShown = t == MinimumWagePercent || MoneyTextCanBeSaved(dialog, IDC_PAYS_RATE);
    const UnsavedChangesReport report; // one message for every change the file refuses
    if (!keepType && t < Gratuitous && rateShown) {
        double rate = 0;
        if (!ReadRate(dialog, &rate))
            return;
        g_client->set_pay_agreement(rate);
    }
    if (!keepType)
        g_client->set_pay_type(t);
    if (!keepCurrency)
        g_client->set_currency(currency);

    WCHAR date[20];
    bool isSet = false;
    GetDatePicker(dialog, IDC_PAYS_NOTICE_DATE, date, 20, &isSet);
    if (DatePickerShowsItsValue(dialog, IDC_PAYS_NOTICE_DATE))
        g_client->set_date_pay_notice(date);
    g_client->set_pay_notice_pass(isSet);
    GetDatePicker(dialog, IDC_PAYS_DECREE_DATE, date, 20, &isSet);
    if (DatePickerShowsItsValue(dialog, IDC_PAYS_DECREE_DATE))
        g_client->set_date_pay_decree(date);
    g_client->set_pay_decree_pass(isSet);
    GetDatePicker(dialog, IDC_PAYS_FINAL_DATE, date, 20, &isSet);
    if (DatePickerShowsItsValue(dialog, IDC_PAYS_FINAL_DATE))
        g_client->set_date_pay_college(date);
    g_client->set_pay_college(isSet);
    EndDialog(dialog, 1);
}

void OnAdd(HWND dialog) {
    PayList pays(g_client->Pays());
    PayRecord* pay = pays.AddPay();
    if (!pay)
        return; // told, and nothing to enter
    // The payment already exists when its dialog opens and the dialog's result is not looked at,
    // so the new row appears in the list however the entry ends.
    ShowPayEntryDialog(dialog, pay);
    RefreshPays(dialog);
}

// The payment listed on the remembered row, -1 when there is no such row.
LONG ChosenPay(HWND dialog) {
    return ListRowId(GetDlgItem(dialog, IDC_PAYS_LIST), g_payRow);
}

// Runs the Pay entry dialog on the payment listed on the remembered row, found again by its id
// in a walk of the case's payments; nothing when there is no such row.
void OnEdit(HWND dialog) {
    const LONG chosen = ChosenPay(dialog);
    if (chosen < 0)
        return;
    PayList pays(g_client->Pays());
    pays.Open();
    if (pays.MoveToId(chosen)) {
        ShowPayEntryDialog(dialog, pays.Current());
        RefreshPays(dialog);
    } else {
        pays.Close();
        TellChosenRecordGone(dialog, L"payment");
        RefreshPays(dialog);
    }
    pays.Close();
}

void OnDelete(HWND dialog) {
    if (!ConfirmDelete(dialog))
        return;
    const LONG chosen = ChosenPay(dialog);
    if (chosen < 0)
        return;
    PayList pays(g_client->Pays());
    pays.Open();
    const bool listed = pays.MoveToId(chosen);
    pays.Close();
    if (listed)
        pays.DeletePay(chosen);
    else
        TellChosenRecordGone(dialog, L"payment");
    RefreshPays(dialog);
}

// The actions, and so the counts and the amount due, may change in Case management.
void OnCaseActions(HWND dialog) {
    ShowCaseManagementDialog(dialog, g_client);
    // The arrangement has not changed, but its count and amount are computed from the actions, so
    // they are derived anew.
    UpdateFeeFields(dialog);
}

// The rate typed by the user is stored as soon as the field loses the focus.
void OnRateFocusLost(HWND dialog) {
    if (ShownIn(dialog).readingRate || !MoneyTextCanBeSaved(dialog, IDC_PAYS_RATE))
        return;
    double rate = 0;
    if (ReadRate(dialog, &rate)) {
        g_client->set_pay_agreement(rate);
        UpdateFeeFields(dialog);
    }
}

// The account states the arrangement and currency the dialog shows, before OK stores them.
// A rate typed but not yet stored is stored first, as leaving the field would; an unreadable
// one is told, as OK tells it, and no account is made.
void OnAccount(HWND dialog) {
    const LONG t = GetComboSelection(dialog, IDC_PAYS_PAY_TYPE) + 1;
    // Only these three arrangements have a rate the user can type. Under the minimum-wage
    // percentage the field holds a composed text, and gratuitous work has none to store.
    if ((t == Fixed || t == Hourly || t == Daily) && MoneyTextCanBeSaved(dialog, IDC_PAYS_RATE)) {
        double rate = 0;
        if (!ReadRate(dialog, &rate))
            return;
        g_client->set_pay_agreement(rate);
        UpdateFeeFields(dialog);
    }
    // The terms come from the combo boxes, so the account matches the screen even when the case
    // still holds another arrangement or currency.
    MakeClientAccount(dialog, *g_client, *g_lawyer,
                      AccountTerms{t, GetComboSelection(dialog, IDC_PAYS_CURRENCY)});
}

INT_PTR HandleCommand(HWND dialog, WORD id, WORD code);

// Commands running, dialogs of their own open over this one: no refill under them.
int g_commandsRunning = 0;

// Another user's change: the payments listed again, the chosen one still chosen where it went.
void ShowOthersChanges(HWND dialog) {
    if (g_commandsRunning > 0 || !OthersChanged(dialog, *g_client->GetDatabase()))
        return;
    const LONG chosen = ChosenPay(dialog);
    RefreshPays(dialog);
    g_payRow = chosen >= 0 ? SelectRowOfId(GetDlgItem(dialog, IDC_PAYS_LIST), chosen) : g_payRow;
    UpdatePayButtons(dialog);
}

INT_PTR OnCommand(HWND dialog, WORD id, WORD code) {
    ++g_commandsRunning;
    const INT_PTR handled = HandleCommand(dialog, id, code);
    --g_commandsRunning;
    return handled;
}

INT_PTR HandleCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
    case IDOK:
        OnOk(dialog);
        return TRUE;
    case IDC_ADD:
        OnAdd(dialog);
        return TRUE;
    case IDC_EDIT:
        OnEdit(dialog);
        return TRUE;
    case IDC_DELETE:
        OnDelete(dialog);
        return TRUE;
    case IDC_PAYS_ACTIONS:
        OnCaseActions(dialog);
        return TRUE;
    case IDM_ACCOUNT:
        OnAccount(dialog);
        return TRUE;
    case IDC_PAYS_PAY_TYPE:
        if (code != CBN_SELCHANGE)
            return FALSE;
        UpdateFeeFields(dialog);
        return TRUE;
    case IDC_PAYS_RATE:
        if (!IsWindowEnabled(GetDlgItem(dialog, IDC_PAYS_RATE)))
            return FALSE;
        if (code == EN_SETFOCUS) {
            SHSipPreference(dialog, SIP_UP);
        } else if (code == EN_KILLFOCUS) {
            SHSipPreference(dialog, SIP_DOWN);
            OnRateFocusLost(dialog);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR OnNotify(HWND dialog, const NMHDR* header) {
    if (header->idFrom != IDC_PAYS_LIST)
        return FALSE;
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        // The cast is valid because NMLISTVIEW begins with the NMHDR that Windows passes, and for
        // this notification the full structure is behind it.
        auto change = reinterpret_cast<const NMLISTVIEW*>(header);
        // Only a gained selection is remembered. A lost one leaves g_payRow as it was, so the row
        // can be selected again after the list has been emptied and refilled.
        if (change->uNewState & LVIS_SELECTED)
            g_payRow = change->iItem;
        UpdatePayButtons(dialog);
        return TRUE;
    }
    case LVN_ITEMACTIVATE:
        // Posted, not called directly: the edit dialog opens only after the list view has finished
        // its own notification. Editing ends by deleting and reinserting the rows, which should
        // not happen while the control is still handling the activation.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_EDIT, 0), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// The pointers are shared by the whole file, so only one Pays dialog can run at a time. Both
// records must outlive the call, as the handlers keep using them until the dialog ends.
INT_PTR ShowPaysDialog(HWND parent, ClientRecord* client, LawyerInfoRecord* lawyer) {
    g_client = client;
    g_lawyer = lawyer;
    return RunDialog(parent, IDD_PAYS, PaysDialogProc);
}

INT_PTR PaysDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (FollowOthersChanges(dialog, message, wParam, ShowOthersChanges))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    default:
        return FALSE;
    }
}

// The choice comes from the combo box and the figures from the case, so a typed rate must be
// stored before this is called or it is overwritten. The switch sets labels, count and rate; the
// shared steps after it set the enabled states and the amount due.
void UpdateFeeFields(HWND dialog) {
    WaitCursor wait;
    const LONG t = GetComboSelection(dialog, IDC_PAYS_PAY_TYPE) + 1;
    switch (t) {
    case MinimumWagePercent:
        // The rate field shows the computed text here, so it is enabled but read-only.
        EnableControl(dialog, IDC_PAYS_RATE_BUTTON, true);
        EnableFeeControls(dialog, true);
        SetReadOnly(dialog, IDC_PAYS_RATE, true);
        SetLabels(dialog, L"Daily pay", L"Number of days");
        SetNumberText(dialog, IDC_PAYS_COUNT, g_client->CountBillableDays(), L"%i");
        ShowMinimumWageText(dialog);
        break;
    case Fixed:
        SetReadOnly(dialog, IDC_PAYS_RATE, false);
        SetLabels(dialog, L"Оплата за все дело", L"Number of days");
        EnableControl(dialog, IDC_PAYS_RATE_BUTTON, false);
        SetNumberText(dialog, IDC_PAYS_COUNT, g_client->CountBillableDays(), L"%i");
        SetMoneyText(dialog, IDC_PAYS_RATE, g_client->get_pay_agreement(), L"%.2f");
        break;
    case Hourly:
        SetReadOnly(dialog, IDC_PAYS_RATE, false);
        SetLabels(dialog, L"Hourly pay", L"Number of hours");
        EnableControl(dialog, IDC_PAYS_RATE_BUTTON, false);
        // Hourly work counts the hours of the billable actions, where the other arrangements count
        // days; the label is changed to match.
        SetNumberText(dialog, IDC_PAYS_COUNT, g_client->SumBillableHours(), L"%i");
        SetMoneyText(dialog, IDC_PAYS_RATE, g_client->get_pay_agreement(), L"%.2f");
        break;
    case Daily:
        SetReadOnly(dialog, IDC_PAYS_RATE, false);
        SetLabels(dialog, L"Daily pay", L"Number of days");
        EnableControl(dialog, IDC_PAYS_RATE_BUTTON, false);
        SetNumberText(dialog, IDC_PAYS_COUNT, g_client->CountBillableDays(), L"%i");
        SetMoneyText(dialog, IDC_PAYS_RATE, g_client->get_pay_agreement(), L"%.2f");
        break;
    default: // gratuitous keeps the texts of the previous arrangement, greyed below
        EnableControl(dialog, IDC_PAYS_RATE_BUTTON, false);
        break;
    }

    const bool gratuitous = t >= Gratuitous;
    // Runs after the switch so that it has the last word on the fee controls, and before
    // UpdatePayButtons, which then greys Edit and Delete again if no payment is selected.
    EnableFeeControls(dialog, !gratuitous);
    if (gratuitous)
        EnableControl(dialog, IDC_PAYS_RATE_BUTTON, false);
    UpdatePayButtons(dialog);

    // Computed from the choice on the screen, so switching from daily to hourly shows the new
    // amount at once, before anything is stored.
    SetMoneyText(dialog, IDC_PAYS_DUE, AmountDue(t), L"%.2f");
}

void FillPayList(HWND list) {
    WaitCursor wait;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);

    PayList& pays = g_client->Pays();
    pays.Open();
    for (int row = 0; !pays.IsEOF(); pays.MoveNext(), ++row) {
        PayRecord* pay = pays.Current();
        WCHAR date[50];
        std::wcsncpy(date, pay->get_pay_date(), 49);
        date[49] = 0;
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = date;
        item.lParam = pay->Id();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));

        WCHAR text[50];
        std::swprintf(text, 50, L"%d", static_cast<int>(pay->get_n()));
        SetItemText(list, row, 1, text);
        std::swprintf(text, 50, L"%.2f", pay->get_amount());
        SetItemText(list, row, 2, text);
        SetItemText(list, row, 3, pay->get_written_off() ? L"yes" : L"no");
    }
    pays.Close();

    if (g_payRow >= 0)
        SelectListRow(list, g_payRow, true);
}

void UpdatePayButtons(HWND dialog) {
    // The list allows a single selection, so the count is 0 or 1.
    const bool selected =
        SendDlgItemMessageW(dialog, IDC_PAYS_LIST, LVM_GETSELECTEDCOUNT, 0, 0) != 0;
    EnableControl(dialog, IDC_DELETE, selected);
    EnableControl(dialog, IDC_EDIT, selected);
}

// The list is filled first because that restores the selection on which the button states depend.
// The sum is asked from the case, not added up from the rounded texts in the rows.
void RefreshPays(HWND dialog) {
    FillPayList(GetDlgItem(dialog, IDC_PAYS_LIST));
    UpdatePayButtons(dialog);
    SetMoneyText(dialog, IDC_PAYS_TOTAL_PAID, g_client->TotalPaid(), L"%.2f");
}
