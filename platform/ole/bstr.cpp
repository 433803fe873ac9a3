#include "platform/ole/ole.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

// A BSTR points just past a 32-bit byte count; the text is null-terminated as well, so it
// can be handed to any wide-string function.
BSTR SysAllocStringLen(LPCWSTR text, UINT length) {
    const std::size_t bytes = sizeof(std::uint32_t) + (std::size_t(length) + 1) * sizeof(WCHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (!block)
        return nullptr;
    const std::uint32_t byteCount = length * sizeof(WCHAR);
    std::memcpy(block, &byteCount, sizeof byteCount);
    auto* chars = reinterpret_cast<WCHAR*>(block + sizeof(std::uint32_t));
    if (text)
        std::wmemcpy(chars, text, length);
    else
        std::wmemset(chars, 0, length);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(LPCWSTR text) {
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

UINT SysStringLen(BSTR text) {
    if (!text)
        return 0;
    std::uint32_t byteCount;
    std::memcpy(&byteCount, reinterpret_cast<unsigned char*>(text) - sizeof byteCount,
                sizeof byteCount);
    return byteCount / sizeof(WCHAR);
}
