// The "Connect to server" dialog: the PostgreSQL server that holds the program's data (host,
// port, database, user and TLS mode), and the libpq connection string that names it. No
// password passes through here: the server asks for one when the program connects.
#pragma once

#include "platform/win/windows.h"

#include <string>

// A server as the user chose it. Empty fields take libpq's defaults: the local server's socket
// for the host, the default port, the login name for the user. tlsMode is one of the libpq
// sslmode values "disable", "allow", "prefer", "require", "verify-ca", "verify-full".
struct ServerChoice {
    std::wstring host, port, database, user, tlsMode;
};

// The libpq connection string ("keyword=value ...") of a choice: host, port, dbname and user
// for the fields given (blanks around a value are dropped first), then sslmode, always written
// ("prefer" for an empty mode). A value that is empty or holds a blank, a single quote or a
// backslash is written in single quotes, with ' and \ escaped by a backslash. Never a password.
std::wstring ConnectionStringOf(const ServerChoice& choice);

// The choice a connection string holds, for showing it again: host, port, dbname, user and
// sslmode are read as libpq reads them (the last of a repeated keyword counts), other keywords
// are passed over, and a field the string does not name is left empty. Answers false and leaves
// choice unchanged for a string libpq would not read either: an unterminated quote, a keyword
// without "=" or an empty keyword, and the URI form ("postgresql://...").
bool ChoiceOfConnectionString(const std::wstring& text, ServerChoice& choice);

// Runs the dialog over parent, filled from choice; a choice with nothing in it shows the
// database "lexora", and the TLS mode "prefer" stands for an empty or unknown mode. Connect
// answers true with choice set to the fields as entered (without their surrounding blanks);
// Cancel, or closing the window, answers false and leaves choice as it was. A Port that is not
// a number from 1 to 65535, or an empty Database, is told and keeps the dialog open on that
// field.
bool ShowConnectServerDialog(HWND parent, ServerChoice& choice);

INT_PTR ConnectServerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Control numbers of the dialog (template IDD_CONNECT_SERVER).
constexpr int IDC_CONNECT_HOST = 1111;
constexpr int IDC_CONNECT_PORT = 1112;
constexpr int IDC_CONNECT_DATABASE = 1113;
constexpr int IDC_CONNECT_USER = 1114;
constexpr int IDC_CONNECT_TLS = 1115;
