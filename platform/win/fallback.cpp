// Message boxes and cursors without windows: a box writes its caption and text to standard
// error and answers OK. Replaced by the real window system's versions.
#include "platform/win/windows.h"

#include <cstdio>

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    std::fprintf(stderr, "[%s] %s\n", ole::ToUtf8(caption ? caption : L"").c_str(),
                 ole::ToUtf8(text ? text : L"").c_str());
    return IDOK;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    HCURSOR previous = current;
    current = cursor;
    return previous;
}
