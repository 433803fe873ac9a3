// The commands of the case list's Tools and Help menus: the lawyer's particulars, the
// statistics, the help page and the About box.
#pragma once

#include "platform/win/windows.h"
#include "storage/database.h"

// Runs the command if it is one of the four (40018, 40019, 40014, 40003) or Tools >
// "Backups..." and answers whether it was; window is the case list.
bool RunToolsCommand(HWND window, WORD command, Database* database);

// 40018: the lawyer information sheet on a record of its own.
void ShowLawyerInfoCommand(HWND window, Database* database);
// 40019: the statistics, computed once under the wait cursor, then shown.
void ShowStatisticsCommand(HWND window, Database* database);
// 40014: opens help\help.htm from the program's folder, whatever the current folder is.
void OpenHelpCommand(HWND window);
// The page Help opens: the program's folder (with its trailing '\') and "help\help.htm".
void HelpPagePath(LPWSTR path, int size);
