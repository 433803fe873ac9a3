#include "app/case_list.h"

#include "app/backup_commands.h"
#include "app/case_list_resources.h"
#include "app/export_command.h"
#include "app/history_command.h"
#include "app/program_database.h"
#include "app/server_commands.h"
#include "app/tools_commands.h"
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "platform/adoce/adoce.h"
#include "platform/files/settings.h"
#include "storage/client_list.h"
#include "ui/client_account.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The row last reported as selected; never reset, not by a delete nor by a refill, so the
// case that moves into a deleted case's row is selected next.
int g_rememberedRow = -1;
HWND g_menuBar = nullptr;
SHACTIVATEINFO g_shellState{};

// The read ahead begins a moment after the refill, once the rows are drawn, then reads a slice
// whenever the loop has nothing else to do.
constexpr UINT_PTR kReadAheadTimer = 1;
// How often the list looks for other programs' and users' changes, to show them unasked.
constexpr UINT_PTR kOthersTimer = 2;
constexpr UINT kOthersCheckMs = 500;
// The list's own commands and notifications under way (each may run dialogs of its own, in
// whose loops the timers go on): the list is not refilled under them.
int g_handling = 0;
struct Handling {
    Handling() { ++g_handling; }
    ~Handling() { --g_handling; }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
};
constexpr UINT kReadAheadPauseMs = 50;

// The window's model lives from WM_INITDIALOG until the window is destroyed, kept with it.
CaseListModel* ModelOf(HWND window) {
    return reinterpret_cast<CaseListModel*>(GetWindowLongW(window, DWL_USER));
}

void DropModel(HWND window) {
    delete reinterpret_cast<CaseListModel*>(SetWindowLongW(window, DWL_USER, 0));
}

// The list asks for one cell's text.
void GiveCellText(CaseListModel& model, NMLVDISPINFOW* info) {
    LVITEMW& item = info->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return;
    item.pszText[0] = L'\0';
    const CaseRowTexts* row = model.ShownRow(item.iItem);
    if (!row)
        return;
    const std::wstring* const texts[] = {&row->date, &row->client, &row->act, &row->state,
                                         &row->payment};
    if (item.iSubItem < 0 || item.iSubItem >= static_cast<int>(std::size(texts)))
        return;
    const std::wstring& text = *texts[item.iSubItem];
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    text.copy(item.pszText, length);
    item.pszText[length] = L'\0';
}

void ShowRowsMoved(HWND window, CaseListModel& model, std::optional<LONG> chosen);

// A slice of the read ahead each time the loop is idle, until nothing is left to read.
void ReadKeysAhead(HWND window, CaseListModel& model) {
    const std::optional<LONG> chosen = model.CaseOnRow(g_rememberedRow);
    const bool more = model.ReadAheadSlice();
    if (model.TakeRowsMoved())
        ShowRowsMoved(window, model, chosen);
    if (more)
        SetTimer(window, kReadAheadTimer, 0, nullptr); // the next slice as soon as the loop is idle
    else
        KillTimer(window, kReadAheadTimer);
}

// A find that matches no case says so where the rows would be.
void ShowWhyEmpty(HWND list, const CaseListModel& model) {
    SendMessageW(list, LVM_SETEMPTYTEXT, 0,
                 reinterpret_cast<LPARAM>(model.FoundNothing() ? L"no case found" : nullptr));
}

