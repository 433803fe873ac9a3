#include "ui/history_dialog.h"

#include "platform/win/templates.h"
#include "ui/dialog_helpers.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr WCHAR kCaption[] = L"History";
constexpr WCHAR kNoChanges[] = L"no changes kept";

// The list is the first tab stop: WM_INITDIALOG's true gives it the focus. It holds about eight
// rows below its header.
// clang-format off
const DialogItem kHistoryItems[] = {
    // text,       id,                   class,        style,                                                    x,   y,  cx,  cy
    {L"",          IDC_HISTORY_HEADING,  WC_STATICW,   SS_LEFT | WS_VISIBLE,                                     4,   4, 152,   8},
    {L"",          IDC_HISTORY_LIST,     WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER |
                                                       WS_VISIBLE | WS_TABSTOP,                                  4,  16, 152, 100},
    {L"Put back",  IDC_HISTORY_PUT_BACK, WC_BUTTONW,   BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,                  4, 122,  50,  14},
    {L"Close",     IDOK,                 WC_BUTTONW,   BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,             106, 122,  50,  14},
};
// clang-format on
const DialogTemplate kHistoryTemplate = {
    kCaption,     DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 142, 8, L"Tahoma",
    kHistoryItems};
const ResourceRegistration kHistoryResource{RT_DIALOG, IDD_HISTORY, kHistoryTemplate};

struct HistoryColumn {
    LPCWSTR text;
    int width;
};
const HistoryColumn kHistoryColumns[] = {
    {L"When", 110}, {L"Who", 60}, {L"Field", 70}, {L"Before", 80}, {L"After", 80},
};

// What the running dialog shows: the case, where its history comes from, and the entries the
// list was last filled with (row i shows entries[i]).
struct Showing {
    const std::wstring* caseName;
    HistorySource* source;
    bool mayPutBack;
    std::vector<HistoryEntry> entries;
};
Showing* g_showing = nullptr;

HWND List(HWND dialog) {
    return GetDlgItem(dialog, IDC_HISTORY_LIST);
}

int SelectedRow(HWND dialog) {
    return static_cast<int>(
        SendMessageW(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The id of the entry a row was filled with. Read whole: ListRowId's LONG would cut an id past
// 32 bits, and a server's ids grow that large.
bool RowEntryId(HWND list, int row, long long& id) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (row < 0 || !SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return false;
    id = static_cast<long long>(item.lParam);
    return true;
}

void InsertColumns(HWND list) {
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < static_cast<int>(std::size(kHistoryColumns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = LVCFMT_LEFT;
        column.cx = kHistoryColumns[i].width;
        column.pszText = const_cast<LPWSTR>(kHistoryColumns[i].text);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void SetItemText(HWND list, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void UpdatePutBack(HWND dialog) {
    const bool enable = g_showing && g_showing->mayPutBack && SelectedRow(dialog) >= 0;
    EnableWindow(GetDlgItem(dialog, IDC_HISTORY_PUT_BACK), enable ? TRUE : FALSE);
}

// Fills the list from the source, in the order it gives, with no row chosen.
void FillList(HWND dialog) {
    HWND list = List(dialog);
    {
        WaitCursor wait;
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        g_showing->entries = g_showing->source->Entries();
        int row = 0;
        for (const HistoryEntry& entry : g_showing->entries) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = row;
            item.pszText = const_cast<LPWSTR>(entry.at.c_str());
            item.lParam = static_cast<LPARAM>(entry.id);
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            SetItemText(list, row, 1, entry.user);
            SetItemText(list, row, 2, entry.field);
            SetItemText(list, row, 3, entry.before);
            SetItemText(list, row, 4, entry.after);
            ++row;
        }
    }
    UpdatePutBack(dialog);
}

void OnInitDialog(HWND dialog) {
    const std::wstring heading = L"Changes of " + *g_showing->caseName + L", newest first";
    SetDlgItemTextW(dialog, IDC_HISTORY_HEADING, heading.c_str());
    HWND list = List(dialog);
    InsertColumns(list);
    SendMessageW(list, LVM_SETEMPTYTEXT, 0, reinterpret_cast<LPARAM>(kNoChanges));
    g_showing->mayPutBack = g_showing->source->MayPutBack();
    FillList(dialog);
}

// Asks, then puts the chosen entry's value before back. The entry is the one the row was filled
// with, found by the row's id.
void OnPutBack(HWND dialog) {
    if (!g_showing->mayPutBack)
        return;
    long long id = 0;
    if (!RowEntryId(List(dialog), SelectedRow(dialog), id))
        return;
    const auto& entries = g_showing->entries;
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [id](const HistoryEntry& e) { return e.id == id; });
    if (entry == entries.end())
        return;
    const std::wstring before = entry->before.empty() ? L"(empty)" : entry->before;
    const std::wstring question =
        L"Put back the field " + entry->field + L" to \"" + before + L"\"?";
    if (MessageBoxW(dialog, question.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::wstring failure;
    bool putBack;
    {
        WaitCursor wait;
        putBack = g_showing->source->PutBack(id, failure);
    }
    if (!putBack) {
        const std::wstring told = L"The value was not put back:\n" + failure;
        MessageBoxW(dialog, told.c_str(), kCaption, MB_ICONEXCLAMATION);
        return;
    }
    // The put back is itself a change: the list shows it as the newest.
    FillList(dialog);
}

INT_PTR OnNotify(HWND dialog, const NMHDR* header) {
    if (header->idFrom != IDC_HISTORY_LIST || header->code != LVN_ITEMCHANGED)
        return FALSE;
    UpdatePutBack(dialog);
    return TRUE;
}

} // namespace

void ShowHistoryDialog(HWND parent, const std::wstring& caseName, HistorySource& source) {
    Showing showing{&caseName, &source, false, {}};
    g_showing = &showing;
    RunDialog(parent, IDD_HISTORY, HistoryDialogProc);
    g_showing = nullptr;
}

INT_PTR HistoryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_showing)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_HISTORY_PUT_BACK:
            OnPutBack(dialog);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY:
        return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    default:
        return FALSE;
    }
}
