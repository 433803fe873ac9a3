// What a test reads of a running case list window (its rows, its selection, its scroll place),
// and a wait that lets the window's loop run meanwhile.
#pragma once

#include "platform/win/commctrl.h"
#include "platform/win_test/test_hook.h"
#include "ui/resources.h"

#include <chrono>
#include <functional>
#include <string>

namespace case_list_probe {

inline HWND List(HWND window) {
    return GetDlgItem(window, IDC_CASE_LIST);
}

inline int Count(HWND window) {
    return static_cast<int>(SendMessageW(List(window), LVM_GETITEMCOUNT, 0, 0));
}

inline int Top(HWND window) {
    return static_cast<int>(SendMessageW(List(window), LVM_GETTOPINDEX, 0, 0));
}

inline int Selected(HWND window) {
    return static_cast<int>(
        SendMessageW(List(window), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The client text of a row.
inline std::wstring Client(HWND window, int row) {
    return win::test::ListCellText(List(window), row, 1);
}

// Lets the loop run until done() or the time is up; answers the time it took.
inline double WaitFor(const std::function<bool()>& done, int limitMs) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (!done() && Clock::now() - start < std::chrono::milliseconds(limitMs))
        win::test::ProcessEvents();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace case_list_probe
