/*
 * Edits one lawyer record on a property sheet of three pages. Each page pairs a dialog template
 * with a table that ties its edits to the record's getters and setters. The page procedures hand
 * their table to the shared PageProc, which fills the edits at WM_INITDIALOG and writes them back
 * at PSN_APPLY. The record, the page array and the sheet header are file-level state that
 * ShowLawyerInfoSheet sets before PropertySheetW runs, so only one sheet can run at a time.
 */
#include "ui/lawyer_info_sheet.h"

#include "ui/dialog_helpers.h"

#include <span>

namespace {

// clang-format off
const DialogItem kNameItems[] = {
    // text,          id,   class,      style,                                                  x,  y,  cx, cy
    {L"First name",   -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1,  4,  43,  8},
    {L"",             IDC_LAWYER_LNAME, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  50,  3, 106, 12},
    {L"Middle name",  -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 17,  44,  8},
    {L"",             IDC_LAWYER_FNAME, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  50, 16, 106, 12},
    {L"Last name",    -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 30,  44,  8},
    {L"",             IDC_LAWYER_MNAME, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  50, 29, 106, 12},
    {L"Custom 1",     -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 45,  83,  8},
    {L"",             IDC_LAWYER_CERTIFICATE, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  93, 44,  63, 12},
    {L"Custom 2",     -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 58,  86,  8},
    {L"",             IDC_LAWYER_REG_N, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  93, 57,  63, 12},
    {L"Custom 3",     -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 71,  78,  8},
    {L"",             IDC_LAWYER_THE_BAR, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  93, 70,  63, 12},
};
// The rows without WS_VISIBLE are created but not shown. Keep them as long as kAddressFields names
// their ids, since the page loops read and write those edits too.
const DialogItem kAddressItems[] = {
    {L"Country",      -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1,  4,  35,  8},
    {L"",             IDC_LAWYER_COUNTR, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  41,  3, 115, 12},
    {L"Субъект",      -1,   WC_STATICW, SS_LEFT,                                                1, 100, 37,  8},
    {L"",             IDC_LAWYER_STATE, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,               41, 99, 115, 12},
    {L"State",        -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 17,  35,  8},
    {L"",             IDC_LAWYER_REGION, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  41, 16, 115, 12},
    {L"City",         -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 30,  36,  8},
    {L"",             IDC_LAWYER_CITY, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  41, 29, 115, 12},
    {L"Street",       -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 43,  35,  8},
    {L"",             IDC_LAWYER_STREET, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  41, 42, 115, 12},
    {L"Дом",          -1,   WC_STATICW, SS_LEFT,                                                1, 69,  16,  8},
    {L"",             IDC_LAWYER_HOUSE, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,               22, 68,  26, 12},
    {L"Корпус",       -1,   WC_STATICW, SS_LEFT,                                                1, 85,  25,  8},
    {L"",             IDC_LAWYER_BUILD, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,               31, 84,  27, 12},
    {L"Flat",         -1,   WC_STATICW, SS_LEFT,                                               51, 69,  15,  8},
    {L"",             IDC_LAWYER_FLAT, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,               67, 68,  27, 12},
};
// These two ids are also those of house and build on the address page. The values do not mix,
// because every lookup goes through the window of its own page.
const DialogItem kPhonesItems[] = {
    {L"Home tel",     -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1,  3,  66,  8},
    {L"",             IDC_LAWYER_HOME_PHONE, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  72,  2,  84, 12},
    {L"Work tel",     -1,   WC_STATICW, SS_LEFT | WS_VISIBLE,                                   1, 16,  66,  8},
    {L"",             IDC_LAWYER_WORK_PHONE, WC_EDITW,   ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,  72, 15,  84, 12},
};
// clang-format on
constexpr DWORD kPageStyle = DS_SETFONT | WS_CHILD | WS_CAPTION;
// The caption "Name" also becomes the tab's label, because SetUpPage gives the page no title of
// its own.
const DialogTemplate kNameTemplate = {L"Name", kPageStyle, 0, 0,         0,
                                      160,     182,        8, L"Tahoma", kNameItems};
const DialogTemplate kAddressTemplate = {L"Address", kPageStyle, 0, 0,         0,
                                         160,        180,        8, L"Tahoma", kAddressItems};
const DialogTemplate kPhonesTemplate = {L"Phones", kPageStyle, 0, 0,         0,
                                        160,       180,        8, L"Tahoma", kPhonesItems};
// The id here must be the one ShowLawyerInfoSheet passes to SetUpPage, which refers to the
// template by number only.
const ResourceRegistration kNameResource{RT_DIALOG, IDD_LAWYER_NAME, kNameTemplate};
const ResourceRegistration kAddressResource{RT_DIALOG, IDD_LAWYER_ADDRESS, kAddressTemplate};
const ResourceRegistration kPhonesResource{RT_DIALOG, IDD_LAWYER_PHONES, kPhonesTemplate};

// An edit of a page and the column it shows: at most size - 1 characters go either way.
struct LawyerField {
    // Needs to be unique only within one page's table.
    int id;
    // Pointers to members let one loop serve every column; they are called on g_lawyer with ->*.
    LPCWSTR (LawyerInfoRecord::*get)();
    void (LawyerInfoRecord::*set)(LPCWSTR);
    // Must not exceed the 70 characters of ApplyPage's buffer, which the_bar uses in full.
    int size;
};

// The name fields go to the columns by position: "First name" is lname, and so on.
const LawyerField kNameFields[] = {
    {IDC_LAWYER_LNAME, &LawyerInfoRecord::get_lname, &LawyerInfoRecord::set_lname, 40},
    {IDC_LAWYER_FNAME, &LawyerInfoRecord::get_fname, &LawyerInfoRecord::set_fname, 40},
    {IDC_LAWYER_MNAME, &LawyerInfoRecord::get_mname, &LawyerInfoRecord::set_mname, 40},
    {IDC_LAWYER_CERTIFICATE, &LawyerInfoRecord::get_certificate, &LawyerInfoRecord::set_certificate,
     20},
    {IDC_LAWYER_REG_N, &LawyerInfoRecord::get_reg_n, &LawyerInfoRecord::set_reg_n, 20},
    {IDC_LAWYER_THE_BAR, &LawyerInfoRecord::get_the_bar, &LawyerInfoRecord::set_the_bar, 70},
};
// The hidden fields (state, house, build, flat) are filled and written back like the others,
// so whatever they hold passes through the page unchanged. "State" is region.
const LawyerField kAddressFields[] = {
    {IDC_LAWYER_COUNTR, &LawyerInfoRecord::get_countr, &LawyerInfoRecord::set_countr, 40},
    {IDC_LAWYER_STATE, &LawyerInfoRecord::get_state, &LawyerInfoRecord::set_state, 40},
    {IDC_LAWYER_REGION, &LawyerInfoRecord::get_region, &LawyerInfoRecord::set_region, 40},
    {IDC_LAWYER_CITY, &LawyerInfoRecord::get_city, &LawyerInfoRecord::set_city, 40},
    {IDC_LAWYER_STREET, &LawyerInfoRecord::get_street, &LawyerInfoRecord::set_street, 40},
    {IDC_LAWYER_HOUSE, &LawyerInfoRecord::get_house, &LawyerInfoRecord::set_house, 20},
    {IDC_LAWYER_BUILD, &LawyerInfoRecord::get_build, &LawyerInfoRecord::set_build, 20},
    {IDC_LAWYER_FLAT, &LawyerInfoRecord::get_flat, &LawyerInfoRecord::set_flat, 20},
};
// A new field needs both an edit in the page's item list and a row here; without the row it would
// be neither filled nor saved.
const LawyerField kPhonesFields[] = {
    {IDC_LAWYER_HOME_PHONE, &LawyerInfoRecord::get_home_phone, &LawyerInfoRecord::set_home_phone,
     40},
    {IDC_LAWYER_WORK_PHONE, &LawyerInfoRecord::get_work_phone, &LawyerInfoRecord::set_work_phone,
     40},
};

// The record of the running sheet and the structures PropertySheetW is run with.
LawyerInfoRecord* g_lawyer = nullptr;
// In tab order. The length must agree with g_header.nPages and with the SetUpPage calls.
PROPSHEETPAGEW g_pages[3];
PROPSHEETHEADERW g_header;

// Calls each getter on g_lawyer, which must therefore be set before the page receives
// WM_INITDIALOG.
void FillPage(HWND page, std::span<const LawyerField> fields) {
    for (const LawyerField& field : fields)
        SetEditText(page, field.id, (g_lawyer->*field.get)(), field.size);
}

// A stored text longer than its field is kept unless the user changed it.
void ApplyPage(HWND page, std::span<const LawyerField> fields) {
    for (const LawyerField& field : fields) {
        // As large as the largest size in the field tables; a longer field needs a larger buffer.
        WCHAR text[70];
        // When the check fails the setter is not called and the column keeps its value. A stored
        // city of 60 characters, for example, shows only 39 in its field of size 40, and writing
        // those back would lose the other 21.
        if (EditTextCanBeSaved(page, field.id, field.size))
            (g_lawyer->*field.set)(GetEditText(page, field.id, text, field.size));
    }
}

// The labels carry id -1, which is in no table, so only the page's edits match.
bool IsPageField(std::span<const LawyerField> fields, int id) {
    for (const LawyerField& field : fields)
        if (field.id == id)
            return true;
    return false;
}

// TRUE marks a message as handled and FALSE leaves it to the default dialog processing; answers
// for the sheet itself go through DWL_MSGRESULT.
INT_PTR PageProc(std::span<const LawyerField> fields, HWND page, UINT message, WPARAM wParam,
                 LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The sheet creates a page when it is first shown. A page never visited gets neither this
        // message nor PSN_APPLY, so its columns stay untouched.
        FillPage(page, fields);
        return TRUE;
    case WM_COMMAND:
        // The low word is the control's id and the high word its notification code, such as
        // EN_SETFOCUS. The sheet's other commands are not passed on.
        if (IsPageField(fields, LOWORD(wParam)))
            FollowInputPanel(page, HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        // Each notification starts with an NMHDR, so its code can be read before the kind of
        // notification is known.
        if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
            ApplyPage(page, fields);
            // The sheet takes its answer from DWL_MSGRESULT, not from the return value.
            // PSNRET_NOERROR accepts the apply and lets the sheet close; ApplyPage has no result
            // that could hold it open.
            SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void SetUpPage(PROPSHEETPAGEW& page, int templateId, DLGPROC procedure) {
    // The array is global, so this clears what an earlier run of the sheet left in it.
    page = PROPSHEETPAGEW{};
    page.dwSize = sizeof(PROPSHEETPAGEW);
    // Without further flags the sheet ignores pszIcon and takes the title from the template.
    page.dwFlags = PSP_DEFAULT;
    page.hInstance = g_hInst;
    page.pszTemplate = MAKEINTRESOURCEW(templateId);
    page.pszIcon = nullptr;
    page.pfnDlgProc = procedure;
    page.lParam = 0;
}

} // namespace

void ShowLawyerInfoSheet(HWND parent, LawyerInfoRecord* lawyer) {
    // FillPage and ApplyPage reach the record only through this pointer, so it is set before the
    // sheet runs. The record must not be null and must live until this function returns; it is not
    // owned here.
    g_lawyer = lawyer;
    SetUpPage(g_pages[0], IDD_LAWYER_NAME, NamePageProc);
    SetUpPage(g_pages[1], IDD_LAWYER_ADDRESS, AddressPageProc);
    SetUpPage(g_pages[2], IDD_LAWYER_PHONES, PhonesPageProc);

    g_header = PROPSHEETHEADERW{};
    g_header.dwSize = sizeof(PROPSHEETHEADERW);
    // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of page structures instead of page
    // handles. Without PSH_USECALLBACK it would ignore pfnCallback, and InitOkDialog would not be
    // called.
    g_header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    g_header.hwndParent = parent;
    g_header.hInstance = nullptr;
    g_header.pszIcon = nullptr;
    g_header.pszCaption = nullptr;
    g_header.nPages = 3;
    g_header.nStartPage = 0;
    g_header.ppsp = g_pages;
    g_header.pfnCallback = LawyerSheetCallback;
    // Every page applies its fields at OK: one message for every change the file refuses.
    const UnsavedChangesReport report;
    // Without PSH_MODELESS the call returns only after the sheet has closed, so report is alive
    // during every page's PSN_APPLY.
    PropertySheetW(&g_header);
}

int LawyerSheetCallback(HWND sheet, UINT message, LPARAM) {
    // PSCB_PRECREATE, for one, comes before the sheet has a window, when there is nothing to set
    // up yet.
    if (message != PSCB_INITIALIZED)
        return 0;
    InitOkDialog(sheet);
    return 1;
}

// A dialog procedure has no parameter for a field table, so each page has its own procedure that
// supplies one.
INT_PTR NamePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(kNameFields, page, message, wParam, lParam);
}

INT_PTR AddressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(kAddressFields, page, message, wParam, lParam);
}

INT_PTR PhonesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(kPhonesFields, page, message, wParam, lParam);
}