// The header's arrow on the sorted column.
void ShowSortArrow(HWND list, const CaseListModel& model) {
    const auto columns = CaseListColumns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT;
        column.fmt = columns[static_cast<std::size_t>(i)].format;
        if (i == model.Column())
            column.fmt |= model.Down() ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(list, LVM_SETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

// Changes the order or the find and shows the rows in it, the remembered case selected where
// it went; a case the find hides is selected again when it shows again.
template <class Change> void RearrangeCases(HWND window, CaseListModel& model, Change change) {
    HWND list = GetDlgItem(window, IDC_CASE_LIST);
    const int row = change(model.FollowedCase(g_rememberedRow));
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, model.Rows(), 0);
    ShowWhyEmpty(list, model);
    g_rememberedRow = row;
    SelectListRow(list, g_rememberedRow, true);
    ShowSortArrow(list, model);
    UpdateCaseButtons(window);
    // An order the engine worked out is checked, and the next order's keys read, while idle.
    if (model.ReadAheadDue())
        SetTimer(window, kReadAheadTimer, kReadAheadPauseMs, nullptr);
}

// The rows of an unchecked order moved once the keys were read (a kept order whose file changed
// in a way its state did not tell, a value the engine's order took otherwise): the chosen case
// stays chosen where it went.
void ShowRowsMoved(HWND window, CaseListModel& model, std::optional<LONG> chosen) {
    HWND list = GetDlgItem(window, IDC_CASE_LIST);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, model.Rows(), 0);
    g_rememberedRow = model.RowOfCase(chosen);
    if (g_rememberedRow >= 0)
        SelectListRow(list, g_rememberedRow, true);
    UpdateCaseButtons(window);
}

// The order the user chose last, kept between runs; the date order when none was or the kept
// one is not an order of this list. The rows of that order are kept too, in a file of their
// own, for a start that finds the file as it was.
const std::wstring kSortColumnKey = L"caseList/sortColumn";
const std::wstring kSortDownKey = L"caseList/sortDown";
const std::string kKeptOrderFile = "case-order";

void RestoreSort(CaseListModel& model) {
    const int column = win::ReadSettingInt(kSortColumnKey, kDateColumn);
    const int down = win::ReadSettingInt(kSortDownKey, 0);
    const bool known = column >= kDateColumn && column <= kPayColumn && (down == 0 || down == 1);
    model.SetSort(known ? column : kDateColumn, known && down == 1);
    if (model.Column() == kDateColumn)
        return;
    if (std::optional<KeptCaseOrder> kept = DecodeKeptOrder(win::ReadSettingBlob(kKeptOrderFile)))
        model.OfferKeptOrder(std::move(*kept));
}

void KeepOrderForNextRun(CaseListModel& model) {
    const std::optional<KeptCaseOrder> kept = model.OrderToKeep();
    win::WriteSettingBlob(kKeptOrderFile, kept ? EncodeKeptOrder(*kept) : std::string());
}

// A tap on a header sorts by its column, a second one the other way round.
void SortByColumn(HWND window, CaseListModel& model, int column) {
    const bool down = column == model.Column() && !model.Down();
    RearrangeCases(window, model, [&](std::optional<LONG> followed) {
        return model.SortBy(column, down, followed);
    });
    win::WriteSettingInts({{kSortColumnKey, model.Column()}, {kSortDownKey, model.Down() ? 1 : 0}});
}

void FindCases(HWND window, CaseListModel& model, LPCWSTR text) {
    RearrangeCases(window, model, [&](std::optional<LONG> followed) {
        return model.Find(text ? text : L"", followed);
    });
}

bool InsertCaseColumns(HWND list) {
    const auto columns = CaseListColumns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const CaseListColumn& shown = columns[static_cast<std::size_t>(i)];
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = shown.format;
        column.cx = shown.width;
        column.pszText = const_cast<LPWSTR>(shown.text);
        if (SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column)) == -1)
            return false;
    }
    return true;
}

// The File menu names the open database: a file's path, or a server's database and host.
void NameDatabaseInMenu() {
    if (!g_menuBar || !g_database || !g_database->Path())
        return;
    std::wstring text = L"Database: ";
    for (wchar_t c : adoce::LocationForPeople(g_database->Path()))
        text += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(g_menuBar, SHCMBM_GETMENU, 0, 0));
    ModifyMenuW(menu, IDM_DATABASE_SHOWN, MF_BYCOMMAND | MF_STRING | MF_GRAYED, IDM_DATABASE_SHOWN,
                text.c_str());
}

