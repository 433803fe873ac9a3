/*
 * Describes the case list window as constant data: a dialog template with its controls, a menu of
 * three popups, the menu bar, its strings and the columns of the list. Small tables are gathered
 * into larger ones, items into popups and popups into the menu, and each ResourceRegistration ties
 * a finished table to its resource ids. CaseListColumns stands outside the unnamed namespace, for
 * other files to call.
 */
#include "app/case_list_resources.h"

#include "platform/win/templates.h"
#include "ui/resources.h"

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
// Objects at namespace scope in one file are initialized in the order they are defined, so a
// registration stands below the table it takes.
const ResourceRegistration kCaseListResource{RT_DIALOG, IDD_CASE_LIST, kCaseListTemplate};

// Add, Edit and Delete carry the ids of the dialog's buttons, so one command id covers both ways
// in. The & gives Export the letter p, as Edit and Exit begin with E too. Text after a tab is only
// drawn and makes no key work.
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
    {L"Copy to server...", IDM_COPY_TO_SERVER, MF_STRING},
    {L"Connect to server...", IDM_CONNECT_SERVER, MF_STRING},
    {L"Use local file", IDM_USE_LOCAL_FILE, MF_STRING},
    {L"", IDM_DATABASE_SHOWN, MF_STRING | MF_GRAYED}, // named when the list opens
    {nullptr, 0, MF_SEPARATOR},
    {L"Exit", IDM_EXIT, MF_STRING},
};
const MenuItemTemplate kToolsItems[] = {
    {L"Info about the lawyer...", IDM_LAWYER_INFO, MF_STRING},
    {L"Statistics...", IDM_STATISTICS, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {L"A&ccount...", IDM_ACCOUNT, MF_STRING}, // "Actual size" keeps its letter a
    {L"Backups...", IDM_BACKUPS, MF_STRING},
    {L"History...", IDM_HISTORY, MF_STRING},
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
// The last number matches the position of the button's popup in kMainMenuEntries, 2 for Help: keep
// the two in step.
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
// The menu and the bar share an id without a clash, because a resource is known by type and id
// together.
const ResourceRegistration kMainMenuBarResource{RT_MENUBAR, IDR_MAIN_MENU, kMainMenuBar};
const ResourceRegistration kMainMenuStringResources{kMainMenuStrings};

// The date column is wide enough for a date with a four-digit year.
const CaseListColumn kCaseColumns[] = {
    {L"Date", 70, LVCFMT_RIGHT},  {L"Client", 90, LVCFMT_LEFT}, {L"Case", 150, LVCFMT_LEFT},
    {L"Status", 70, LVCFMT_LEFT}, {L"Pay", 90, LVCFMT_LEFT},
};

} // namespace

// The entries stand in the order of CaseColumn, so Pay at index 4 is kPayColumn. The span views a
// static array and stays valid for the whole run.
std::span<const CaseListColumn> CaseListColumns() {
    return kCaseColumns;
}
