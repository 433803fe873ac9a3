// The case list's template, menus and strings, and the columns of its list.
#pragma once

#include "platform/win/windows.h"

#include <span>

// The list of cases; Add, Edit and Delete are in ui/resources.h.
constexpr int IDC_CASE_LIST = 1001;

struct CaseListColumn {
    LPCWSTR text;
    int width;
    int format;
};
// The list's columns: date, client, case, status and pay. The window asks for them, which
// also links the template and menus registered beside them into any program with the window.
std::span<const CaseListColumn> CaseListColumns();
