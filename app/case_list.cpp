#include "app/case_list.h"

#include "app/backup_commands.h"
#include "app/case_order.h"
#include "app/export_command.h"
#include "app/startup.h"
#include "app/tools_commands.h"
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/payment_text.h"
#include "platform/win/settings.h"
#include "platform/win/templates.h"
#include "storage/client_list.h"
#include "ui/client_account.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;

// The list holds only the number of cases and asks for the texts of the rows it shows, so
// that a refill costs one walk over the ids, whatever the number of cases.
// clang-format off
const DialogItem kCaseListItems[] = {
    // text,     id,            class,        style,                                         x,   y,  cx,  cy
    {L"",        IDC_CASE_LIST, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                              LVS_OWNERDATA | WS_VISIBLE | WS_TABSTOP,       0,   0, 160, 151},
    {L"Add",     IDC_ADD,       WC_BUTTONW,   kButton,                                       1, 152,  38,  12},
    {L"Edit",    IDC_EDIT,      WC_BUTTONW,   kButton,                                      40, 152,  39,  12},
    {L"Delete",  IDC_DELETE,    WC_BUTTONW,   kButton,                                      80, 152,  34,  12},
};
// clang-format on
const DialogTemplate kCaseListTemplate = {
    L"Lexora",     DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 166, 8, L"Tahoma",
    kCaseListItems};
const ResourceRegistration kCaseListResource{RT_DIALOG, IDD_CASE_LIST, kCaseListTemplate};

