// Start and stop of the program: the database path, the one Database, the date controls, the
// single-instance test and the case list run modally until the user leaves it.
#pragma once

#include "app/program_database.h"
#include "platform/win/windows.h"

// Keeps every command from writing a file the user chose over the data file, its journals, a
// backup beside it or the preferences.
void ProtectProgramFiles(const Database& database);

// The program's entry, run by main() through the window system. Answers the exit code: 0 on
// every ordinary end (a database that cannot be opened ends the process earlier, with -1).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
