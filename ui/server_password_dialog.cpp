#include "ui/server_password_dialog.h"

#include "platform/win/templates.h"
#include "ui/dialog_helpers.h"

#include <algorithm>
#include <vector>

namespace {

constexpr WCHAR kCaption[] = L"Server password";
constexpr WCHAR kPromptStart[] = L"The server asks for a password to open the ";
constexpr WCHAR kRefused[] = L"The password was not accepted. Enter it again.";

// The password edit is the first tab stop: WM_INITDIALOG's true gives it the focus.
// clang-format off
const DialogItem kServerPasswordItems[] = {
    // text,        id,                  class,      style,                                                 x,   y,  cx,  cy
    {L"",           IDC_PASSWORD_PROMPT, WC_STATICW, SS_LEFT | WS_VISIBLE,                                  4,   6, 152,  32},
    {L"",           IDC_PASSWORD_AGAIN,  WC_STATICW, SS_LEFT,                                               4,  40, 152,  18},
    {L"Password:",  -1,                  WC_STATICW, SS_LEFT | WS_VISIBLE,                                  4,  64,  38,   8},
    {L"",           IDC_PASSWORD_EDIT,   WC_EDITW,   ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE |
                                                     WS_TABSTOP,                                           44,  62, 112,  12},
    {L"Remember the password", IDC_PASSWORD_REMEMBER, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP,             44,  78, 112,  10},
    {L"OK",         IDOK,                WC_BUTTONW, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,           52,  94,  50,  14},
    {L"Cancel",     IDCANCEL,            WC_BUTTONW, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,             106,  94,  50,  14},
};
// clang-format on
const DialogTemplate kServerPasswordTemplate = {
    kCaption,  DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,         0,
    0,         160,
    114,       8,
    L"Tahoma", kServerPasswordItems};
const ResourceRegistration kServerPasswordResource{RT_DIALOG, IDD_SERVER_PASSWORD,
                                                   kServerPasswordTemplate};

// What the running dialog asks about, and where OK puts the password.
struct Asking {
    const std::wstring* server;
    bool again;
    std::wstring* password;
    bool* remember; // null: not offered
};
Asking* g_asking = nullptr;

// Overwrites the characters with zeros through a volatile pointer, so that the compiler keeps
// the stores although nothing reads them afterwards.
void Wipe(WCHAR* text, std::size_t length) {
    volatile WCHAR* at = text;
    while (length--)
        *at++ = 0;
}

void Wipe(std::wstring& text) {
    Wipe(text.data(), text.size());
    text.clear();
}

// The field lets go of the password: its text is replaced with an empty one.
void WipeField(HWND dialog) {
    SetDlgItemTextW(dialog, IDC_PASSWORD_EDIT, L"");
}

void OnInitDialog(HWND dialog) {
    const std::wstring server = g_asking ? *g_asking->server : std::wstring();
    const bool again = g_asking && g_asking->again;
    const std::wstring prompt = kPromptStart + server + L".";
    SetDlgItemTextW(dialog, IDC_PASSWORD_PROMPT, prompt.c_str());
    SetDlgItemTextW(dialog, IDC_PASSWORD_AGAIN, again ? kRefused : L"");
    ShowWindow(GetDlgItem(dialog, IDC_PASSWORD_AGAIN), again ? SW_SHOW : SW_HIDE);
    const bool offered = g_asking && g_asking->remember;
    ShowWindow(GetDlgItem(dialog, IDC_PASSWORD_REMEMBER), offered ? SW_SHOW : SW_HIDE);
}

// Takes the typed password as it is (blanks included), then empties the field and every copy
// made on the way.
void OnOk(HWND dialog) {
    const auto length = SendDlgItemMessageW(dialog, IDC_PASSWORD_EDIT, WM_GETTEXTLENGTH, 0, 0);
    std::vector<WCHAR> typed(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, 0);
    GetDlgItemTextW(dialog, IDC_PASSWORD_EDIT, typed.data(), static_cast<int>(typed.size()));
    if (g_asking) {
        Wipe(*g_asking->password);
        g_asking->password->assign(typed.data());
        if (g_asking->remember)
            *g_asking->remember = GetCheckBox(dialog, IDC_PASSWORD_REMEMBER);
    }
    Wipe(typed.data(), typed.size());
    WipeField(dialog);
    EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog) {
    WipeField(dialog);
    EndDialog(dialog, IDCANCEL);
}

} // namespace

bool AskServerPassword(HWND parent, const std::wstring& server, bool again, std::wstring& password,
                       bool* remember) {
    Wipe(password);
    if (remember)
        *remember = false;
    Asking asking{&server, again, &password, remember};
    g_asking = &asking;
    const INT_PTR ended = RunDialog(parent, IDD_SERVER_PASSWORD, ServerPasswordDialogProc);
    g_asking = nullptr;
    if (ended == IDOK)
        return true;
    Wipe(password);
    return false;
}

INT_PTR ServerPasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOk(dialog);
            break;
        case IDCANCEL:
            OnCancel(dialog);
            break;
        default:
            FollowInputPanel(dialog, HIWORD(wParam));
            break;
        }
        return TRUE;
    case WM_DESTROY:
        // However the dialog was ended (also by its owner, without OK or Cancel), the field
        // is emptied before its widget goes.
        WipeField(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}
