/*
 * Shows one case's actions as a list with two counts and lets the user add, edit and delete them.
 * The list is the link between screen and data: each row carries its action's id, a selection
 * stores the row's index, and Edit and Delete turn that index back into an id and look the action
 * up again. Each command that reaches the data ends in RefreshActions, which rebuilds list,
 * buttons and counts. Changes by other users take the same refill, but are held off while a
 * command runs, and there the choice follows the id instead of the index.
 */
#include "ui/case_management_dialog.h"

#include "model/client_record.h"
#include "model/work_day_record.h"
#include "platform/win/templates.h"
#include "storage/work_day_list.h"
#include "ui/action_dialog.h"
#include "ui/dialog_helpers.h"

#include <iterator>

namespace {

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
// Read-only fields: the counts are computed from the case and cannot be typed over.
constexpr DWORD kCount = ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE;

// clang-format off
const DialogItem kCaseManagementItems[] = {
    // text,                        id,                     class,        style,                                  x,   y,  cx, cy
    {L"Case management",            -1,                     WC_STATICW,   kLabel,                                 2,   1, 120,  8},
    {L"",                           IDC_ACTION_LIST,        WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL |
                                                                          LVS_SHOWSELALWAYS | WS_BORDER |
                                                                          WS_VISIBLE | WS_TABSTOP,                1,  11, 157, 96},
    {L"Add",                        IDC_ADD,                WC_BUTTONW,   kButton,                                1, 108,  38, 12},
    {L"Edit",                       IDC_EDIT,               WC_BUTTONW,   kButton,                               40, 108,  39, 12},
    {L"Delete",                     IDC_DELETE,             WC_BUTTONW,   kButton,                               80, 108,  34, 12},
    {L"Number of actions",          -1,                     WC_STATICW,   kLabel,                                 1, 124,  95,  8},
    {L"",                           IDC_ACTION_COUNT,       WC_EDITW,     kCount,                               135, 122,  23, 12},
    {L"Number of billable days",    -1,                     WC_STATICW,   kLabel,                                 1, 137, 133,  8},
    {L"",                           IDC_BILLABLE_DAY_COUNT, WC_EDITW,     kCount,                               135, 135,  23, 12},
};
// clang-format on
const DialogTemplate kCaseManagementTemplate = {L"Case management",
                                                DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                                0,
                                                0,
                                                0,
                                                160,
                                                182,
                                                8,
                                                L"Tahoma",
                                                kCaseManagementItems};
const ResourceRegistration kCaseManagementResource{RT_DIALOG, IDD_CASE_MANAGEMENT,
                                                   kCaseManagementTemplate};

// One column of the list. The position in kActionColumns is the column's index, and FillActionList
// writes its texts by those indexes: 0 the date, 1 the action, 2 the billable flag.
struct ActionColumn {
    LPCWSTR text;
    int width;
    int format;
};
// The date column is wide enough for a four-digit year; the action column gives up the room.
const ActionColumn kActionColumns[] = {
    {L"Date", 70, LVCFMT_RIGHT},
    {L"Action", 110, LVCFMT_LEFT},
    {L"Billable", 47, LVCFMT_LEFT},
};

// The refill, Edit and Delete all open the actions in this order.
constexpr LPCWSTR kOrderByDate = L"workday_date";

// The case whose actions the running dialog shows.
ClientRecord* g_client = nullptr;
// The row last selected in any case's action list; never reset, so the next opening (of this
// or another case) and every refill select the row at this index again.
int g_rememberedAction = -1;

// Sets up the empty list's columns, and must run before the first refill so that the texts have
// columns to appear in. Answers false as soon as one column is refused.
bool InsertActionColumns(HWND list) {
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    for (int i = 0; i < static_cast<int>(std::size(kActionColumns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = kActionColumns[i].format;
        column.cx = kActionColumns[i].width;
        column.pszText = const_cast<LPWSTR>(kActionColumns[i].text);
        // The list view answers the new column's index, or -1 on failure.
        if (SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column)) == -1)
            return false;
    }
    return true;
}

// Fills a column after the first. The row must have been inserted before, since this message
// changes an existing item and does not create one.
void SetSubItemText(HWND list, int row, int column, LPCWSTR text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// The action listed on the remembered row, -1 when there is no such row.
LONG ChosenAction(HWND dialog) {
    return ListRowId(GetDlgItem(dialog, IDC_ACTION_LIST), g_rememberedAction);
}

// Runs the Action dialog on the action listed on the remembered row, found again by its id in
// a walk of the case's actions in the order they are shown; nothing when there is no such row.
void EditRememberedAction(HWND dialog) {
    const LONG chosen = ChosenAction(dialog);
    if (chosen < 0)
        return;
    // A list object of its own, because RefreshActions below walks the client's list while this
    // one is still open.
    WorkDayList actions(g_client->WorkDays());
    actions.Open(kOrderByDate);
    if (actions.MoveToId(chosen)) {
        ShowActionDialog(dialog, actions.Current());
    } else {
        actions.Close();
        TellChosenRecordGone(dialog, L"action");
    }
    // Also reached when the action was not found, so that a row for a record deleted elsewhere
    // disappears from the list.
    RefreshActions(dialog);
    actions.Close();
}

void DeleteRememberedAction(HWND dialog) {
    // The question comes first, so a refusal ends the command before the database is touched.
    if (!ConfirmDelete(dialog))
        return;
    const LONG chosen = ChosenAction(dialog);
    if (chosen < 0)
        return;
    WorkDayList actions(g_client->WorkDays());
    actions.Open(kOrderByDate);
    if (actions.MoveToId(chosen)) {
        actions.DeleteWorkDay(chosen);
    } else {
        actions.Close();
        TellChosenRecordGone(dialog, L"action");
    }
    // The remembered index does not change with the deletion. After row 2 of five rows is deleted,
    // the refill selects index 2 again, which now holds the action that was on row 3.
    RefreshActions(dialog);
    actions.Close();
}

void AddAction(HWND dialog) {
    // The new row exists, dated today and billable, before the Action dialog shows it.
    WorkDayRecord* action = g_client->WorkDays().AddWorkDay();
    if (!action)
        return; // told, and nothing to enter
    ShowActionDialog(dialog, action);
    // The date may have been changed in the dialog, and the list is ordered by date, so the new
    // action can belong on any row; a full refill puts it in its place.
    RefreshActions(dialog);
}

// Keeps the remembered row and the buttons in step with the list, and turns the activation of a
// row into the Edit command.
void OnActionListNotify(HWND dialog, const NMHDR* header) {
    if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        // A row losing its selection leaves the index alone. Clicking from row 1 to row 3 reports
        // both rows, and the one gaining the selection sets the index to 3.
        if (change->uNewState & LVIS_SELECTED)
            g_rememberedAction = change->iItem;
        UpdateActionButtons(dialog);
    } else if (header->code == LVN_ITEMACTIVATE) {
        // Posted, not called, so that the list finishes its notification before the Action dialog
        // opens. It also sends the edit through WM_COMMAND, where it is counted as a running
        // command.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_EDIT, 0), 0);
    }
}

} // namespace

