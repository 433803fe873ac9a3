#include "ui/dialog_helpers.h"

#include "storage/database.h"

#include <algorithm>
#include <vector>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kNumberBufferSize = 50;

// Formats like swprintf into a growing buffer, then cuts the result to what a buffer of 50
// characters holds, so that a long number is cut instead of lost.
template <typename Value> void SetFormattedText(HWND dialog, int id, LPCWSTR format, Value value) {
    std::vector<WCHAR> text(kNumberBufferSize * 2);
    while (std::swprintf(text.data(), text.size(), format, value) < 0 && text.size() < 4096)
        text.resize(text.size() * 2);
    text.back() = 0;
    text[kNumberBufferSize - 1] = 0;
    SendDlgItemMessageW(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
}

void ReadFieldText(HWND dialog, int id, WCHAR (&buffer)[kNumberBufferSize]) {
    buffer[0] = 0;
    SendDlgItemMessageW(dialog, id, WM_GETTEXT, kNumberBufferSize,
                        reinterpret_cast<LPARAM>(buffer));
}

void RefuseField(HWND dialog, int id, LPCWSTR message) {
    SetFocus(GetDlgItem(dialog, id));
    MessageBoxW(dialog, message, L"Ошибка", MB_ICONHAND);
}

const WCHAR* SkipBlanks(const WCHAR* text) {
    while (*text && std::iswspace(static_cast<wint_t>(*text)))
        ++text;
    return text;
}

bool IsDigit(WCHAR c) {
    return c >= L'0' && c <= L'9';
}

// A decimal integer with an optional sign at the start of text (after blanks); what follows
// it is ignored. Numbers outside 32 bits are refused rather than wrapped.
bool ParseDecimalInteger(const WCHAR* text, LONG& value) {
    text = SkipBlanks(text);
    const bool negative = *text == L'-';
    if (*text == L'-' || *text == L'+')
        ++text;
    if (!IsDigit(*text))
        return false;
    std::int64_t magnitude = 0;
    for (; IsDigit(*text); ++text) {
        magnitude = magnitude * 10 + (*text - L'0');
        if (magnitude > std::int64_t{INT32_MAX} + 1)
            return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX)
        return false;
    value = static_cast<LONG>(result);
    return true;
}

// A decimal real number at the start of text (after blanks): sign, digits with an optional
// point, an optional exponent; what follows is ignored (so a decimal comma ends it). No
// hexadecimal, infinity or NaN texts, and no value beyond the range of a double.
bool ParseDecimalReal(const WCHAR* text, double& value) {
    text = SkipBlanks(text);
    std::string number;
    if (*text == L'-' || *text == L'+')
        number += static_cast<char>(*text++);
    bool digits = false;
    for (; IsDigit(*text); ++text, digits = true)
        number += static_cast<char>(*text);
    if (*text == L'.') {
        number += '.';
        for (++text; IsDigit(*text); ++text, digits = true)
            number += static_cast<char>(*text);
    }
    if (!digits)
        return false;
    if (*text == L'e' || *text == L'E') {
        const WCHAR* exponent = text + 1;
        if (*exponent == L'-' || *exponent == L'+')
            ++exponent;
        if (IsDigit(*exponent)) {
            number += 'e';
            for (++text; *text == L'-' || *text == L'+' || IsDigit(*text); ++text)
                number += static_cast<char>(*text);
        }
    }
    const char* begin = number.data();
    if (*begin == '+')
        ++begin;
    double parsed = 0;
    const auto [end, error] = std::from_chars(begin, number.data() + number.size(), parsed);
    if (error != std::errc{})
        return false;
    value = parsed;
    return true;
}

// Whether the value, shown again as money with two decimals, fits the 49 characters of its
// field: a longer text would be cut there and read back as another number.
bool FitsMoneyText(double value) {
    char text[400]; // "%.2f" of the largest double is 312 characters
    return std::snprintf(text, sizeof text, "%.2f", value) < kNumberBufferSize;
}

} // namespace

INT_PTR RunDialog(HWND parent, int templateId, DLGPROC dialogProc) {
    HRSRC found = FindResourceW(g_hInst, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    auto dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LoadResource(g_hInst, found));
    return DialogBoxIndirectParamW(g_hInst, dialogTemplate, parent, dialogProc, 0);
}

HWND InitOkDialog(HWND dialog) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&info);

    SHMENUBARINFO menuBar{};
    menuBar.cbSize = sizeof(menuBar);
    menuBar.hwndParent = dialog;
    menuBar.dwFlags = 0;
    menuBar.nToolBarId = IDR_OK_MENUBAR;
    menuBar.hInstRes = g_hInst;
    menuBar.nBmpId = 0;
    menuBar.cBmpImages = 0;
    SHCreateMenuBar(&menuBar);
    return menuBar.hwndMB;
}

