// The Statistics dialog: the figures of a CaseStatistics, shown read-only.
#pragma once

#include "model/case_statistics.h"
#include "platform/win/windows.h"

// Runs dialog 121 over parent on the figures; the caller keeps and destroys them.
// Answers how the dialog ended (1 for OK); the program's callers have no use for it.
INT_PTR ShowStatisticsDialog(HWND parent, CaseStatistics* statistics);

INT_PTR StatisticsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Control numbers of dialog 121.
constexpr int IDC_STATISTICS_CASES = 1064;
constexpr int IDC_STATISTICS_PERSONS = 1065;
constexpr int IDC_STATISTICS_COMPANIES = 1066;
constexpr int IDC_STATISTICS_USD_RECEIVED = 1043;
constexpr int IDC_STATISTICS_USD_DUE = 1044;
constexpr int IDC_STATISTICS_USD_REMAINING = 1046;
constexpr int IDC_STATISTICS_EURO_RECEIVED = 1045;
constexpr int IDC_STATISTICS_EURO_DUE = 1048;
constexpr int IDC_STATISTICS_EURO_REMAINING = 1047;