BOOL InitCaseList(HWND window) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = window;
    info.dwFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&info);

    SHMENUBARINFO menuBar{};
    menuBar.cbSize = sizeof(menuBar);
    menuBar.hwndParent = window;
    menuBar.nToolBarId = IDR_MAIN_MENU;
    menuBar.hInstRes = g_hInst;
    SHCreateMenuBar(&menuBar);
    g_menuBar = menuBar.hwndMB;
    NameDatabaseInMenu();

    DropModel(window);
    auto* model = new CaseListModel(g_database);
    SetWindowLongW(window, DWL_USER, reinterpret_cast<LONG_PTR>(model));
    HWND list = GetDlgItem(window, IDC_CASE_LIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    if (!InsertCaseColumns(list))
        return FALSE;
    RestoreSort(*model);
    model->ClearFind();
    FillCaseList(list);
    UpdateCaseButtons(window);
    ShowSortArrow(list, *model);
    SetTimer(window, kOthersTimer, kOthersCheckMs, nullptr);
    return TRUE;
}

void RefreshCases(HWND window) {
    FillCaseList(GetDlgItem(window, IDC_CASE_LIST));
    UpdateCaseButtons(window);
}

// A new case exists with its defaults before the editor shows it, and stays when the editor
// is left at once. A case that could not be created has been told of, and is not shown.
void AddCase(HWND window, CaseListModel& model) {
    model.NoteCaseChange();
    ClientRecord client(g_database);
    if (!client.Created())
        return;
    model.NoteChangedCase(client.Id());
    LawyerInfoRecord lawyer(g_database);
    ShowClientEditor(window, &client, &lawyer);
    RefreshCases(window);
}

// Runs the editor on the case listed on the remembered row, found again by its id in a walk
// over the cases; nothing when there is no such row.
void EditRememberedCase(HWND window, CaseListModel& model) {
    const std::optional<LONG> chosen = model.CaseOnRow(g_rememberedRow);
    if (!chosen)
        return;
    ClientList cases(g_database);
    cases.Open();
    if (!cases.MoveToId(*chosen)) {
        cases.Close();
        TellChosenRecordGone(window, L"case");
        RefreshCases(window);
        return;
    }
    LawyerInfoRecord lawyer(g_database);
    model.NoteCaseChange();
    model.NoteChangedCase(*chosen);
    ShowClientEditor(window, cases.Current(), &lawyer);
    FillCaseList(GetDlgItem(window, IDC_CASE_LIST));
    cases.Close();
    UpdateCaseButtons(window);
}

// Asks, then deletes the case listed on the remembered row, selected or not.
void DeleteRememberedCase(HWND window, CaseListModel& model) {
    if (!ConfirmDelete(window))
        return;
    const std::optional<LONG> chosen = model.CaseOnRow(g_rememberedRow);
    if (!chosen)
        return;
    ClientList cases(g_database);
    cases.Open();
    const bool listed = cases.MoveToId(*chosen);
    if (listed) {
        model.NoteCaseChange();
        model.NoteChangedCase(*chosen);
        cases.DeleteClient(*chosen);
    }
    cases.Close();
    if (!listed)
        TellChosenRecordGone(window, L"case");
    RefreshCases(window);
}

// The client's account for the case listed on the remembered row, the case Edit would open.
void AccountOfRememberedCase(HWND window, const CaseListModel& model) {
    const std::optional<LONG> chosen = model.CaseOnRow(g_rememberedRow);
    if (!chosen) {
        MessageBoxW(window, L"Choose a case in the list first.", L"Account", MB_ICONASTERISK);
        return;
    }
    ClientRowWalk row(g_database);
    row.OpenCase(*chosen);
    const bool listed = !row.IsEOF();
    row.Close();
    if (!listed) {
        TellChosenRecordGone(window, L"case");
        RefreshCases(window);
        return;
    }
    ClientRecord client(g_database, *chosen);
    LawyerInfoRecord lawyer(g_database);
    const AccountTerms terms{client.get_pay_type(), client.get_currency()};
    MakeClientAccount(window, client, lawyer, terms);
}

// The history of the case on the remembered row; nothing without a chosen case.
void HistoryOfRememberedCase(HWND window, CaseListModel& model) {
    const std::optional<LONG> chosen = model.CaseOnRow(g_rememberedRow);
    if (!chosen)
        return;
    ClientRecord client(g_database, *chosen);
    // Each text is the record's until its next read: copied one after the other.
    std::wstring name = client.get_lname();
    name += L" ";
    name += client.get_fname();
    HistoryCommand(window, *g_database, *chosen, name);
    RefreshCases(window); // a value put back is a change of the list's too
}

