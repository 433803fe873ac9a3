// Reading what a dialog shows, as a test sees it: texts, states, picker dates and list rows.
// A base of the dialog test fixtures.
#pragma once

#include "model/typed_record.h"
#include "platform/win/windows.h"
#include "platform/win_test/test_hook.h"

#include <string>
#include <vector>

struct DialogReading {
    static std::wstring Today() {
        WCHAR today[50];
        TodayShortDate(today, 50);
        return today;
    }
    static std::wstring ShortDate(int year, int month, int day) {
        return ole::FormatShortDate(year, month, day);
    }

    static std::wstring Text(HWND dialog, int id) {
        WCHAR text[1000];
        text[0] = 0;
        SendDlgItemMessageW(dialog, id, WM_GETTEXT, 1000, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }
    static bool Checked(HWND dialog, int id) {
        return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // The picker's date as short-date text, and whether its check box holds it.
    static std::wstring PickerDate(HWND dialog, int id, bool* isSet = nullptr) {
        SYSTEMTIME date{};
        const LRESULT answer =
            SendDlgItemMessageW(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
        if (isSet)
            *isSet = answer == GDT_VALID;
        return ShortDate(date.wYear, date.wMonth, date.wDay);
    }

    // Every row of a report-view list, each as its column texts.
    static std::vector<std::vector<std::wstring>> Rows(HWND list, int columns) {
        return win::test::ListRows(list, columns);
    }
    static int SelectedRow(HWND list) {
        return static_cast<int>(
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
};
