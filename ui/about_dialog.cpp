/*
 * Shows a modal About box whose web and mail lines are static controls made to act as links.
 * ShowAboutDialog lends the database text to the dialog procedure through a file-level pointer,
 * and the dialog procedure swaps the window procedure of both statics when the dialog starts. From
 * then on their painting and clicks come to LinkStaticProc, and other messages go on to the saved
 * static procedure. OK puts that procedure back before the dialog ends.
 */
#include "ui/about_dialog.h"

#include "ui/dialog_helpers.h"
#include "ui/product.h"
#include "ui/shell_open.h"

#include <cwchar>
#include <string>

namespace {

LPCWSTR g_shownDatabase = nullptr; // the line under the links, while the dialog runs

// clang-format off
const DialogItem kAboutItems[] = {
    // text,                                  id,                  class,      style,                              x,  y,  cx, cy
    {MAKEINTRESOURCEW(IDI_PROGRAM),           -1,                  WC_STATICW, SS_ICON | WS_VISIBLE,               7,  9,  20, 20},
    {LEXORA_PRODUCT_LINE,                     -1,                  WC_STATICW, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 39, 10, 86,  8},
    {LEXORA_COPYRIGHT,                        -1,                  WC_STATICW, SS_LEFT | WS_VISIBLE,               39, 20, 121, 8},
    {LEXORA_WEB_ADDRESS,                      IDC_ABOUT_WEB_LINK,  WC_STATICW, SS_LEFT | WS_VISIBLE,                6, 33, 106, 8},
    {L"mailto:" LEXORA_MAIL_ADDRESS,          IDC_ABOUT_MAIL_LINK, WC_STATICW, SS_LEFT | WS_VISIBLE,                6, 42,  99, 8},
    {L"",                                     IDC_ABOUT_DATABASE,  WC_STATICW, SS_LEFT | SS_NOPREFIX | WS_VISIBLE,  6, 56, 160, 24},
};
// clang-format on
const DialogTemplate kAboutTemplate = {L"About lexora",
                                       DS_SETFONT | WS_POPUP | WS_CAPTION,
                                       WS_EX_CAPTIONOKBTN,
                                       0,
                                       0,
                                       172,
                                       153,
                                       8,
                                       L"Tahoma",
                                       kAboutItems};
const ResourceRegistration kAboutResource{RT_DIALOG, IDD_ABOUT, kAboutTemplate};

// Counts the terminating null, so a link's text is cut after 259 characters.
constexpr int kLinkTextSize = 260;
constexpr WCHAR kMailPrefix[] = L"mailto:";

// The links' own window procedure (both are statics of one class), kept while they are
// subclassed and given back on OK.
WNDPROC g_staticProc = nullptr;

void SubclassLink(HWND dialog, int id, WNDPROC procedure) {
    SetWindowLongW(GetDlgItem(dialog, id), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

// Draws the link in blue with the control's own font. The mail prefix is skipped only here:
// "mailto:a@b" is drawn as "a@b", while the window text keeps the prefix for OpenLink.
LRESULT PaintLink(HWND link) {
    WCHAR text[kLinkTextSize];
    GetWindowTextW(link, text, kLinkTextSize);
    const WCHAR* shown = text;
    if (std::wcsncmp(text, kMailPrefix, 7) == 0)
        shown = text + 7;

    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(link, &paint);
    RECT client;
    GetClientRect(link, &client);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(link, WM_GETFONT, 0, 0));
    HGDIOBJ previousFont = SelectObject(dc, font);
    FillRect(dc, &client, GetSysColorBrush(COLOR_STATIC));
    SetTextColor(dc, RGB(0, 0, 255));
    DrawTextW(dc, shown, -1, &client, DT_VCENTER);
    SelectObject(dc, previousFont);
    EndPaint(link, &paint);
    return 0;
}

// Passes the whole window text, prefix included, since "mailto:" is what marks it as a mail
// address for the shell.
LRESULT OpenLink(HWND link) {
    WCHAR text[kLinkTextSize];
    GetWindowTextW(link, text, kLinkTextSize);
    OpenWithShell(link, text);
    return 0;
}

} // namespace

// The database text is borrowed, not copied, so it must stay valid until RunDialog returns. Null
// or empty leaves the database line blank.
INT_PTR ShowAboutDialog(HWND parent, LPCWSTR database) {
    g_shownDatabase = database;
    const INT_PTR ended = RunDialog(parent, IDD_ABOUT, AboutDialogProc);
    g_shownDatabase = nullptr;
    return ended;
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitOkDialog(dialog);
        // Must be read before the links are subclassed: afterwards it would yield LinkStaticProc,
        // which would then call itself without end. One saved value serves both links.
        g_staticProc = reinterpret_cast<WNDPROC>(
            GetWindowLongW(GetDlgItem(dialog, IDC_ABOUT_WEB_LINK), GWL_WNDPROC));
        SubclassLink(dialog, IDC_ABOUT_WEB_LINK, LinkStaticProc);
        SubclassLink(dialog, IDC_ABOUT_MAIL_LINK, LinkStaticProc);
        if (g_shownDatabase && *g_shownDatabase) {
            const std::wstring line = std::wstring(L"Data: ") + g_shownDatabase;
            SetDlgItemTextW(dialog, IDC_ABOUT_DATABASE, line.c_str());
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            SubclassLink(dialog, IDC_ABOUT_WEB_LINK, g_staticProc);
            SubclassLink(dialog, IDC_ABOUT_MAIL_LINK, g_staticProc);
            EndDialog(dialog, 1);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT LinkStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        return PaintLink(window);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OpenLink(window);
    default:
        // Needs g_staticProc already set, which WM_INITDIALOG does before it installs this
        // procedure.
        return CallWindowProcW(g_staticProc, window, message, wParam, lParam);
    }
}
