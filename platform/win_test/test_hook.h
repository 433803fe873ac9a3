// Test hook of the window system, in the spirit of the platform's window hooks: run code once
// a dialog has been initialised (to drive nested modal dialogs), act as a user on the real
// widgets, answer message boxes, and watch what the shell is asked to open.
//
// A typical test of a dialog that opens another:
//
//     win::test::OnNextDialog([](HWND editor) {
//         win::test::TypeText(GetDlgItem(editor, 1005), L"Smith");
//         win::test::OnNextDialog([](HWND pays) { win::test::ClickDone(pays); });
//         win::test::Click(GetDlgItem(editor, 1024)); // runs the nested dialog, then returns
//         win::test::ClickDone(editor);
//     });
//     ShowClientEditor(nullptr, &client, &lawyer); // returns once the actions have ended it
//
// Every action goes through the widgets (key and mouse events, menu actions), so the dialog
// procedure receives what a user would cause. Under the offscreen platform, where nobody could
// answer, a message box shown while no answer is set is answered with its default button and
// recorded, so a test never hangs on one.
#pragma once

#include "platform/win/attendant.h"
#include "platform/win/winuser.h"

#include <functional>
#include <string>
#include <vector>

namespace win::test {

// ---- Dialogs -----------------------------------------------------------------------------------
// Queues an action for the next dialog (or property sheet) that starts: it runs inside that
// dialog's modal loop, after WM_INITDIALOG and once the dialog is shown. Each dialog takes one
// action, in order.
void OnNextDialog(std::function<void(HWND dialog)> action);
std::size_t PendingDialogActions();
void ClearDialogActions();
// The dialog on top of the program's window, or null.
HWND TopDialog();
// Delivers the posted messages and other pending events.
void ProcessEvents();

// ---- Acting as a user ------------------------------------------------------------------------
// Puts the focus on the control as a tap would (the control notifies its focus).
void Focus(HWND control);
// Focuses the control and types the text key by key at the end of its text; a limit or a full
// field refuses keys as it does for a user.
void TypeText(HWND control, std::wstring_view text);
// Focuses the control, selects all its text and types text over it.
void ReplaceText(HWND control, std::wstring_view text);
// The main keyboard's plus and minus keys, for PressKey (with Ctrl: the zoom).
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_MINUS = 0xBD;
// Presses a virtual key (VK_RETURN, VK_ESCAPE, VK_TAB, 'F', VK_OEM_PLUS ...) in the control that
// has the focus (an open menu has it), or in control when given; with Shift, Ctrl or Alt held when
// asked. A key that is a shortcut (Alt+F, F10) acts as the shortcut.
void PressKey(int virtualKey, HWND control = nullptr, bool shift = false, bool ctrl = false,
              bool alt = false);
// The menu open on the screen: its item texts (mnemonics marked with '&'), or nothing.
std::vector<std::wstring> OpenMenuItems();
// A tap on a button, check box, static or link (press and release at its middle).
void Click(HWND control);
void DoubleClick(HWND control);
// The OK in the dialog's caption strip.
void ClickDone(HWND dialog);
// A button of the dialog's menu bar, by its command (1 is the "OK" of menu bar 123).
void ClickMenuBarButton(HWND dialog, UINT command);
// An item of one of the menu bar's drop-down menus, by its command.
void ClickMenuItem(HWND dialog, UINT command);
// The text of such an item (empty when there is none), and whether it may be chosen.
std::wstring MenuItemText(HWND dialog, UINT command);
bool MenuItemEnabled(HWND dialog, UINT command);
// A tap on a list row (-1: on the empty space below the rows), a double tap.
void ClickListRow(HWND list, int row);
void DoubleClickListRow(HWND list, int row);
// A tap on a list's column header.
void ClickListHeader(HWND list, int column);
// The arrow a list's header shows: 1 on the column sorted up, -1 down, 0 on the others.
int ListSortArrow(HWND list, int column);
// A list's find field: whether it is shown, its text, whether it has the focus and its name
// for assistive technology.
bool ListFindShown(HWND list);
std::wstring ListFindText(HWND list);
// The text a list shows in place of rows, while it has none and was given one.
std::wstring ListEmptyText(HWND list);
bool ListFindFocused(HWND list);
std::wstring ListFindName(HWND list);
// The text the empty find field shows in grey.
std::wstring ListFindPlaceholder(HWND list);
// Types the text key by key into the widget that has the focus ('\n' is Return).
void TypeKeys(std::wstring_view text);
// Turns the mouse wheel by so many notches (positive: away from the user) with the pointer at
// the control's middle, Ctrl held with withControl; the widget under the pointer receives it, as
// from the window system.
void TurnWheel(HWND control, int notches, bool withControl = false);
// Turns the wheel over a property sheet's tabs, after giving them the focus when asked.
void TurnWheelOverSheetTabs(HWND sheet, int notches, bool focusTabs = false);
// Picks an item from a combo box's drop-down list.
void ChooseComboItem(HWND combo, int index);
// Sets the date as the user would with the picker's calendar; ticks or clears its check box.
void PickDate(HWND picker, int year, int month, int day);
void SetPickerChecked(HWND picker, bool checked);
// Shows page index of a property sheet, as a tap on its tab.
void SelectSheetPage(HWND sheet, int index);
// The window manager's close button on the program's window.
void CloseProgramWindow();
// Makes the program's window wider and taller (or smaller) by so many pixels, as the user does.
void ResizeProgramWindow(int widthChange, int heightChange);
// Moves the program's window by so many pixels, as the user drags it.
void MoveProgramWindow(int right, int down);
// Ends the program's window while no dialog is open: the next dialog opens a new one, sized
// and placed as at a start of the program.
void StartAfresh();
// Whether the window's size and place and the dragged column widths are kept in the
// preferences and put back (as the program does), for a test of a restart.
void KeepPreferences(bool keep);
// The primary screen's area free for windows.
RECT ScreenWorkArea();
// Drags the right edge of a report-view list's column header by so many pixels.
void DragColumnEdge(HWND list, int column, int change);

// ---- Message boxes -----------------------------------------------------------------------------
using MessageBoxSeen = win::MessageBoxSeen;
// While set, each message box is shown for real and answered by pressing the button whose id
// the function returns (IDOK, IDYES, IDNO ...).
void AnswerMessageBoxes(std::function<int(const MessageBoxSeen&)> answer);
void StopAnsweringMessageBoxes();
// Called by a test program's main(): nobody sits at the display. A message box for which no
// answer is set is answered with its default button, also on a real display, where it is
// shown and its button pressed (offscreen it is answered without being shown).
void RunUnattended();
std::vector<MessageBoxSeen> MessageBoxesSeen();
void ClearMessageBoxesSeen();

// ---- File dialogs and progress windows ---------------------------------------------------------
using FileDialogSeen = win::FileDialogSeen;
// While set, file dialogs are not shown: the function answers the chosen path, or an empty
// text for Cancel. Without it, under the offscreen platform, a file dialog is cancelled.
void AnswerFileDialogs(std::function<std::wstring(const FileDialogSeen&)> answer);
void StopAnsweringFileDialogs();
// The next progress windows cancel at the step given (counted from the window's start), as a
// tap on Cancel would; 0 lets them run to their end.
void CancelProgressAtStep(long step);
// The progress windows made since the last call, and the steps the last one was told of.
int ProgressWindowsMade();
long LastProgressSteps();

// ---- Cursor and shell --------------------------------------------------------------------------
bool WaitCursorShown();
// How many times the wait cursor has been put up since the process began.
int WaitCursorsSet();
// While set, ShellExecuteEx hands what it would open (a URL text) to the function instead of
// the desktop, and answers what it returns.
void CaptureShellOpen(std::function<bool(const std::wstring& url)> open);
void StopCapturingShellOpen();

// ---- Message-sequence tests --------------------------------------------------------------------
// "WM_COMMAND 1005 EN_SETFOCUS", "WM_NOTIFY 1001 LVN_ITEMCHANGED item 2 state 0->3",
// "WM_INITDIALOG" ...: a readable line for a message as a dialog procedure receives it.
std::string DescribeMessage(UINT message, WPARAM wParam, LPARAM lParam);

// ---- Looking ---------------------------------------------------------------------------------
// Saves a picture of the program's window (PNG); answers whether it was written.
bool SaveScreenshot(const std::string& path);
// The control's accessible name and description, as assistive technology reads them.
std::wstring AccessibleName(HWND control);
std::wstring AccessibleDescription(HWND control);
// The control's text as a screen reader reads it, and text put in place of all of it as a reader
// puts it (AT-SPI's SetTextContents), through the editable text the control offers (a combo
// box: its edit field's). Answers false when the control offers a reader no editable text.
std::wstring ReadAsReader(HWND control);
bool WriteAsReader(HWND control, std::wstring_view text);
// The program's window title.
std::wstring ProgramWindowTitle();
// Where a button of the dialog's menu bar lies on the screen, by its command; and the program
// window's frame (with the window manager's decoration).
RECT MenuBarButtonRect(HWND dialog, UINT command);
RECT ProgramWindowFrame();
// A window's text, and the text of a report-view list's cell, as the program could read them.
std::wstring WindowText(HWND window);
std::wstring ListCellText(HWND list, int row, int column);
// Whether a report-view list scrolls sideways (its columns are wider than it shows).
bool ListScrollsSideways(HWND list);
// Whether the header text of a report-view list's column shows in full, not cut short.
bool ListHeaderTextFits(HWND list, int column);
// The width the list's columns take together, and the width they have on screen, in pixels.
int ListColumnsWidth(HWND list);
int ListViewportWidth(HWND list);
// Every row of a report-view list, each as its first `columns` cell texts.
std::vector<std::vector<std::wstring>> ListRows(HWND list, int columns);

// Ends every dialog and forgets the actions and answers (between tests).
void Reset();

} // namespace win::test
