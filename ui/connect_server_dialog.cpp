/*
 * Asks for the parts of a PostgreSQL connection in a dialog and converts them to and from a libpq
 * "keyword=value" string. The dialog works on the caller's choice through g_serverChoice: the
 * controls are filled from it at the start, and Connect gathers them into a separate choice that
 * replaces it only once the checks pass. AppendSetting quotes and escapes on the way out what
 * ReadSetting undoes on the way in, so the two have to be changed together. Blanks around a value
 * are dropped both when a field is read and when the string is built.
 */
#include "ui/connect_server_dialog.h"

#include "platform/win/templates.h"
#include "ui/dialog_helpers.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr WCHAR kCaption[] = L"Connect to server";
constexpr WCHAR kDefaultDatabase[] = L"lexora";

// The libpq sslmode values, in the order the TLS list shows them.
constexpr LPCWSTR kTlsModes[] = {L"disable", L"allow",     L"prefer",
                                 L"require", L"verify-ca", L"verify-full"};
// An index into kTlsModes, so it has to follow when that list is reordered.
constexpr int kDefaultTlsMode = 2; // "prefer", libpq's own default

// clang-format off
const DialogItem kConnectServerItems[] = {
    // text,                                id,                   class,        style,                                                    x,   y,  cx,  cy
    {L"Host:",                              -1,                   WC_STATICW,   SS_LEFT | WS_VISIBLE,                                     4,   8,  36,   8},
    {L"",                                   IDC_CONNECT_HOST,     WC_EDITW,     ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,    42,   6, 114,  12},
    {L"Port:",                              -1,                   WC_STATICW,   SS_LEFT | WS_VISIBLE,                                     4,  24,  36,   8},
    {L"",                                   IDC_CONNECT_PORT,     WC_EDITW,     ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE |
                                                                                WS_TABSTOP,                                              42,  22,  32,  12},
    {L"Database:",                          -1,                   WC_STATICW,   SS_LEFT | WS_VISIBLE,                                     4,  40,  36,   8},
    {L"",                                   IDC_CONNECT_DATABASE, WC_EDITW,     ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,    42,  38, 114,  12},
    {L"User:",                              -1,                   WC_STATICW,   SS_LEFT | WS_VISIBLE,                                     4,  56,  36,   8},
    {L"",                                   IDC_CONNECT_USER,     WC_EDITW,     ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,    42,  54, 114,  12},
    {L"TLS:",                               -1,                   WC_STATICW,   SS_LEFT | WS_VISIBLE,                                     4,  72,  36,   8},
    {L"",                                   IDC_CONNECT_TLS,      WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP,  42,  70,  64,  80},
    {L"Lexora never stores a password. The server may ask for one when Lexora connects.",
                                            -1,                   WC_STATICW,   SS_LEFT | WS_VISIBLE,                                     4,  88, 152,  18},
    {L"Connect",                            IDOK,                 WC_BUTTONW,   BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,              52, 112,  50,  14},
    {L"Cancel",                             IDCANCEL,             WC_BUTTONW,   BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,                106, 112,  50,  14},
};
// clang-format on
const DialogTemplate kConnectServerTemplate = {
    kCaption,  DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,         0,
    0,         160,
    132,       8,
    L"Tahoma", kConnectServerItems};
const ResourceRegistration kConnectServerResource{RT_DIALOG, IDD_CONNECT_SERVER,
                                                  kConnectServerTemplate};

// The choice the running dialog shows, and sets on Connect.
ServerChoice* g_serverChoice = nullptr;

// ---- Connection strings ----------------------------------------------------------------------

