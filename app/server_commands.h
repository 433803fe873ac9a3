// File > "Connect to server...", "Use local file" and "Copy to server...": the database the
// program opens at its next start, and the local file's data taken to a server.
#pragma once

#include "platform/win/windows.h"

class Database;

// Asks for a server (host, port, database, user, TLS mode), connects to it to check that it
// can be reached (the server may ask for a password, kept in memory only) and keeps it in the
// preferences for the next start; tells what failed, keeping nothing, when it cannot.
void ConnectToServerCommand(HWND window);

// Keeps the local file as the database of the next start.
void UseLocalFileCommand(HWND window);

// Asks for a server and copies the open data file into its empty database, checked row by row;
// the server is then kept for the next start. Refused, with the reason, for a database that is
// not empty or data that is not in a file.
void CopyToServerCommand(HWND window, Database& database);

// Has the program ask for a server's password, when the server wants one that libpq's own
// sources did not give, in the "Server password" dialog; kept in memory only.
void InstallServerPasswordPrompt();

// lexora --setup-server LOCATION, run by the owner of the server's database: makes the program's
// tables when missing, then the firm's roles, their grants and the history of every change.
// Says what it did on the standard output, or why it failed on the standard error; answers the
// process's exit code (0 when set up).
int SetUpServerCommand(const std::wstring& location);