void OnCaseListCommand(HWND window, CaseListModel& model, WORD command) {
    switch (command) {
    case IDC_ADD:
        AddCase(window, model);
        break;
    case IDC_EDIT:
        EditRememberedCase(window, model);
        break;
    case IDC_DELETE:
        DeleteRememberedCase(window, model);
        break;
    case IDM_EXIT:
        PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    case IDM_BACK_UP:
        BackUpCommand(window, *g_database);
        break;
    case IDM_EXPORT:
        ExportCommand(window, *g_database);
        break;
    case IDM_ACCOUNT:
        AccountOfRememberedCase(window, model);
        break;
    case IDM_RESTORE:
        if (RestoreCommand(window, *g_database))
            RefreshCases(window);
        break;
    case IDM_HISTORY:
        HistoryOfRememberedCase(window, model);
        break;
    case IDM_COPY_TO_SERVER:
        CopyToServerCommand(window, *g_database);
        break;
    case IDM_CONNECT_SERVER:
        ConnectToServerCommand(window);
        break;
    case IDM_USE_LOCAL_FILE:
        UseLocalFileCommand(window);
        break;
    case IDM_FIND:
        SendDlgItemMessageW(window, IDC_CASE_LIST, LVM_SHOWFINDFIELD, TRUE,
                            reinterpret_cast<LPARAM>(L"Find"));
        // What find looks in is read while the user types the first key.
        model.WantReadAhead();
        if (model.NeedsKeysForFind())
            SetTimer(window, kReadAheadTimer, 0, nullptr);
        break;
    default:
        RunToolsCommand(window, command, g_database);
        break;
    }
}

void OnCaseListNotify(HWND window, CaseListModel& model, const NMHDR* header) {
    if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if (change->uNewState & LVIS_SELECTED) {
            g_rememberedRow = change->iItem;
            model.StopFollowingHidden();
        }
        UpdateCaseButtons(window);
    } else if (header->code == LVN_ITEMACTIVATE) {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_EDIT, 0), 0);
    } else if (header->code == LVN_ODCACHEHINT) {
        const auto* hint = reinterpret_cast<const NMLVCACHEHINT*>(header);
        model.ExpectRows(hint->iFrom, hint->iTo);
    } else if (header->code == LVN_GETDISPINFOW) {
        GiveCellText(model, reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header)));
    } else if (header->code == LVN_COLUMNCLICK) {
        SortByColumn(window, model, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
    } else if (header->code == LVN_FINDCHANGED) {
        FindCases(window, model, reinterpret_cast<const NMLVFINDCHANGEW*>(header)->pszText);
    }
}

} // namespace

// The walk reads the ids alone; each row's texts follow when the list shows the row. In an
// order or a find of the user's, the remembered case keeps its selection wherever it goes; one
// that is gone leaves the selection on its row, as in the listed order.
void FillCaseList(HWND list) {
    CaseListModel* model = ModelOf(GetParent(list));
    if (!model)
        return;
    WaitCursor wait;
    const std::optional<LONG> followed =
        model->Listed() ? std::nullopt : model->FollowedCase(g_rememberedRow);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    if (const int row = model->Refill(followed); row >= 0)
        g_rememberedRow = row;
    SendMessageW(list, LVM_SETITEMCOUNT, model->Rows(), 0);
    ShowWhyEmpty(list, *model);
    if (g_rememberedRow >= 0)
        SelectListRow(list, g_rememberedRow, true);
    if (model->ReadAheadDue())
        SetTimer(GetParent(list), kReadAheadTimer, kReadAheadPauseMs, nullptr);
}

