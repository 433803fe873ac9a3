// Message boxes and cursors without windows: a box writes its caption and text to standard
// error and answers OK. Replaced by the real window system's versions.
#include "platform/win/windows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// With LEXORA_TEST_MESSAGEBOX_LOG set, a box is written as "caption|text" to that file ("-":
// standard error) and answered with its default button.
int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    const char* log = std::getenv("LEXORA_TEST_MESSAGEBOX_LOG");
    FILE* out = log && std::string(log) != "-" ? std::fopen(log, "a") : stderr;
    if (out) {
        std::fprintf(out, "%s|%s\n", ole::ToUtf8(caption ? caption : L"").c_str(),
                     ole::ToUtf8(text ? text : L"").c_str());
        if (out != stderr)
            std::fclose(out);
    }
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
