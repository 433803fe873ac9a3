#include "platform/ole/ole.h"

namespace ole {
namespace {

constexpr wchar_t kBackslash = 0xF05C; // a backslash that is part of a name
constexpr wchar_t kRawByte = 0xDC80;   // + a byte that is not valid UTF-8 (0x80..0xFF)

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when invalid.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& point) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000) ||
        point == kBackslash)
        return 0; // overlong, beyond Unicode, a surrogate, or our own escape: kept as bytes
    return length;
}

void EncodeUtf8(char32_t point, std::string& out) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

} // namespace

std::wstring WidePathFromNative(std::string_view native) {
    std::wstring wide;
    wide.reserve(native.size());
    for (std::size_t i = 0; i < native.size();) {
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(native, i, point);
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
