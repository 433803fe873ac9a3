// Inside the window system: property sheets (PropertySheetW).
#pragma once

#include "platform/win/window.h"

namespace win {

// Shows page index of the sheet, as a tap on its tab (creating the page when first shown).
void ShowSheetPage(HWND sheet, int index);

} // namespace win
