// The "History" dialog: the changes kept of a case (when, by whom, which field, the
// value before and after), newest first, and "Put back", which gives a field its old value again.
#pragma once

#include "platform/win/windows.h"

#include <string>
#include <vector>

// One change kept in the history: when, by whom, which field, the value before and after.
struct HistoryEntry {
    long long id = 0;
    std::wstring at, user, field, before, after;
};

// What the dialog shows and does, given by its caller (the history lives in the database).
class HistorySource {
public:
    virtual ~HistorySource() = default;
    // The case's changes, newest first.
    virtual std::vector<HistoryEntry> Entries() = 0;
    // Whether the user may put an old value back (a lawyer).
    virtual bool MayPutBack() = 0;
    // Puts the entry's value before back in its field; false with the reason in failure.
    virtual bool PutBack(long long entryId, std::wstring& failure) = 0;
};

// Runs the "History" dialog over parent for the case named caseName. The list shows the entries
// in the order source gives them, one row each (the row's item parameter is the entry's id), or
// "no changes kept" when there are none. "Put back" is enabled while a row is chosen and
// source.MayPutBack(); it asks first, then calls source.PutBack for the chosen entry. A failure
// is told with its reason and leaves the list as it was; a success fills the list again from
// source.Entries(), with no row chosen.
void ShowHistoryDialog(HWND parent, const std::wstring& caseName, HistorySource& source);

INT_PTR HistoryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Control numbers of the dialog (template IDD_HISTORY).
constexpr int IDC_HISTORY_HEADING = 1120;
constexpr int IDC_HISTORY_LIST = 1121;
constexpr int IDC_HISTORY_PUT_BACK = 1122;
