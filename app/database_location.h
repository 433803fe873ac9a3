// Which database the program opens. A location is a file's path or a server's libpq
// connection string.
#pragma once

#include "platform/wintypes.h"

#include <string>

// The command line's "--database LOCATION" (or "--database=LOCATION"), else the environment's
// LEXORA_DATABASE, else the server chosen with File > "Connect to server..." (kept in the
// preferences), else the data file in the documents folder.
std::wstring ChosenDatabaseLocation(LPCWSTR commandLine);
// The value the command line gives an option ("--option VALUE" or "--option=VALUE"; a value
// with blanks in double quotes); empty without one.
std::wstring CommandLineOption(LPCWSTR commandLine, LPCWSTR option);
// The data file in the documents folder; empty when there is no documents folder.
std::wstring LocalDatabaseLocation();

// The server the preferences keep (empty: the local file).
std::wstring KeptServerChoice();
// Keeps location as the preferences' server, or the local file for an empty one. A location
// holding a password is never written: false, and nothing kept.
bool KeepServerChoice(const std::wstring& location);
