// File > "Export...": the case list as a CSV file that every spreadsheet reads.
#pragma once

#include "platform/win/windows.h"

#include <array>
#include <string>

class Database;

// The cases in the list's order as CSV (RFC 4180, UTF-8 with a byte-order mark, one header
// row, CRLF line ends): each case's date (ISO), names, company and in-work marks, case text,
// fee arrangement, currency, rate, billable days and hours, amount due as the Pays dialog
// computes it, received, still to pay, payment status and the case's id. Numbers with a dot.
std::string CasesAsCsv(Database& database);
// Every payment, and every action, with its case (id, date, names, case text), as CSV by the
// same rules; cases in the list's order, each case's rows by date.
std::string PaymentsAsCsv(Database& database);
std::string ActionsAsCsv(Database& database);
// The three at once, as the export makes them: every table read once.
std::array<std::string, 3> CasesPaymentsAndActionsAsCsv(Database& database);

// Asks where to write (vadex-YYYY-MM-DD.csv in the documents folder unless the user picks
// another) and writes the cases there, and their payments and actions beside it
// (<name>-payments.csv, <name>-actions.csv), each file whole or not at all; says what was
// written, and why a file could not be.
void ExportCommand(HWND window, Database& database);
