// Placeholders of the window system until the Qt implementation lands: every call answers
// "nothing there". Replaced file by file by the real window system.
#include "platform/win/entry.h"
#include "platform/win/test_hook.h"
#include "platform/win/windows.h"

// Lets code written against the window system link and run with no windows behind it. Most calls
// ignore their arguments and answer a fixed failure value, null handle or zero, while the calls
// that fill a text buffer also leave an empty string in it. Two functions pass control on:
// CallWindowProcW to the procedure it is given, and RunProgram to the program's entry. The test
// hook's functions take their input and do nothing with it. No state is kept between calls, so
// their order does not matter.
INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) {
    // -1 means the dialog could not be shown, which a caller can tell apart from a button id such
    // as IDOK.
    return -1;
}
HWND CreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) {
    return nullptr;
}
BOOL EndDialog(HWND, INT_PTR) {
    return FALSE;
}
HWND GetDlgItem(HWND, int) {
    return nullptr;
}
int GetDlgCtrlID(HWND) {
    return 0;
}
LRESULT SendDlgItemMessageW(HWND, int, UINT, WPARAM, LPARAM) {
    return 0;
}
BOOL SetDlgItemTextW(HWND, int, LPCWSTR) {
    return FALSE;
}
UINT GetDlgItemTextW(HWND, int, LPWSTR buffer, int size) {
    // A caller may read the buffer without looking at the count, so it is terminated here. The
    // size check keeps a zero-length buffer from being written to.
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
BOOL MapDialogRect(HWND, LPRECT) {
    return FALSE;
}
LRESULT SendMessageW(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
BOOL PostMessageW(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    // A null procedure yields 0, the same answer DefWindowProcW gives here.
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}
LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
LONG_PTR GetWindowLongW(HWND, int) {
    return 0;
}
LONG_PTR SetWindowLongW(HWND, int, LONG_PTR) {
    return 0;
}
BOOL IsWindow(HWND) {
    return FALSE;
}
BOOL DestroyWindow(HWND) {
    return FALSE;
}
HWND GetParent(HWND) {
    return nullptr;
}
BOOL EnableWindow(HWND, BOOL) {
    return FALSE;
}
BOOL IsWindowEnabled(HWND) {
    return FALSE;
}
BOOL ShowWindow(HWND, int) {
    return FALSE;
}
BOOL IsWindowVisible(HWND) {
    return FALSE;
}
BOOL SetWindowTextW(HWND, LPCWSTR) {
    return FALSE;
}
int GetWindowTextW(HWND, LPWSTR buffer, int size) {
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
// Agrees with GetWindowTextW: a caller that allocates length + 1 characters gets room for one, and
// that one receives the terminator.
int GetWindowTextLengthW(HWND) {
    return 0;
}
int GetClassNameW(HWND, LPWSTR buffer, int size) {
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
HWND SetFocus(HWND) {
    return nullptr;
}
HWND GetFocus() {
    return nullptr;
}
BOOL GetClientRect(HWND, LPRECT) {
    return FALSE;
}
BOOL GetWindowRect(HWND, LPRECT) {
    return FALSE;
}
BOOL InvalidateRect(HWND, const RECT*, BOOL) {
    return FALSE;
}
BOOL UpdateWindow(HWND) {
    return FALSE;
}
HWND FindWindowW(LPCWSTR, LPCWSTR) {
    return nullptr;
}
BOOL SetForegroundWindow(HWND) {
    return FALSE;
}

HDC BeginPaint(HWND, PAINTSTRUCT*) {
    return nullptr;
}
BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return FALSE;
}
HGDIOBJ SelectObject(HDC, HGDIOBJ) {
    return nullptr;
}
HBRUSH GetSysColorBrush(int) {
    return nullptr;
}
COLORREF GetSysColor(int) {
    return 0;
}
int FillRect(HDC, const RECT*, HBRUSH) {
    return 0;
}
COLORREF SetTextColor(HDC, COLORREF) {
    return 0;
}
COLORREF SetBkColor(HDC, COLORREF) {
    return 0;
}
int SetBkMode(HDC, int) {
    return 0;
}
int DrawTextW(HDC, LPCWSTR, int, LPRECT, UINT) {
    return 0;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
    // Success, so that a program checking this at startup goes on.
    return TRUE;
}
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW) {
    return -1;
}

BOOL SHInitDialog(PSHINITDLGINFO) {
    return FALSE;
}
BOOL SHCreateMenuBar(PSHMENUBARINFO) {
    return FALSE;
}
BOOL SHSipPreference(HWND, SIPSTATE) {
    return TRUE;
}
BOOL SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD) {
    return TRUE;
}
BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) {
    return TRUE;
}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO) {
    return FALSE;
}
DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    // The zero returned below is the failure answer; the terminator keeps a caller that ignores it
    // from reading an unset path.
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}

namespace win {
int RunProgram(int, char**, WinMainFunction winMain) {
    // The process arguments are not passed on: the entry gets a null previous instance and an
    // empty, non-null command line. That text is a literal behind a const_cast, so the entry must
    // not write to it. Its result is returned unchanged.
    return winMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
}
} // namespace win

namespace win::test {
// The action is dropped, not stored, so PendingDialogActions stays at 0 however many are queued.
void OnNextDialog(std::function<void(HWND)>) {}
std::size_t PendingDialogActions() {
    return 0;
}
void ClearDialogActions() {}
HWND TopDialog() {
    return nullptr;
}
void ProcessEvents() {}
void Focus(HWND) {}
void TypeText(HWND, std::wstring_view) {}
void ReplaceText(HWND, std::wstring_view) {}
void PressKey(int, HWND) {}
void Click(HWND) {}
void DoubleClick(HWND) {}
void ClickDone(HWND) {}
void ClickMenuBarButton(HWND, UINT) {}
void ClickMenuItem(HWND, UINT) {}
void ClickListRow(HWND, int) {}
void DoubleClickListRow(HWND, int) {}
void ChooseComboItem(HWND, int) {}
void PickDate(HWND, int, int, int) {}
void SetPickerChecked(HWND, bool) {}
void SelectSheetPage(HWND, int) {}
void CloseProgramWindow() {}
void AnswerMessageBoxes(std::function<int(const MessageBoxSeen&)>) {}
void StopAnsweringMessageBoxes() {}
std::vector<MessageBoxSeen> MessageBoxesSeen() {
    return {};
}
void ClearMessageBoxesSeen() {}
bool WaitCursorShown() {
    return false;
}
// The function is dropped, and ShellExecuteEx here answers FALSE without asking it.
void CaptureShellOpen(std::function<bool(const std::wstring&)>) {}
void StopCapturingShellOpen() {}
std::string DescribeMessage(UINT, WPARAM, LPARAM) {
    return {};
}
bool SaveScreenshot(const std::string&) {
    return false;
}
std::wstring AccessibleName(HWND) {
    return {};
}
std::wstring AccessibleDescription(HWND) {
    return {};
}
std::wstring ProgramWindowTitle() {
    return {};
}
void Reset() {}
} // namespace win::test