const MenuItemTemplate kFileItems[] = {
    {L"Add", IDC_ADD, MF_STRING},
    {L"Edit", IDC_EDIT, MF_STRING},
    {L"Delete", IDC_DELETE, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {L"Back up...", IDM_BACK_UP, MF_STRING},
    {L"Restore...", IDM_RESTORE, MF_STRING},
    {L"Ex&port...", IDM_EXPORT, MF_STRING},
    {L"Find...\tCtrl+F", IDM_FIND, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {L"Exit", IDM_EXIT, MF_STRING},
};
const MenuItemTemplate kToolsItems[] = {
    {L"Info about the lawyer...", IDM_LAWYER_INFO, MF_STRING},
    {L"Statistics...", IDM_STATISTICS, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {L"A&ccount...", IDM_ACCOUNT, MF_STRING}, // "Actual size" keeps its letter a
    {L"Backups...", IDM_BACKUPS, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {L"Zoom in\tCtrl++", IDM_ZOOM_IN, MF_STRING},
    {L"Zoom out\tCtrl+-", IDM_ZOOM_OUT, MF_STRING},
    {L"Actual size\tCtrl+0", IDM_ZOOM_ACTUAL, MF_STRING},
};
const MenuItemTemplate kHelpItems[] = {
    {L"Help contents...", IDM_HELP_CONTENTS, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {L"About...", IDM_ABOUT, MF_STRING},
};
const MenuPopupTemplate kMainMenuEntries[] = {
    {L"File", IDM_FILE, kFileItems},
    {L"Tools", IDM_TOOLS, kToolsItems},
    {L"Help", IDM_HELP, kHelpItems},
};
const MenuTemplate kMainMenu = {kMainMenuEntries};
constexpr BYTE kDropDown = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
const MenuBarButton kMainMenuBarButtons[] = {
    {I_IMAGENONE, IDM_FILE, TBSTATE_ENABLED, kDropDown, IDS_FILE, 0},
    {I_IMAGENONE, IDM_TOOLS, TBSTATE_ENABLED, kDropDown, IDS_TOOLS, 1},
    {I_IMAGENONE, IDM_HELP, TBSTATE_ENABLED, kDropDown, IDS_HELP, 2},
};
const MenuBarTemplate kMainMenuBar = {IDR_MAIN_MENU, kMainMenuBarButtons};
const StringResource kMainMenuStrings[] = {
    {IDS_TOOLS, L"Tools"},
    {IDS_HELP, L"Help"},
    {IDS_FILE, L"File"},
};
const ResourceRegistration kMainMenuResource{RT_MENU, IDR_MAIN_MENU, kMainMenu};
const ResourceRegistration kMainMenuBarResource{RT_MENUBAR, IDR_MAIN_MENU, kMainMenuBar};
const ResourceRegistration kMainMenuStringResources{kMainMenuStrings};

struct CaseColumn {
    LPCWSTR text;
    int width;
    int format;
};
// The date column is wide enough for a date with a four-digit year.
const CaseColumn kCaseColumns[] = {
    {L"Date", 70, LVCFMT_RIGHT},  {L"Client", 90, LVCFMT_LEFT}, {L"Case", 150, LVCFMT_LEFT},
    {L"Status", 70, LVCFMT_LEFT}, {L"Pay", 90, LVCFMT_LEFT},
};

constexpr int kCompanyNameShown = 10;

// The row last reported as selected; never reset, not by a delete nor by a refill, so the
// case that moves into a deleted case's row is selected next.
int g_rememberedRow = -1;
HWND g_menuBar = nullptr;
SHACTIVATEINFO g_shellState{};

// A company shows at most ten characters of its first field and its name; a person the last
// name and the initials, the text ending at the first missing initial ("L " without a first
// name, "L P. " without a middle name). Appended to text.
template <class Client> void AppendClientText(Client& client, std::wstring& text) {
    if (client.get_juvenile()) {
        const std::wstring first = client.get_fname(); // a text lives until the next read
        text.append(first, 0, kCompanyNameShown);
        text += L' ';
        text += client.get_lname();
        return;
    }
    text += client.get_lname();
    text += L' ';
    const WCHAR firstInitial = client.get_fname()[0];
    if (firstInitial == L'\0')
        return;
    text += firstInitial;
    text += L". ";
    const WCHAR middleInitial = client.get_mname()[0];
    if (middleInitial == L'\0')
        return;
    text += middleInitial;
    text += L'.';
}

template <class Client> std::wstring ClientText(Client& client) {
    std::wstring text;
    AppendClientText(client, text);
    return text;
}

// The cases of the last refill in list order, and the texts of the rows shown since; a row's
// texts are read, as the refill read them, when the list first shows it. The kept texts are
// bounded: beyond a few screens they are dropped and read again when shown again.
constexpr std::size_t kKeptRows = 512;
std::vector<LONG> g_listedCases;
std::unordered_map<int, CaseRowTexts> g_shownRows;

// The user's order and find; the rows show the listed cases in it. A case that a find hides
// while it is the remembered one is followed until it shows again.
CaseOrder g_order;
std::optional<LONG> g_hiddenCase;

// The case shown on a row, if any.
std::optional<LONG> CaseOnRow(int row) {
    const int place = g_order.CaseAt(row);
    if (place < 0)
        return std::nullopt;
    return g_listedCases[static_cast<std::size_t>(place)];
}

int RowOfCase(std::optional<LONG> id) {
    if (!id)
        return -1;
    const auto found = std::find(g_listedCases.begin(), g_listedCases.end(), *id);
    return found == g_listedCases.end()
               ? -1
               : g_order.RowOf(static_cast<int>(found - g_listedCases.begin()));
}

// The case the selection stays with when the rows change.
std::optional<LONG> FollowedCase() {
    const std::optional<LONG> shown = CaseOnRow(g_rememberedRow);
    return shown ? shown : g_hiddenCase;
}

const CaseRowTexts* ShownRow(int row) {
    const std::optional<LONG> id = CaseOnRow(row);
    if (!id)
        return nullptr;
    const auto found = g_shownRows.find(row);
    if (found != g_shownRows.end())
        return &found->second;
    if (g_shownRows.size() >= kKeptRows)
        g_shownRows.clear();
    ClientRecord client(g_database, *id);
    CaseRowTexts& texts = g_shownRows[row];
    ReadCaseRow(client, texts);
    return &texts;
}

// The list asks for one cell's text.
void GiveCellText(NMLVDISPINFOW* info) {
    LVITEMW& item = info->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return;
    item.pszText[0] = L'\0';
    const CaseRowTexts* row = ShownRow(item.iItem);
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

// The place in the refill's walk of each listed case, made on first need after a refill.
CasePlaces g_places;

const CasePlaces& ListedPlaces() {
    if (g_places.Empty() && !g_listedCases.empty())
        g_places.Assign(g_listedCases);
    return g_places;
}

// A row's names, each read once for the client text and for find; the strings keep their
// memory from row to row.
struct RowNames {
    std::wstring lname;
    std::wstring fname;
    std::wstring mname;
    bool juvenile = false;
    void Read(ClientRows& rows) {
        lname = rows.get_lname();
        fname = rows.get_fname();
        mname = rows.get_mname();
        juvenile = rows.get_juvenile();
    }
    bool get_juvenile() const { return juvenile; }
    LPCWSTR get_lname() const { return lname.c_str(); }
    LPCWSTR get_fname() const { return fname.c_str(); }
    LPCWSTR get_mname() const { return mname.c_str(); }
};

// What find and the order read of every listed case, in one walk over the rows that may be
// cut into slices: read ahead while the loop is idle after a refill, so that the first key
// typed or header tapped finds it read. It holds while the file's change count stays as it was
// when the walk began.
struct KeyRead {
    explicit KeyRead(Database* database) : rows(database) {}
    ClientRows rows;
    RowNames names;
    CaseKeys keys;
    std::int64_t changeCount = 0;
};
std::unique_ptr<KeyRead> g_keyRead;
std::int64_t g_keysChangeCount = 0; // when the order's keys were read
int g_keyWalks = 0;                 // slices of walks over every case, for the tests

// The walk begins a moment after the refill, once the rows are drawn, then reads a slice
// whenever the loop has nothing else to do.
constexpr UINT_PTR kReadAheadTimer = 1;
constexpr UINT kReadAheadPauseMs = 50;
constexpr std::size_t kReadAheadSlice = 2000; // rows: a few ms
// Only once the user has sorted or looked for something in this window, or it shows an order
// kept from before: a list kept in the date order reads its rows and nothing more.
bool g_readAheadWanted = false;

void StartKeyRead() {
    g_keyRead = std::make_unique<KeyRead>(g_database);
    g_keyRead->changeCount = g_database->ChangeCount();
    g_keyRead->keys = CaseKeys(g_listedCases.size());
    g_keyRead->rows.Open();
}

void StopKeyRead() {
    if (g_keyRead)
        g_keyRead->rows.Close();
    g_keyRead.reset();
}

// Reads up to count more rows of the walk; true at its end. What find looks in holds the
// client text, the case text and the names, folded together: folding goes character by
// character, so the parts fold as they would apart.
bool ReadKeyRows(ClientRows& rows, RowNames& names, CaseKeys& keys, std::size_t count) {
    const auto& places = ListedPlaces();
    std::wstring& texts = keys.Texts();
    for (; count > 0 && !rows.IsEOF(); rows.MoveNext(), --count) {
        const std::int64_t place = places.Find(rows.Id());
        if (place < 0)
            continue;
        names.Read(rows);
        const std::size_t start = texts.size();
        AppendClientText(names, texts);
        const std::size_t clientLength = texts.size() - start;
        texts += L'\n';
        texts += rows.get_act();
        const std::size_t actLength = texts.size() - start - clientLength - 1;
        for (const std::wstring* name : {&names.lname, &names.fname, &names.mname}) {
            texts += L'\n';
            texts += *name;
        }
        keys.Add(static_cast<std::size_t>(place), start, clientLength, actLength,
                 rows.get_status());
    }
    return rows.IsEOF();
}

bool ReadKeyRows(std::size_t count) {
    ++g_keyWalks;
    return ReadKeyRows(g_keyRead->rows, g_keyRead->names, g_keyRead->keys, count);
}

// Hands the keys of a finished walk to the order; false when the file changed since the walk
// began (unless taken anyway), and the walk is dropped.
bool FinishKeyRead(bool anyway = false) {
    const bool current = anyway || g_keyRead->changeCount == g_database->ChangeCount();
    if (current) {
        g_order.SetKeys(std::move(g_keyRead->keys), false);
        g_keysChangeCount = g_keyRead->changeCount;
    }
    StopKeyRead();
    return current;
}

// Every listed case's payment rank, from one statement over all cases read like the texts, in
// slices while the loop is idle once the user has sorted by payment in the window, or at once.
struct RankRead {
    explicit RankRead(Database* database) : walk(database) {}
    PaymentStatusWalk walk;
    std::vector<int> ranks;
    std::int64_t changeCount = 0;
};
std::unique_ptr<RankRead> g_rankRead;
bool g_rankReadAheadWanted = false;
constexpr std::size_t kRankReadAheadSlice = 2000; // cases: some ms

void StartRankRead() {
    g_rankRead = std::make_unique<RankRead>(g_database);
    g_rankRead->changeCount = g_database->ChangeCount();
    g_rankRead->ranks.assign(g_listedCases.size(), -1);
    g_rankRead->walk.Open();
}

void StopRankRead() {
    if (g_rankRead)
        g_rankRead->walk.Close();
    g_rankRead.reset();
}

// Reads up to count more cases of the walk; true at its end.
bool ReadRankRows(std::size_t count) {
    const auto& places = ListedPlaces();
    PaymentStatusWalk& walk = g_rankRead->walk;
    for (; count > 0 && !walk.IsEOF(); walk.MoveNext(), --count) {
        const CasePaymentStatus status = walk.Current();
        const std::int64_t place = places.Find(status.id);
        if (place >= 0)
            g_rankRead->ranks[static_cast<std::size_t>(place)] =
                PaymentRank(status.payType, status.status);
    }
    return walk.IsEOF();
}

// Hands the ranks of a finished walk to the order, as FinishKeyRead hands the keys. A case the
// statement did not give (a file whose tables it cannot read) is asked on its own, as its row
// shows it.
bool FinishRankRead(bool anyway = false) {
    const bool current = anyway || g_rankRead->changeCount == g_database->ChangeCount();
    if (current) {
        std::vector<int>& ranks = g_rankRead->ranks;
        for (std::size_t i = 0; i < ranks.size(); ++i)
            if (ranks[i] < 0) {
                ClientRecord client(g_database, g_listedCases[i]);
                ranks[i] = CasePaymentRank(client);
            }
        g_order.SetPayRanks(ranks);
    }
    StopRankRead();
    return current;
}

// A slice of the reading each time the loop is idle: the keys, the payment ranks once the user
// has sorted by payment, then the order of one more column, until nothing is left. Keys that
// the file's changes overtook are left for the next tap or key to read again.
void ReadKeysAhead(HWND window) {
    if (g_listedCases.empty()) {
        StopKeyRead();
        StopRankRead();
        KillTimer(window, kReadAheadTimer);
        return;
    }
    SetTimer(window, kReadAheadTimer, 0, nullptr); // the next slice as soon as the loop is idle
    if (!g_order.HasTexts()) {
        if (!g_keyRead)
            StartKeyRead();
        if (ReadKeyRows(kReadAheadSlice))
            FinishKeyRead();
        return;
    }
    const bool current = g_keysChangeCount == g_database->ChangeCount();
    if (current && g_rankReadAheadWanted && !g_order.HasPayRanks()) {
        if (!g_rankRead)
            StartRankRead();
        if (ReadRankRows(kRankReadAheadSlice))
            FinishRankRead();
        return;
    }
    if (!current || !g_order.SortAhead()) {
        StopRankRead();
        KillTimer(window, kReadAheadTimer);
    }
}

// The case that an edit, an add or a delete of the list is about to change, noted while the
// keys are as the file is: the refill after it keeps every other case's keys, read again only
// when something outside this program (another program, a restore) changed the file meanwhile.
// The editor writes only its own case's rows (and the lawyer's, which no key holds).
struct CaseChange {
    std::optional<LONG> id; // once known
    std::int64_t outsideCount = 0;
};
std::optional<CaseChange> g_caseChange;

void NoteCaseChange() {
    g_caseChange.reset();
    if (g_order.HasTexts() && g_keysChangeCount == g_database->ChangeCount())
        g_caseChange = CaseChange{std::nullopt, g_database->OutsideChangeCount()};
}

void NoteChangedCase(LONG id) {
    if (g_caseChange)
        g_caseChange->id = id;
}

// The keys of the refill before, with the cases they belong to.
struct KeptKeys {
    CaseKeys keys;
    bool withRanks = false;
    std::vector<LONG> listed;
    LONG changed = 0;
    std::int64_t outsideCount = 0; // when the keys were last known to be as the file
};

std::optional<KeptKeys> TakeKeysBeforeRefill() {
    std::optional<CaseChange> change = std::exchange(g_caseChange, std::nullopt);
    if (!change || !change->id || !g_order.HasTexts())
        return std::nullopt;
    KeptKeys kept;
    kept.keys = g_order.TakeKeys(kept.withRanks);
    kept.listed = g_listedCases;
    kept.changed = *change->id;
    kept.outsideCount = change->outsideCount;
    return kept;
}

// Gives the order the kept keys at the cases' new places and the changed case's read again;
// nothing when a listed case has no kept key or the file changed from outside after all.
void KeepKeys(KeptKeys kept) {
    CasePlaces before;
    before.Assign(kept.listed);
    std::vector<std::int64_t> oldPlaces(g_listedCases.size());
    for (std::size_t place = 0; place < g_listedCases.size(); ++place) {
        const LONG id = g_listedCases[place];
        oldPlaces[place] = id == kept.changed ? -1 : before.Find(id);
        if (oldPlaces[place] < 0 && id != kept.changed)
            return;
    }
    const std::int64_t count = g_database->ChangeCount();
    if (g_database->OutsideChangeCount() != kept.outsideCount)
        return;
    CaseKeys keys = std::move(kept.keys).Rearranged(oldPlaces);
    ClientRows rows(g_database);
    RowNames names;
    rows.OpenCase(kept.changed);
    ReadKeyRows(rows, names, keys, g_listedCases.size() + 1);
    rows.Close();
    const std::int64_t changedPlace = ListedPlaces().Find(kept.changed);
    if (kept.withRanks && changedPlace >= 0) {
        ClientRecord client(g_database, kept.changed);
        keys.SetPayRank(static_cast<std::size_t>(changedPlace), CasePaymentRank(client));
    }
    g_order.SetKeys(std::move(keys), kept.withRanks);
    g_keysChangeCount = count;
}

// Reads what the order and the find need of every listed case and the read ahead has not
// given: the rest of their rows, and their payment ranks only for an order by payment. Keys
// read before the file last changed are read again.
void ReadCaseKeys() {
    if (g_order.HasTexts() && g_keysChangeCount != g_database->ChangeCount())
        g_order.Reset(g_listedCases.size());
    if (!g_order.NeedsTexts() && !g_order.NeedsPayRanks())
        return;
    WaitCursor wait;
    // A walk that another program's writes overtook is read once more, then taken.
    for (int walk = 0; g_order.NeedsTexts(); ++walk) {
        if (!g_keyRead)
            StartKeyRead();
        ReadKeyRows(g_listedCases.size() + 1);
        FinishKeyRead(walk > 0);
    }
    for (int walk = 0; walk < 2 && g_order.NeedsPayRanks(); ++walk) {
        if (!g_rankRead)
            StartRankRead();
        ReadRankRows(g_listedCases.size() + 1);
        FinishRankRead(walk > 0);
    }
}

// A find that matches no case says so where the rows would be.
void ShowWhyEmpty(HWND list) {
    const bool nothingFound = g_order.Finding() && g_order.Rows() == 0;
    SendMessageW(list, LVM_SETEMPTYTEXT, 0,
                 reinterpret_cast<LPARAM>(nothingFound ? L"no case found" : nullptr));
}

// The header's arrow on the sorted column.
void ShowSortArrow(HWND list) {
    for (int i = 0; i < static_cast<int>(std::size(kCaseColumns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT;
        column.fmt = kCaseColumns[i].format;
        if (i == g_order.Column())
            column.fmt |= g_order.Down() ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(list, LVM_SETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

// Changes the order or the find and shows the rows in it, the remembered case selected where
// it went; a case the find hides is selected again when it shows again.
template <class Change> void RearrangeCases(HWND window, Change change) {
    HWND list = GetDlgItem(window, IDC_CASE_LIST);
    const std::optional<LONG> followed = FollowedCase();
    change();
    g_readAheadWanted = true;
    ReadCaseKeys();
    g_order.Arrange();
    g_shownRows.clear();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, g_order.Rows(), 0);
    ShowWhyEmpty(list);
    g_rememberedRow = RowOfCase(followed);
    g_hiddenCase = g_rememberedRow < 0 ? followed : std::nullopt;
    SelectListRow(list, g_rememberedRow, true);
    ShowSortArrow(list);
    UpdateCaseButtons(window);
}

// The order the user chose last, kept between runs; the date order when none was or the kept
// one is not an order of this list.
const std::wstring kSortColumnKey = L"caseList/sortColumn";
const std::wstring kSortDownKey = L"caseList/sortDown";

void RestoreSort() {
    const int column = win::ReadSettingInt(kSortColumnKey, kDateColumn);
    const int down = win::ReadSettingInt(kSortDownKey, 0);
    const bool known = column >= kDateColumn && column <= kPayColumn && (down == 0 || down == 1);
    g_order.SortBy(known ? column : kDateColumn, known && down == 1);
}

// A tap on a header sorts by its column, a second one the other way round.
void SortByColumn(HWND window, int column) {
    const bool down = column == g_order.Column() && !g_order.Down();
    if (column == kPayColumn)
        g_rankReadAheadWanted = true;
    RearrangeCases(window, [&] { g_order.SortBy(column, down); });
    win::WriteSettingInts(
        {{kSortColumnKey, g_order.Column()}, {kSortDownKey, g_order.Down() ? 1 : 0}});
}

void FindCases(HWND window, LPCWSTR text) {
    RearrangeCases(window, [&] { g_order.Find(text ? text : L""); });
}

bool InsertCaseColumns(HWND list) {
    for (int i = 0; i < static_cast<int>(std::size(kCaseColumns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = kCaseColumns[i].format;
        column.cx = kCaseColumns[i].width;
        column.pszText = const_cast<LPWSTR>(kCaseColumns[i].text);
        if (SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column)) == -1)
            return false;
    }
    return true;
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

    HWND list = GetDlgItem(window, IDC_CASE_LIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    if (!InsertCaseColumns(list))
        return FALSE;
    RestoreSort();
    g_order.Find(L"");
    g_hiddenCase.reset();
    FillCaseList(list);
    UpdateCaseButtons(window);
    ShowSortArrow(list);
    return TRUE;
}

void RefreshCases(HWND window) {
    FillCaseList(GetDlgItem(window, IDC_CASE_LIST));
    UpdateCaseButtons(window);
}

// A new case exists with its defaults before the editor shows it, and stays when the editor
// is left at once. A case that could not be created has been told of, and is not shown.
void AddCase(HWND window) {
    NoteCaseChange();
    ClientRecord client(g_database);
    if (!client.Created())
        return;
    NoteChangedCase(client.Id());
    LawyerInfoRecord lawyer(g_database);
    ShowClientEditor(window, &client, &lawyer);
    RefreshCases(window);
}

// Runs the editor on the case listed on the remembered row, found again by its id in a walk
// over the cases; nothing when there is no such row.
void EditRememberedCase(HWND window) {
    const std::optional<LONG> chosen = CaseOnRow(g_rememberedRow);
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
    NoteCaseChange();
    NoteChangedCase(*chosen);
    ShowClientEditor(window, cases.Current(), &lawyer);
    FillCaseList(GetDlgItem(window, IDC_CASE_LIST));
    cases.Close();
    UpdateCaseButtons(window);
}

// Asks, then deletes the case listed on the remembered row, selected or not.
void DeleteRememberedCase(HWND window) {
    if (!ConfirmDelete(window))
        return;
    const std::optional<LONG> chosen = CaseOnRow(g_rememberedRow);
    if (!chosen)
        return;
    ClientList cases(g_database);
    cases.Open();
    const bool listed = cases.MoveToId(*chosen);
    if (listed) {
        NoteCaseChange();
        NoteChangedCase(*chosen);
        cases.DeleteClient(*chosen);
    }
    cases.Close();
    if (!listed)
        TellChosenRecordGone(window, L"case");
    RefreshCases(window);
}

// The client's account for the case listed on the remembered row, the case Edit would open.
void AccountOfRememberedCase(HWND window) {
    const std::optional<LONG> chosen = CaseOnRow(g_rememberedRow);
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

void OnCaseListCommand(HWND window, WORD command) {
    switch (command) {
    case IDC_ADD:
        AddCase(window);
        break;
    case IDC_EDIT:
        EditRememberedCase(window);
        break;
    case IDC_DELETE:
        DeleteRememberedCase(window);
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
        AccountOfRememberedCase(window);
        break;
    case IDM_RESTORE:
        if (RestoreCommand(window, *g_database))
            RefreshCases(window);
        break;
    case IDM_FIND:
        SendDlgItemMessageW(window, IDC_CASE_LIST, LVM_SHOWFINDFIELD, TRUE,
                            reinterpret_cast<LPARAM>(L"Find"));
        // What find looks in is read while the user types the first key.
        g_readAheadWanted = true;
        if (!g_order.HasTexts() && !g_listedCases.empty())
            SetTimer(window, kReadAheadTimer, 0, nullptr);
        break;
    default:
        RunToolsCommand(window, command, g_database);
        break;
    }
}

void OnCaseListNotify(HWND window, const NMHDR* header) {
    if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if (change->uNewState & LVIS_SELECTED) {
            g_rememberedRow = change->iItem;
            g_hiddenCase.reset();
        }
        UpdateCaseButtons(window);
    } else if (header->code == LVN_ITEMACTIVATE) {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_EDIT, 0), 0);
    } else if (header->code == LVN_GETDISPINFOW) {
        GiveCellText(reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header)));
    } else if (header->code == LVN_COLUMNCLICK) {
        SortByColumn(window, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
    } else if (header->code == LVN_FINDCHANGED) {
        FindCases(window, reinterpret_cast<const NMLVFINDCHANGEW*>(header)->pszText);
    }
}

} // namespace

void ReadCaseRow(ClientRecord& client, CaseRowTexts& row) {
    row.date = client.get_date_case();
    row.client = ClientText(client);
    row.act = client.get_act();
    row.state = client.get_status() ? L"in work" : L"";
    row.payment = CasePaymentText(client);
}

// The walk reads the ids alone; each row's texts follow when the list shows the row. In an
// order or a find of the user's, the remembered case keeps its selection wherever it goes; one
// that is gone leaves the selection on its row, as in the listed order.
void FillCaseList(HWND list) {
    WaitCursor wait;
    const std::optional<LONG> followed = g_order.Listed() ? std::nullopt : FollowedCase();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    StopKeyRead();
    StopRankRead();
    std::optional<KeptKeys> kept = TakeKeysBeforeRefill();
    g_listedCases.clear();
    g_places = {};
    g_shownRows.clear();
    ClientList cases(g_database);
    cases.Open();
    for (; !cases.IsEOF(); cases.MoveNext())
        g_listedCases.push_back(cases.Current()->Id());
    cases.Close();
    g_order.Reset(g_listedCases.size());
    if (kept)
        KeepKeys(std::move(*kept));
    if (!g_order.Listed()) {
        ReadCaseKeys();
        g_order.Arrange();
        if (const int row = RowOfCase(followed); row >= 0) {
            g_rememberedRow = row;
            g_hiddenCase.reset();
        }
    }
    SendMessageW(list, LVM_SETITEMCOUNT, g_order.Rows(), 0);
    ShowWhyEmpty(list);
    if (g_rememberedRow >= 0)
        SelectListRow(list, g_rememberedRow, true);
    if ((g_readAheadWanted || !g_order.Listed()) && !g_listedCases.empty())
        SetTimer(GetParent(list), kReadAheadTimer, kReadAheadPauseMs, nullptr);
}

int CaseKeyWalkSlices() {
    return g_keyWalks;
}

void UpdateCaseButtons(HWND window) {
    const BOOL selected =
        SendDlgItemMessageW(window, IDC_CASE_LIST, LVM_GETSELECTEDCOUNT, 0, 0) != 0;
    EnableWindow(GetDlgItem(window, IDC_DELETE), selected);
    EnableWindow(GetDlgItem(window, IDC_EDIT), selected);
}

INT_PTR CaseListDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return InitCaseList(window);
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != IDC_CASE_LIST)
            return FALSE;
        OnCaseListNotify(window, header);
        return TRUE;
    }
    case WM_COMMAND:
        OnCaseListCommand(window, LOWORD(wParam));
        return TRUE;
    case WM_ACTIVATE:
        SHHandleWMActivate(window, wParam, lParam, &g_shellState, 0);
        return FALSE;
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(window, wParam, lParam, &g_shellState);
        return FALSE;
    case WM_TIMER:
        if (wParam == kReadAheadTimer)
            ReadKeysAhead(window);
        return TRUE;
    case WM_CLOSE:
        StopKeyRead();
        StopRankRead();
        KillTimer(window, kReadAheadTimer);
        g_readAheadWanted = false;
        g_rankReadAheadWanted = false;
        g_places = {};
        g_listedCases = {};
        g_shownRows = {};
        g_order.Reset(0);
        DestroyWindow(g_menuBar);
        g_menuBar = nullptr;
        EndDialog(window, LOWORD(wParam));
        return FALSE;
    default:
        return FALSE;
    }
}