namespace {

// Commands running, dialogs of their own open over this one: no refill under them.
int g_commandsRunning = 0;

// Another user's change: the actions listed again, the chosen one still chosen where it went.
void ShowOthersChanges(HWND dialog) {
    // The count is tested first, so OthersChanged is not even asked while a command runs.
    if (g_commandsRunning > 0 || !OthersChanged(dialog, *g_client->GetDatabase()))
        return;
    // The id is read before the refill because the index may then mean another action. If another
    // user adds an earlier-dated action, the one chosen on row 2 moves to row 3, and SelectRowOfId
    // finds it there.
    const LONG chosen = ChosenAction(dialog);
    RefreshActions(dialog);
    if (chosen >= 0)
        g_rememberedAction = SelectRowOfId(GetDlgItem(dialog, IDC_ACTION_LIST), chosen);
    UpdateActionButtons(dialog);
}

} // namespace

void ShowCaseManagementDialog(HWND parent, ClientRecord* client) {
    // Set before the dialog runs, since WM_INITDIALOG already reads it. The pointer is only
    // borrowed, so the client has to stay alive until the dialog ends.
    g_client = client;
    RunDialog(parent, IDD_CASE_MANAGEMENT, CaseManagementDialogProc);
}

// The list goes first: the buttons are set from its selection, which the refill clears and
// restores.
void RefreshActions(HWND dialog) {
    FillActionList(GetDlgItem(dialog, IDC_ACTION_LIST));
    UpdateActionButtons(dialog);
    SetNumberText(dialog, IDC_BILLABLE_DAY_COUNT, g_client->CountBillableDays(), L"%i");
    SetNumberText(dialog, IDC_ACTION_COUNT, g_client->CountActions(), L"%i");
}

