// The rows the open History dialog lists, each "user|field|before|after".
#pragma once

#include "platform/win/commctrl.h"
#include "platform/win_test/test_hook.h"
#include "ui/history_dialog.h"

#include <string>
#include <vector>

// Asks the list control for its row count, then joins the text of columns 1 to 4 of each row, in
// the order shown. Column 0 is left out, and a list without rows gives an empty vector.
inline std::vector<std::wstring> HistoryRows(HWND history) {
    HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        rows.push_back(win::test::ListCellText(list, row, 1) + L"|" +
                       win::test::ListCellText(list, row, 2) + L"|" +
                       win::test::ListCellText(list, row, 3) + L"|" +
                       win::test::ListCellText(list, row, 4));
    return rows;
}