void ShowOthersChanges(HWND window) {
    CaseListModel* model = ModelOf(window);
    if (!model || g_handling > 0 || !model->OthersChanged())
        return;
    HWND list = GetDlgItem(window, IDC_CASE_LIST);
    const std::optional<LONG> chosen = model->CaseOnRow(g_rememberedRow);
    const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    const int before = g_rememberedRow;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    model->Refill(chosen);
    const int row = model->RowOfCase(chosen);
    SendMessageW(list, LVM_SETITEMCOUNT, model->Rows(), 0);
    ShowWhyEmpty(list, *model);
    // What the user looks at stays where it was: the chosen case on its line of the screen
    // (a case gone leaves no selection), the rows around it as far as they are still there.
    g_rememberedRow = chosen && row >= 0 ? row : -1;
    const int rows = static_cast<int>(model->Rows());
    int first = chosen && row >= 0 ? top + (row - before) : top;
    first = std::max(0, std::min(first, rows - 1));
    if (rows > 0) {
        SendMessageW(list, LVM_ENSUREVISIBLE, rows - 1, FALSE);
        SendMessageW(list, LVM_ENSUREVISIBLE, first, FALSE);
    }
    if (g_rememberedRow >= 0)
        SelectListRow(list, g_rememberedRow, false);
    UpdateCaseButtons(window);
    if (model->ReadAheadDue())
        SetTimer(window, kReadAheadTimer, kReadAheadPauseMs, nullptr);
}

int CaseKeyWalkSlices(HWND window) {
    const CaseListModel* model = ModelOf(window);
    return model ? model->KeyWalkSlices() : 0;
}

void UpdateCaseButtons(HWND window) {
    const BOOL selected =
        SendDlgItemMessageW(window, IDC_CASE_LIST, LVM_GETSELECTEDCOUNT, 0, 0) != 0;
    // What the user's role on a server forbids is greyed; the server refuses it anyway.
    const adoce::Permissions may = g_database && g_database->Path()
                                       ? adoce::PermissionsOn(g_database->Path())
                                       : adoce::Permissions{};
    EnableWindow(GetDlgItem(window, IDC_ADD), may.addCases);
    EnableWindow(GetDlgItem(window, IDC_DELETE), selected && may.deleteCases);
    EnableWindow(GetDlgItem(window, IDC_EDIT), selected);
    if (!g_menuBar)
        return;
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(g_menuBar, SHCMBM_GETMENU, 0, 0));
    const auto allow = [&](UINT command, bool allowed) {
        EnableMenuItem(menu, command, MF_BYCOMMAND | (allowed ? MF_ENABLED : MF_GRAYED));
    };
    allow(IDC_ADD, may.addCases);
    allow(IDC_DELETE, may.deleteCases);
    allow(IDM_RESTORE, may.lawyers);
    allow(IDM_LAWYER_INFO, may.lawyers);
}

// Routes the window's messages to its model. The model goes with the window, not at WM_CLOSE:
// a command's own dialog may take the posted close while the command still holds the model.
INT_PTR CaseListDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return InitCaseList(window);
    CaseListModel* model = ModelOf(window);
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != IDC_CASE_LIST)
            return FALSE;
        const Handling handling;
        if (model)
            OnCaseListNotify(window, *model, header);
        else if (header->code == LVN_ITEMCHANGED)
            UpdateCaseButtons(window);
        return TRUE;
    }
    case WM_COMMAND: {
        const Handling handling;
        if (model)
            OnCaseListCommand(window, *model, LOWORD(wParam));
        return TRUE;
    }
    case WM_ACTIVATE:
        SHHandleWMActivate(window, wParam, lParam, &g_shellState, 0);
        return FALSE;
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(window, wParam, lParam, &g_shellState);
        return FALSE;
    case WM_TIMER:
        if (wParam == kReadAheadTimer) {
            if (model)
                ReadKeysAhead(window, *model);
            else
                KillTimer(window, kReadAheadTimer);
        } else if (wParam == kOthersTimer) {
            ShowOthersChanges(window);
        }
        return TRUE;
    case WM_CLOSE:
        KillTimer(window, kReadAheadTimer);
        KillTimer(window, kOthersTimer);
        DestroyWindow(g_menuBar);
        g_menuBar = nullptr;
        EndDialog(window, LOWORD(wParam));
        return FALSE;
    case WM_DESTROY:
        KillTimer(window, kReadAheadTimer);
        KillTimer(window, kOthersTimer);
        if (model)
            KeepOrderForNextRun(*model);
        DropModel(window);
        return FALSE;
    default:
        return FALSE;
    }
}
