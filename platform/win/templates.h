// Resource templates as C++ data: dialogs, menus, menu bars and strings, and the program's
// resource table through which FindResourceW, LoadStringW and SHCreateMenuBar find them.
//
// Declaring a dialog template (in ui/, next to the dialog that uses it):
//
//     const DialogItem kPayEntryItems[] = {
//         // text,            id,   class,               style,                  x,  y, cx, cy
//         {L"Date",           -1,   WC_STATICW,          SS_LEFT | WS_VISIBLE,   4, 15, 21, 8},
//         {L"",               1031, DATETIMEPICK_CLASSW, DTS_RIGHTALIGN | WS_VISIBLE |
//                                                        WS_TABSTOP,            27, 14, 47, 12},
//         ...
//     };
//     const DialogTemplate kPayEntryTemplate = {
//         L"Pay", DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,   // caption, style, ex
//         0, 0, 160, 180, 8, L"Tahoma", kPayEntryItems};                // x, y, cx, cy, font
//     const ResourceRegistration kPayEntryResource{RT_DIALOG, 112, kPayEntryTemplate};
//
// The items read like the CONTROL lines of a resource script: text, id, window class, style,
// position and size in dialog units, extended style. WS_CHILD is implied. Class names are
// WC_STATICW, WC_EDITW, WC_BUTTONW, WC_COMBOBOXW, WC_LISTVIEWW and DATETIMEPICK_CLASSW; an icon
// is a static with SS_ICON whose text is MAKEINTRESOURCEW(icon id). Template order is the tab
// order. A combo box's cy is its height with the list dropped down, as in a resource script.
//
// A ResourceRegistration object puts its resource into the program's table when the program
// loads, the way a linker puts resources into the module (the ui library is linked whole, so
// no registration is dropped). The dialog's opening operation then finds it as the system
// does:
//
//     HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(112), RT_DIALOG);
//     DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LoadResource(instance,
//                             found)), parent, PayEntryDialogProc, 0);
//
// A template is checked whole before any widget is made: one that cannot be built (an unknown
// class, a negative size) makes DialogBoxIndirectParamW answer -1 and shows nothing.
#pragma once

#include "platform/win/aygshell.h"
#include "platform/win/commctrl.h"

#include <span>

struct DialogItem {
    LPCWSTR text; // caption of a static, button or check box; initial text of an edit
    int id;
    LPCWSTR windowClass;
    DWORD style;
    short x;
    short y;
    short cx;
    short cy;
    DWORD exStyle = 0;
};

struct DialogTemplate {
    LPCWSTR caption;
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD pointSize;   // the template's font; shown in the desktop's sans font, a size larger
    LPCWSTR typeface; // (see DialogUnits in dialog_units.h)
    std::span<const DialogItem> items;
};

// ---- Menus -------------------------------------------------------------------------------------
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuItemTemplate {
    LPCWSTR text;
    UINT command;
    UINT flags; // MF_STRING or MF_SEPARATOR
};

// An entry of a menu: a sub-menu with its items, or (no items) a command of its own.
struct MenuPopupTemplate {
    LPCWSTR text;
    UINT command;
    std::span<const MenuItemTemplate> items;
};

struct MenuTemplate {
    std::span<const MenuPopupTemplate> entries;
};

// A button of a menu bar: image (I_IMAGENONE), command, state (TBSTATE_ENABLED), style
// (TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE for a drop-down), the string id of its text, and the
// entry of the bar's menu it opens (drop-down buttons) .
struct MenuBarButton {
    int image;
    UINT command;
    BYTE state;
    BYTE style;
    UINT stringId;
    int subMenu;
};

struct MenuBarTemplate {
    UINT menuId; // the menu resource the drop-down buttons open
    std::span<const MenuBarButton> buttons;
};

// A string table entry (LoadStringW).
struct StringResource {
    UINT id;
    LPCWSTR text;
};

// The menu bar resource type (RCDATA, as the shell compiles its menu bars).
#define RT_MENUBAR RT_RCDATA

// An icon: the bytes of a PNG picture, scaled to the size it is shown at. Group icon 101 is
// the program's icon (the About dialog's SS_ICON static and the window's icon).
struct IconTemplate {
    std::span<const unsigned char> png;
};

class ResourceRegistration {
public:
    ResourceRegistration(LPCWSTR type, int id, const DialogTemplate& dialog);
    ResourceRegistration(LPCWSTR type, int id, const MenuTemplate& menu);
    ResourceRegistration(LPCWSTR type, int id, const MenuBarTemplate& menuBar);
    ResourceRegistration(LPCWSTR type, int id, const IconTemplate& icon);
    explicit ResourceRegistration(std::span<const StringResource> strings);
};