bool FollowInputPanel(HWND dialog, WORD notificationCode) {
    switch (notificationCode) {
    case EN_SETFOCUS:
    case CBN_SETFOCUS:
        SHSipPreference(dialog, SIP_UP);
        return true;
    case EN_KILLFOCUS:
    case CBN_KILLFOCUS:
        SHSipPreference(dialog, SIP_DOWN);
        return true;
    default:
        return false;
    }
}

WaitCursor::WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

WaitCursor::~WaitCursor() {
    SetCursor(previous_);
}

void SetEditText(HWND dialog, int id, LPCWSTR text, int size) {
    SendDlgItemMessageW(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    // size 0 (read-only fields) gives the largest unsigned value: no practical limit.
    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(size - 1), 0);
}

LPWSTR GetEditText(HWND dialog, int id, LPWSTR buffer, int size) {
    if (size > 0)
        buffer[0] = 0;
    SendDlgItemMessageW(dialog, id, WM_GETTEXT, static_cast<WPARAM>(size),
                        reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

bool EditTextCanBeSaved(HWND dialog, int id, int size) {
    if (SendDlgItemMessageW(dialog, id, EM_GETMODIFY, 0, 0))
        return true;
    return size <= 0 || SendDlgItemMessageW(dialog, id, WM_GETTEXTLENGTH, 0, 0) < size;
}

void SetNumberText(HWND dialog, int id, int value, LPCWSTR format) {
    SetFormattedText(dialog, id, format, value);
}

namespace {

// What a field shows in place of a stored value it cannot show as it is, kept with the field
// for as long as it lives: the value is written back only once the user changed what it shows.
template <class StandIn> std::shared_ptr<StandIn> StandInOf(HWND dialog, int id) {
    return std::static_pointer_cast<StandIn>(GetWindowData(GetDlgItem(dialog, id), StandIn::kName));
}

template <class StandIn> void KeepStandIn(HWND dialog, int id, std::shared_ptr<StandIn> standIn) {
    SetWindowData(GetDlgItem(dialog, id), StandIn::kName, std::move(standIn));
}

// The text a money field was given for a stored amount it cannot show as it is (more decimals
// than it shows, too long for it, or no number at all).
struct StandInText {
    static constexpr WCHAR kName[] = L"stand-in text";
    std::wstring text;
};

std::wstring ShownText(HWND dialog, int id) {
    WCHAR text[kNumberBufferSize];
    ReadFieldText(dialog, id, text);
    return text;
}

} // namespace

void SetMoneyText(HWND dialog, int id, double value, LPCWSTR format) {
    SetFormattedText(dialog, id, format, value);
    const std::wstring shown = ShownText(dialog, id);
    double read = 0;
    const bool standsIn =
        !ParseDecimalReal(shown.c_str(), read) || read != value || !FitsMoneyText(value);
    KeepStandIn(dialog, id, standsIn ? std::make_shared<StandInText>(StandInText{shown}) : nullptr);
}

bool MoneyTextCanBeSaved(HWND dialog, int id) {
    const std::shared_ptr<StandInText> standIn = StandInOf<StandInText>(dialog, id);
    return !standIn || SendDlgItemMessageW(dialog, id, EM_GETMODIFY, 0, 0) ||
           ShownText(dialog, id) != standIn->text;
}

void SetCheckBox(HWND dialog, int id, bool checked) {
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool GetCheckBox(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

LPWSTR GetDatePicker(HWND dialog, int id, LPWSTR buffer, int size, bool* isSet) {
    // Today stands in should the picker give no date, so the text is always a valid date.
    SYSTEMTIME date{};
    GetLocalTime(&date);
    const LRESULT answer =
        SendDlgItemMessageW(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
    if (size > 0)
        buffer[0] = 0;
    GetDateFormatW(0, DATE_SHORTDATE, &date, nullptr, buffer, size);
    if (isSet)
        *isSet = answer == GDT_VALID;
    return buffer;
}

namespace {

// What a picker showed in place of a stored text that is no date.
struct StandInDate {
    static constexpr WCHAR kName[] = L"stand-in date";
    LRESULT state;
    SYSTEMTIME shown;
};

LRESULT PickerState(HWND dialog, int id, SYSTEMTIME& time) {
    time = SYSTEMTIME{};
    return SendDlgItemMessageW(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
}

} // namespace

void SetDatePicker(HWND dialog, int id, LPCWSTR date, bool isSet) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(date);
    SYSTEMTIME time{};
    // A date the picker refuses (before its first day) is no date it can show either.
    const bool shown = SUCCEEDED(VariantChangeType(&value, &value, 0, VT_DATE)) &&
                       VariantTimeToSystemTime(value.date, &time) &&
                       SendDlgItemMessageW(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID,
                                           reinterpret_cast<LPARAM>(&time));
    if (!isSet)
        SendDlgItemMessageW(dialog, id, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    VariantClear(&value);

    std::shared_ptr<StandInDate> standIn;
    if (!shown) {
        standIn = std::make_shared<StandInDate>(StandInDate{0, {}});
        standIn->state = PickerState(dialog, id, standIn->shown);
    }
    KeepStandIn(dialog, id, std::move(standIn));
}

bool DatePickerShowsItsValue(HWND dialog, int id) {
    const std::shared_ptr<StandInDate> standIn = StandInOf<StandInDate>(dialog, id);
    if (!standIn)
        return true;
    SYSTEMTIME now;
    const LRESULT state = PickerState(dialog, id, now);
    const SYSTEMTIME& was = standIn->shown;
    return state != standIn->state || now.wYear != was.wYear || now.wMonth != was.wMonth ||
           now.wDay != was.wDay;
}

bool ReadInteger(HWND dialog, int id, LONG* destination, LPCWSTR) {
    WCHAR text[kNumberBufferSize];
    ReadFieldText(dialog, id, text);
    LONG value = 0;
    if (!ParseDecimalInteger(text, value)) {
        RefuseField(dialog, id, L"Ожидается целое число");
        return false;
    }
    *destination = value;
    return true;
}

bool ReadReal(HWND dialog, int id, double* destination, LPCWSTR) {
    WCHAR text[kNumberBufferSize];
    ReadFieldText(dialog, id, text);
    double value = 0;
    if (!ParseDecimalReal(text, value) || !FitsMoneyText(value)) {
        RefuseField(dialog, id, L"Ожидается вещественное число");
        return false;
    }
    *destination = value;
    return true;
}

int GetComboSelection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void SetComboSelection(HWND dialog, int id, int index) {
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SelectListRow(HWND list, int index, bool scroll) {
    if (index == -1)
        return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    if (!scroll)
        return;
    RECT bounds{LVIR_BOUNDS, 0, 0, 0}; // stays empty when there is no row 0
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds));
    const int rowHeight = bounds.bottom - bounds.top;
    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    SendMessageW(list, LVM_SCROLL, 0, static_cast<LPARAM>((index - perPage / 2 - top) * rowHeight));
}

bool ConfirmDelete(HWND owner) {
    return MessageBoxW(owner, L"Delete?", L"Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int SelectRowOfId(HWND list, LONG id) {
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
        if (ListRowId(list, row) == id) {
            SelectListRow(list, row, false);
            return row;
        }
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    return -1;
}

namespace {

constexpr UINT kOthersChangesCheckMs = 500;

// The database's outside change count each watching dialog last saw.
std::map<HWND, std::int64_t>& SeenChanges() {
    static std::map<HWND, std::int64_t> seen;
    return seen;
}

} // namespace

void WatchOthersChanges(HWND dialog, const Database& database) {
    SeenChanges()[dialog] = database.OutsideChangeCount();
    SetTimer(dialog, kOthersChangesTimer, kOthersChangesCheckMs, nullptr);
}

bool OthersChanged(HWND dialog, const Database& database) {
    const auto seen = SeenChanges().find(dialog);
    if (seen == SeenChanges().end())
        return false;
    database.FinishReads(); // asked while the dialog waits for its user
    const std::int64_t now = database.OutsideChangeCount();
    if (now == seen->second)
        return false;
    seen->second = now;
    return true;
}

void StopWatchingOthersChanges(HWND dialog) {
    KillTimer(dialog, kOthersChangesTimer);
    SeenChanges().erase(dialog);
}

bool FollowOthersChanges(HWND dialog, UINT message, WPARAM wParam, void (*show)(HWND dialog)) {
    if (message == WM_DESTROY)
        StopWatchingOthersChanges(dialog);
    if (message != WM_TIMER || wParam != kOthersChangesTimer)
        return false;
    show(dialog);
    return true;
}

LONG ListRowId(HWND list, int row) {
    if (row < 0 || row >= static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)))
        return -1;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return -1;
    return static_cast<LONG>(item.lParam);
}

void TellChosenRecordGone(HWND owner, LPCWSTR what) {
    const std::wstring text = L"The " + std::wstring(what) +
                              L" you chose is no longer in the data file: another program "
                              L"deleted it.\n\nThe list now shows what the file holds.";
    MessageBoxW(owner, text.c_str(), L"Lexora", MB_ICONEXCLAMATION);
}
