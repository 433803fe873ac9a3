// What every dialog shares: opening a dialog from its template, the full-screen set-up with
// the one-button "OK" menu bar, the input-panel convention, the wait cursor, and the helpers
// that put values into controls and take them out again.
#pragma once

#include "platform/win/windows.h"
#include "ui/resources.h"

#include <cstdint>

class Database;

// ---- Opening and set-up ----------------------------------------------------------------------
// Finds dialog template templateId, runs it modally over parent with dialogProc and init
// parameter 0, and answers EndDialog's result once the dialog has ended.
INT_PTR RunDialog(HWND parent, int templateId, DLGPROC dialogProc);

// The common initialisation: full screen with the OK button in the caption, input panel down
// (SHInitDialog flags 13), then menu bar 123 with its single "OK". Answers the menu bar.
HWND InitOkDialog(HWND dialog);

// The input-panel convention for a text field's WM_COMMAND: EN_SETFOCUS / CBN_SETFOCUS raise
// the panel, EN_KILLFOCUS / CBN_KILLFOCUS lower it. Answers whether code was one of them.
bool FollowInputPanel(HWND dialog, WORD notificationCode);

// The wait cursor for the life of the object; the cursor it replaced comes back at the end.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

// ---- Texts ---------------------------------------------------------------------------------
// Puts text into control id, then limits what can be typed to size - 1 characters (size 0:
// no practical limit). A combo box shows the text and keeps no limit.
void SetEditText(HWND dialog, int id, LPCWSTR text, int size);
// Copies at most size - 1 characters of the control's text and a terminating zero.
LPWSTR GetEditText(HWND dialog, int id, LPWSTR buffer, int size);
// False while the control still holds a text put there that is longer than size - 1 characters
// (a stored text longer than its field): GetEditText would cut it, so OK keeps the stored text.
// True once the user has changed the field (what they typed is saved), and for every text that
// fits.
bool EditTextCanBeSaved(HWND dialog, int id, int size);
// Formats the value with format into a buffer of 50 characters (longer results are cut to 49)
// and puts it into the control; no limit is set.
void SetNumberText(HWND dialog, int id, int value, LPCWSTR format);
void SetMoneyText(HWND dialog, int id, double value, LPCWSTR format);
// False while a money field still holds the text SetMoneyText gave it for an amount the text
// does not read back as (more decimals than it shows, too long for the field, or no number):
// OK then keeps the stored amount instead of reading the field. True once the user has changed
// the field, and for every amount the text shows as it is.
bool MoneyTextCanBeSaved(HWND dialog, int id);

// ---- Check boxes and date pickers ------------------------------------------------------------
void SetCheckBox(HWND dialog, int id, bool checked);
bool GetCheckBox(HWND dialog, int id);
// Writes the picker's date into buffer as short-date text (also when its check box is clear);
// with isSet given, stores whether the picker holds a date. Answers buffer.
LPWSTR GetDatePicker(HWND dialog, int id, LPWSTR buffer, int size, bool* isSet);
// Shows the date of the short-date text; with isSet false, then clears the picker's check box.
// A text that is no date leaves the picker at the date it showed.
void SetDatePicker(HWND dialog, int id, LPCWSTR date, bool isSet);
// False while the picker still shows the stand-in date that SetDatePicker left for a stored text
// that is no date (unreadable, or empty): OK then keeps the stored text instead of writing the
// stand-in (today) over it. True once the user has changed the picker, and for every date the
// picker could show.
bool DatePickerShowsItsValue(HWND dialog, int id);

// ---- Numbers typed by the user -----------------------------------------------------------------
// Reads the control's text (at most 49 characters) as a decimal integer with an optional sign
// (format "%i" or "%d"; characters after the number are ignored). On failure (no number at
// the start, or one outside 32 bits) puts the focus on the control, shows "Ожидается целое
// число" with caption "Ошибка" and the stop icon, leaves destination unchanged and answers
// false.
bool ReadInteger(HWND dialog, int id, LONG* destination, LPCWSTR format);
// The same for a decimal real number read in double precision (format "%f"), with "Ожидается
// вещественное число"; a decimal comma ends the number.
bool ReadReal(HWND dialog, int id, double* destination, LPCWSTR format);

// ---- Combo boxes and list views ----------------------------------------------------------------
// The chosen item, -1 when none.
int GetComboSelection(HWND dialog, int id);
// Chooses the item; -1 or an index past the last item leaves nothing chosen.
void SetComboSelection(HWND dialog, int id, int index);
// Makes row index the only selected row with the focus mark and, with scroll, scrolls it to
// the middle of the view. -1 does nothing.
void SelectListRow(HWND list, int index, bool scroll);

// Asks "Delete?" (caption "Confirm", Yes/No, question icon); true for Yes.
bool ConfirmDelete(HWND owner);

// The id of the record a list row was filled with (the row's item parameter); -1 when there is
// no such row. A command acts on that record, whatever another program changed in the file.
LONG ListRowId(HWND list, int row);
// Selects the row filled with the record id, as SelectListRow does without scrolling; -1, and no
// row selected, when no row holds it.
int SelectRowOfId(HWND list, LONG id);

// Another program's (or user's) changes, seen by a list dialog within a second: from
// WatchOthersChanges (at WM_INITDIALOG) the dialog's timer kOthersChangesTimer asks every half
// second; on its WM_TIMER, OthersChanged answers whether the database changed elsewhere since
// the dialog last looked (a dialog running a command of its own refills nothing meanwhile).
// Asking also finishes the database's reads under way, since the dialog is waiting for its user
// (a file then takes other programs' writes while the dialog stays open).
constexpr UINT_PTR kOthersChangesTimer = 0x4f43;
void WatchOthersChanges(HWND dialog, const Database& database);
bool OthersChanged(HWND dialog, const Database& database);
void StopWatchingOthersChanges(HWND dialog);
// The watch's messages, for the dialog procedure to pass on first: the timer's WM_TIMER calls
// show, WM_DESTROY stops the watch. Whether message was the timer's (handled).
bool FollowOthersChanges(HWND dialog, UINT message, WPARAM wParam, void (*show)(HWND dialog));

// Tells that the record chosen in a list ("case", "payment", "action") is gone from the file:
// another program deleted it after the list was filled. The caller fills the list again.
void TellChosenRecordGone(HWND owner, LPCWSTR what);
