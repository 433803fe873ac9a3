#include "platform/ole/ole.h"
#include "platform/ole/utf8.h"

namespace ole {
namespace {

constexpr wchar_t kBackslash = 0xF05C; // a backslash that is part of a name
constexpr wchar_t kRawByte = 0xDC80;   // + a byte that is not valid UTF-8 (0x80..0xFF)

} // namespace

std::wstring WidePathFromNative(std::string_view native) {
    std::wstring wide;
    wide.reserve(native.size());
    for (std::size_t i = 0; i < native.size();) {
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(native, i, point, kBackslash, kBackslash);
        if (length == 0) {
            wide += static_cast<wchar_t>(kRawByte + (static_cast<unsigned char>(native[i]) & 0x7F));
            ++i;
        } else {
            wide += point == '\\' ? kBackslash : static_cast<wchar_t>(point);
            i += length;
        }
    }
    return wide;
}

std::string NativePathFromWide(std::wstring_view wide) {
    std::string native;
    native.reserve(wide.size());
    for (const wchar_t c : wide) {
        if (c == L'\\' || c == L'/')
            native += '/';
        else if (c == kBackslash)
            native += '\\';
        else if (c >= kRawByte && c < kRawByte + 0x80)
            native += static_cast<char>(0x80 | (c - kRawByte));
        else if (c >= 0 && static_cast<char32_t>(c) <= 0x10FFFF)
            EncodeUtf8(static_cast<char32_t>(c), native);
    }
    return native;
}

} // namespace ole
