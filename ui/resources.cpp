#include "ui/resources.h"

HINSTANCE g_hInst = nullptr;

namespace {

// Menu bar 123: one button, command IDOK, text string 40024 "OK"; menu 123 holds item 1 "OK".
const MenuPopupTemplate kOkMenuEntries[] = {{L"OK", IDOK, {}}};
const MenuTemplate kOkMenu = {kOkMenuEntries};
const MenuBarButton kOkMenuBarButtons[] = {
    {I_IMAGENONE, IDOK, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, IDS_OK, 0},
};
const MenuBarTemplate kOkMenuBar = {IDR_OK_MENUBAR, kOkMenuBarButtons};
const StringResource kOkStrings[] = {{IDS_OK, L"OK"}};

const ResourceRegistration kOkMenuResource{RT_MENU, IDR_OK_MENUBAR, kOkMenu};
const ResourceRegistration kOkMenuBarResource{RT_MENUBAR, IDR_OK_MENUBAR, kOkMenuBar};
const ResourceRegistration kOkStringResources{kOkStrings};

} // namespace
