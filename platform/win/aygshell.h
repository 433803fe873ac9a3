// The handheld shell's dialog services, as a desktop needs them: full-screen dialogs with an
// OK button in their caption strip, menu bars at the bottom of the window, and the input
// panel calls (there is no input panel on a desktop: they answer TRUE and do nothing).
#pragma once

#include "platform/win/winuser.h"

// ---- SHInitDialog
// --------------------------------------------------------------------------------
constexpr DWORD SHIDIM_FLAGS = 0x0001;

constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;        // the OK button in the caption strip
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;           // the dialog fills the program's window
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004; // the same, full screen
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;           // input panel lowered: nothing here
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;
constexpr DWORD SHIDIF_EMPTYMENU = 0x0020;

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

// The caption OK arrives at the dialog as WM_COMMAND with IDOK.
BOOL SHInitDialog(PSHINITDLGINFO info);

// ---- SHCreateMenuBar
// -----------------------------------------------------------------------------
constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
constexpr DWORD SHCMBF_HIDDEN = 0x0002;
constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x0004;
constexpr DWORD SHCMBF_COLORBK = 0x0008;
constexpr DWORD SHCMBF_HMENU = 0x0010;

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId; // a menu bar resource (platform/win/templates.h)
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB; // out: the menu bar, destroyed with DestroyWindow or with its dialog
    COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;

// Puts the menu bar at the bottom of the dialog: a button per entry, drop-down buttons opening
// their sub-menu. A button or menu item sends WM_COMMAND with its command (high word 0, no
// control) to the dialog: buttons at once, menu items once the menu has closed.
BOOL SHCreateMenuBar(PSHMENUBARINFO info);

// Tool-bar button values of a menu bar resource.
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
constexpr int I_IMAGENONE = -2;

// A button added to a menu bar after it was made (TB_ADDBUTTONSW to the menu bar, wParam the
// number of buttons, lParam the array): a plain button, after the bar's own, sending its
// command like them. iString points at the button's text.
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    DWORD_PTR dwData;
    INT_PTR iString;
};
constexpr UINT TB_ADDBUTTONSW = WM_USER + 68;
// The menu of a menu bar (SendMessage to the bar; wParam and lParam 0), for EnableMenuItem and
// ModifyMenuW: it holds the items of all the bar's sub-menus.
constexpr UINT SHCMBM_GETMENU = WM_USER + 402;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
// Greys the item with command id (MF_GRAYED) or makes it choosable (MF_ENABLED); the item's
// state before (MF_GRAYED or MF_ENABLED), or 0xFFFFFFFF when the menu has no such item.
UINT EnableMenuItem(HMENU menu, UINT id, UINT flags);
// Gives the item with command position (MF_BYCOMMAND) the text (MF_STRING) and the command
// newId, greyed with MF_GRAYED; FALSE when the menu has no such item.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newId, LPCWSTR text);

// ---- Input panel -------------------------------------------------------------------------------
enum SIPSTATE {
    SIP_UP = 0,
    SIP_DOWN = 1,
    SIP_FORCEDOWN = 2,
    SIP_UNCHANGED = 3,
    SIP_INPUTDIALOG = 4,
};
BOOL SHSipPreference(HWND window, SIPSTATE state);

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                        DWORD flags);
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
