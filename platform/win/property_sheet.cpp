#include "platform/win/property_sheet.h"

namespace win {
void ShowSheetPage(HWND, int) {}
} // namespace win

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW) {
    return -1;
}
