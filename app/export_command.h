// File > "Export...": the case list as a CSV file that every spreadsheet reads.
#pragma once

#include "platform/win/windows.h"

#include <string>

class Database;

// The cases in the list's order as CSV (RFC 4180, UTF-8 with a byte-order mark, one header
// row, CRLF line ends): each case's date (ISO), names, company and in-work marks, case text,
// fee arrangement, currency, rate, billable days and hours, amount due as the Pays dialog
// computes it, received, still to pay and payment status. Numbers with a dot.
std::string CasesAsCsv(Database& database);

// Asks where to write (vadex-YYYY-MM-DD.csv in the documents folder unless the user picks
// another) and writes the file whole or not at all; says so when it cannot be written.
void ExportCommand(HWND window, Database& database);
