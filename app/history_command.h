// Tools > "History...": the changes a firm's server keeps of the chosen case, newest first, with
// their users, and a lawyer's putting an old value back (itself kept as a change).
#pragma once

#include "platform/win/windows.h"

#include <string>

class Database;

// Shows the history of case caseId; on a file, says that the history is a server's.
void HistoryCommand(HWND window, Database& database, LONG caseId, const std::wstring& caseName);
