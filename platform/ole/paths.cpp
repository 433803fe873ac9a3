#include "platform/ole/ole.h"
#include "platform/ole/utf8.h"

namespace ole {
namespace {

constexpr wchar_t kBackslash = 0xF05C;   // a backslash that is part of a name
constexpr wchar_t kRawByteBase = 0xDC00; // + a byte that is not valid UTF-8 (0x80..0xFF)

} // namespace

std::wstring WidePathFromNative(std::string_view native) {
    return DecodeKeepingBytes(native, kRawByteBase, kBackslash, kBackslash,
                              [](wchar_t c) { return c == L'\\' ? kBackslash : c; });
}

std::string NativePathFromWide(std::wstring_view wide) {
    std::string native;
    native.reserve(wide.size());
    for (const wchar_t c : wide) {
        if (c == L'\\' || c == L'/')
            native += '/';
        else if (c == kBackslash)
            native += '\\';
        else if (c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF)
            native += static_cast<char>(c - kRawByteBase);
        else if (c >= 0 && static_cast<char32_t>(c) <= 0x10FFFF)
            EncodeUtf8(static_cast<char32_t>(c), native);
    }
    return native;
}

} // namespace ole