// The blanks libpq takes as separators in a connection string (isspace in the C locale).
bool IsBlank(WCHAR c) {
    // The set is fixed, so a wide blank such as U+00A0 counts as part of a value.
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

std::wstring Trimmed(const std::wstring& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    // base() gives the position just after the last non-blank. In a text of blanks alone, first
    // reaches the end and last the beginning, so the comparison below yields an empty string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

// An empty value has to be quoted, because the reader skips blanks after "=": in "user=
// sslmode=prefer" the user would become "sslmode=prefer".
bool NeedsQuotes(const std::wstring& value) {
    return value.empty() || std::any_of(value.begin(), value.end(), [](WCHAR c) {
               return IsBlank(c) || c == L'\'' || c == L'\\';
           });
}

// Adds one setting, with a blank before it unless it is the first. The value O'Neil db for dbname
// is written as dbname='O\'Neil db'.
void AppendSetting(std::wstring& text, LPCWSTR keyword, const std::wstring& value) {
    if (!text.empty())
        text += L' ';
    text += keyword;
    text += L'=';
    if (!NeedsQuotes(value)) {
        text += value;
        return;
    }
    text += L'\'';
    for (WCHAR c : value) {
        if (c == L'\'' || c == L'\\')
            text += L'\\';
        text += c;
    }
    text += L'\'';
}

// Reads one "keyword = value" setting at at, as libpq's conninfo parser does: blanks may stand
// around "=", an unquoted value ends at a blank, a backslash takes the next character as it is.
// Answers false for a setting libpq refuses.
bool ReadSetting(const std::wstring& text, std::size_t& at, std::wstring& keyword,
                 std::wstring& value) {
    const std::size_t end = text.size();
    const std::size_t keywordStart = at;
    while (at < end && text[at] != L'=' && !IsBlank(text[at]))
        ++at;
    keyword.assign(text, keywordStart, at - keywordStart);
    while (at < end && IsBlank(text[at]))
        ++at;
    // Blanks may follow the keyword, but "=" must come next: "host localhost" stops at the "l" and
    // is refused.
    if (keyword.empty() || at == end || text[at] != L'=')
        return false;
    ++at;
    while (at < end && IsBlank(text[at]))
        ++at;
    value.clear();
    if (at < end && text[at] == L'\'') {
        // The value runs to the next unescaped quote, blanks included. at is left just past that
        // quote, where the next setting may start even without a blank between.
        for (++at;; ++at) {
            if (at == end)
                return false; // unterminated quote
            if (text[at] == L'\'') {
                ++at;
                return true;
            }
            // The step past the backslash makes the line below append the escaped character, so \'
            // does not end the value.
            if (text[at] == L'\\' && ++at == end)
                return false;
            value += text[at];
        }
    }
    // A quote that is not the first character is ordinary here, as is "=": a'b is read as a'b.
    for (; at < end && !IsBlank(text[at]); ++at) {
        if (text[at] == L'\\' && ++at == end)
            break; // a backslash at the very end stands for nothing
        value += text[at];
    }
    return true;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    // compare shortens the range to what text has, so a text shorter than the prefix just fails to
    // match.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// ---- The dialog ----------------------------------------------------------------------------

std::wstring FieldText(HWND dialog, int id) {
    const auto length = static_cast<int>(SendDlgItemMessageW(dialog, id, WM_GETTEXTLENGTH, 0, 0));
    // Sized from the control's own text plus the terminating zero, so a long host or user name is
    // not cut to a fixed width.
    std::vector<WCHAR> text(static_cast<std::size_t>(std::max(length, 0)) + 1, 0);
    GetEditText(dialog, id, text.data(), static_cast<int>(text.size()));
    return Trimmed(text.data());
}

// The match is exact and case-sensitive; -1 means the mode is not in the list, and the caller
// picks the default.
int TlsModeIndex(const std::wstring& mode) {
    for (int i = 0; i < static_cast<int>(std::size(kTlsModes)); ++i)
        if (mode == kTlsModes[i])
            return i;
    return -1;
}

// A port as libpq takes it: digits only, from 1 to 65535 (leading zeros allowed).
bool IsPortNumber(const std::wstring& port) {
    if (port.empty())
        return false;
    long value = 0;
    for (WCHAR c : port) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
        // Checked after each digit, so value never goes above 655359 and a long row of digits
        // cannot overflow it. 65536 is refused at its last digit, while 00080 passes as 80.
        if (value > 65535)
            return false;
    }
    // Refuses 0 and 000, which pass the loop.
    return value >= 1;
}

bool NothingChosen(const ServerChoice& choice) {
    return Trimmed(choice.host).empty() && Trimmed(choice.port).empty() &&
           Trimmed(choice.database).empty() && Trimmed(choice.user).empty() &&
           Trimmed(choice.tlsMode).empty();
}

void OnInitDialog(HWND dialog) {
    const ServerChoice& choice = *g_serverChoice;
    // The default database is offered only when every part is blank. A choice with a host but no
    // database shows the field empty, and OnConnect then asks for it.
    const bool fresh = NothingChosen(choice);
    SetEditText(dialog, IDC_CONNECT_HOST, choice.host.c_str(), 0);
    SetEditText(dialog, IDC_CONNECT_PORT, choice.port.c_str(), 0);
    SetEditText(dialog, IDC_CONNECT_DATABASE, fresh ? kDefaultDatabase : choice.database.c_str(),
                0);
    SetEditText(dialog, IDC_CONNECT_USER, choice.user.c_str(), 0);
    for (LPCWSTR mode : kTlsModes)
        SendDlgItemMessageW(dialog, IDC_CONNECT_TLS, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(mode));
    // The list is not sorted (no CBS_SORT), so a mode's position equals its index in kTlsModes,
    // which OnConnect relies on. An unknown mode is shown as the default and is stored as such on
    // Connect.
    const int mode = TlsModeIndex(Trimmed(choice.tlsMode));
    SetComboSelection(dialog, IDC_CONNECT_TLS, mode < 0 ? kDefaultTlsMode : mode);
}

// Puts the focus on the field, with its text selected for typing over, and tells what is wrong.
void RefuseField(HWND dialog, int id, LPCWSTR message) {
    // This only reports; the caller must return without EndDialog to keep the dialog open.
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    MessageBoxW(dialog, message, kCaption, MB_OK | MB_ICONWARNING);
}

// The fields are checked in their tab order, and the first one that is wrong is told.
void OnConnect(HWND dialog) {
    ServerChoice entered;
    entered.host = FieldText(dialog, IDC_CONNECT_HOST);
    entered.port = FieldText(dialog, IDC_CONNECT_PORT);
    entered.database = FieldText(dialog, IDC_CONNECT_DATABASE);
    entered.user = FieldText(dialog, IDC_CONNECT_USER);
    const int mode = GetComboSelection(dialog, IDC_CONNECT_TLS);
    // An index outside the list falls back to the default mode instead of reading beyond the
    // array.
    entered.tlsMode =
        kTlsModes[mode >= 0 && mode < static_cast<int>(std::size(kTlsModes)) ? mode
                                                                             : kDefaultTlsMode];
    // An empty port is accepted, as are an empty host and user; ConnectionStringOf leaves them out
    // so that libpq's defaults apply.
    if (!entered.port.empty() && !IsPortNumber(entered.port)) {
        RefuseField(dialog, IDC_CONNECT_PORT,
                    L"The port must be a number from 1 to 65535. Leave it empty for the "
                    L"server's default port.");
        return;
    }
    if (entered.database.empty()) {
        RefuseField(dialog, IDC_CONNECT_DATABASE, L"Enter the name of the database.");
        return;
    }
    *g_serverChoice = std::move(entered);
    EndDialog(dialog, IDOK);
}

} // namespace

// Empty parts are skipped, but sslmode is always written. Host db, database lexora and nothing
// else give "host=db dbname=lexora sslmode=prefer".
std::wstring ConnectionStringOf(const ServerChoice& choice) {
    std::wstring text;
    const std::pair<LPCWSTR, const std::wstring*> fields[] = {{L"host", &choice.host},
                                                              {L"port", &choice.port},
                                                              {L"dbname", &choice.database},
                                                              {L"user", &choice.user}};
    for (const auto& [keyword, field] : fields) {
        const std::wstring value = Trimmed(*field);
        if (!value.empty())
            AppendSetting(text, keyword, value);
    }
    const std::wstring mode = Trimmed(choice.tlsMode);
    AppendSetting(text, L"sslmode", mode.empty() ? kTlsModes[kDefaultTlsMode] : mode);
    return text;
}

// Answers false for a URI or a malformed setting and leaves choice untouched, since the parts are
// gathered in read first.
bool ChoiceOfConnectionString(const std::wstring& text, ServerChoice& choice) {
    const std::wstring start = Trimmed(text);
    if (StartsWith(start, L"postgresql://") || StartsWith(start, L"postgres://"))
        return false;
    ServerChoice read;
    std::size_t at = 0;
    std::wstring keyword;
    std::wstring value;
    while (true) {
        // Also skips trailing blanks, so an empty or blank text succeeds and gives a choice with
        // no part set from it.
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size())
            break;
        if (!ReadSetting(text, at, keyword, value))
            return false;
        // A repeated keyword keeps its last value. Other keywords are parsed but dropped, so
        // "connect_timeout=5" does not come back from ConnectionStringOf.
        if (keyword == L"host")
            read.host = value;
        else if (keyword == L"port")
            read.port = value;
        else if (keyword == L"dbname")
            read.database = value;
        else if (keyword == L"user")
            read.user = value;
        else if (keyword == L"sslmode")
            read.tlsMode = value;
    }
    choice = std::move(read);
    return true;
}

bool ShowConnectServerDialog(HWND parent, ServerChoice& choice) {
    // Must be set before RunDialog, because WM_INITDIALOG already reads through it. There is a
    // single pointer, so only one such dialog can run at a time.
    g_serverChoice = &choice;
    const INT_PTR ended = RunDialog(parent, IDD_CONNECT_SERVER, ConnectServerDialogProc);
    g_serverChoice = nullptr;
    return ended == IDOK;
}

INT_PTR ConnectServerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        // TRUE lets Windows put the focus on the first tab stop, the host field.
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OnConnect(dialog);
            break;
        // Esc and the caption's close box arrive here too, as the dialog manager turns them into
        // IDCANCEL.
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            break;
        default:
            FollowInputPanel(dialog, HIWORD(wParam));
            break;
        }
        return TRUE;
    default:
        return FALSE;
    }
}
