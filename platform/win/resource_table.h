// Inside the window system: the registered resources by type and number.
#pragma once

#include "platform/win/templates.h"

namespace win {

struct Resource {
    enum class Kind { Dialog, Menu, MenuBar, Icon } kind;
    union {
        const DialogTemplate* dialog;
        const MenuTemplate* menu;
        const MenuBarTemplate* menuBar;
        const IconTemplate* icon;
    };
};

const Resource* FindResource(LPCWSTR type, int id);
const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* FindMenuTemplate(int id);
const MenuBarTemplate* FindMenuBarTemplate(int id);
const IconTemplate* FindIconTemplate(int id);
LPCWSTR FindString(UINT id);

} // namespace win
