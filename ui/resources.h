// Resource numbers of the program: dialog templates, menus and menu bars, strings, commands
// shared by several windows, and the program's instance through which they are found.
#pragma once

#include "platform/win/windows.h"

// The program's instance (module handle), set at start-up before any dialog runs.
extern HINSTANCE g_hInst;

// ---- Icons ---------------------------------------------------------------------------------
constexpr int IDI_PROGRAM = 101;

// ---- Dialog templates ------------------------------------------------------------------------
constexpr int IDD_ABOUT = 103;
constexpr int IDD_CASE_LIST = 104;
constexpr int IDD_CLIENT_EDITOR = 106;
constexpr int IDD_NOTES = 107;
constexpr int IDD_CASE_MANAGEMENT = 108;
constexpr int IDD_ACTION = 109;
constexpr int IDD_PAYS = 110;
constexpr int IDD_PAY_ENTRY = 112;
constexpr int IDD_LAWYER_NAME = 118;
constexpr int IDD_LAWYER_ADDRESS = 119;
constexpr int IDD_LAWYER_PHONES = 120;
constexpr int IDD_STATISTICS = 121;
// Added after the handheld's.
constexpr int IDD_BACKUPS = 131;
constexpr int IDD_CONNECT_SERVER = 132;
constexpr int IDD_SERVER_PASSWORD = 133;
constexpr int IDD_HISTORY = 134;

// ---- Menus and menu bars ---------------------------------------------------------------------
constexpr int IDR_MAIN_MENU = 102;  // menu 102 and menu bar 102 of the case list
constexpr int IDR_OK_MENUBAR = 123; // menu 123 and menu bar 123: the single "OK"

// ---- Strings ---------------------------------------------------------------------------------
constexpr UINT IDS_TOOLS = 40007;
constexpr UINT IDS_HELP = 40010;
constexpr UINT IDS_FILE = 40012;
constexpr UINT IDS_OK = 40024;

// ---- Commands of the case list's menu bar ------------------------------------------------------
constexpr int IDM_ABOUT = 40003;
constexpr int IDM_FILE = 40004;
constexpr int IDM_TOOLS = 40005;
constexpr int IDM_HELP = 40008;
constexpr int IDM_HELP_CONTENTS = 40014;
constexpr int IDM_EXIT = 40016;
constexpr int IDM_LAWYER_INFO = 40018;
constexpr int IDM_STATISTICS = 40019;
// Commands added after the handheld's: File > "Back up...", "Restore...", "Export...",
// Tools > "Account...", "Backups...". "Account..." also stands on the Pays dialog's menu bar.
constexpr int IDM_BACK_UP = 40101;
constexpr int IDM_RESTORE = 40102;
constexpr int IDM_EXPORT = 40103;
constexpr int IDM_ACCOUNT = 40104;
constexpr int IDM_BACKUPS = 40105;
// File > "Copy to server...", "Connect to server...", "Use local file": the data on a server.
constexpr int IDM_COPY_TO_SERVER = 40130;
constexpr int IDM_CONNECT_SERVER = 40131;
constexpr int IDM_USE_LOCAL_FILE = 40132;
// Tools > "History...": the chosen case's changes kept on a firm's server.
constexpr int IDM_HISTORY = 40133;
constexpr int IDM_DATABASE_SHOWN = 40134; // the File menu's line naming the open database
// File > "Find..." (Ctrl+F): the case list's find field.
constexpr int IDM_FIND = 40110;
// Tools > "Zoom in", "Zoom out", "Actual size" (also Ctrl++, Ctrl+- and Ctrl+0 in any window).
constexpr int IDM_ZOOM_IN = 40120;
constexpr int IDM_ZOOM_OUT = 40121;
constexpr int IDM_ZOOM_ACTUAL = 40122;

// ---- Buttons shared by the list windows (case list, Pays, Case management) ---------------------
constexpr int IDC_ADD = 1002;
constexpr int IDC_EDIT = 1003;
constexpr int IDC_DELETE = 1004;