void FillActionList(HWND list) {
    WaitCursor wait;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // A reference to the client's own list, not a copy; it is opened and closed here, so no caller
    // should be partway through walking it.
    WorkDayList& actions = g_client->WorkDays();
    actions.Open(kOrderByDate);
    for (int row = 0; !actions.IsEOF(); actions.MoveNext(), ++row) {
        WorkDayRecord* action = actions.Current();
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        // The id travels with the row, and ListRowId and SelectRowOfId depend on it to get from a
        // row to its action and back.
        item.lParam = action->Id();
        item.pszText = const_cast<LPWSTR>(action->get_workday_date());
        // The list has no sorting style, so the item lands at the index asked for and the row
        // counter still names it in the two calls below.
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetSubItemText(list, row, 1, action->get_action());
        SetSubItemText(list, row, 2, action->get_count() ? L"yes" : L"no");
    }
    actions.Close();
    // Still -1 until a row has been selected for the first time, and then the list opens with
    // nothing chosen.
    if (g_rememberedAction >= 0)
        SelectListRow(list, g_rememberedAction, true);
}

void UpdateActionButtons(HWND dialog) {
    const BOOL selected =
        SendDlgItemMessageW(dialog, IDC_ACTION_LIST, LVM_GETSELECTEDCOUNT, 0, 0) != 0;
    EnableWindow(GetDlgItem(dialog, IDC_DELETE), selected);
    EnableWindow(GetDlgItem(dialog, IDC_EDIT), selected);
}

INT_PTR CaseManagementDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Gets each message before the switch; what it handles goes no further.
    if (FollowOthersChanges(dialog, message, wParam, ShowOthersChanges))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        InitOkDialog(dialog);
        // Without its columns the list is not filled and other users' changes are not watched.
        if (!InsertActionColumns(GetDlgItem(dialog, IDC_ACTION_LIST)))
            return FALSE;
        RefreshActions(dialog);
        // Starts after the first fill, so ShowOthersChanges has a complete list to compare and
        // refill.
        WatchOthersChanges(dialog, *g_client->GetDatabase());
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != IDC_ACTION_LIST)
            return FALSE;
        OnActionListNotify(dialog, header);
        return TRUE;
    }
    case WM_COMMAND:
        // A counter and not a flag, because WM_COMMAND can arrive inside another one: edit fields
        // report changes of their text this way, and a command changes the count fields. The inner
        // one's end must not mark the outer one as finished. Every case leaves by break so that
        // the decrement below is reached.
        ++g_commandsRunning;
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(dialog, IDOK);
            break;
        case IDC_ADD:
            AddAction(dialog);
            break;
        case IDC_EDIT:
            EditRememberedAction(dialog);
            break;
        case IDC_DELETE:
            DeleteRememberedAction(dialog);
            break;
        default:
            break;
        }
        --g_commandsRunning;
        return TRUE;
    default:
        return FALSE;
    }
}
