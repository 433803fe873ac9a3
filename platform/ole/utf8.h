// UTF-8 decoding and encoding that keep every byte: the escapes of bytes that are not UTF-8 are
// chosen by the callers (texts in ole::FromUtf8, file names in ole::WidePathFromNative).
#pragma once

#include <string>
#include <string_view>

namespace ole {

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when invalid, and
// for a code point from reservedFirst to reservedLast, which its caller uses as an escape.
inline std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& point,
                              char32_t reservedFirst, char32_t reservedLast) {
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
        (point >= reservedFirst && point <= reservedLast))
        return 0; // overlong, beyond Unicode, a surrogate, or an escape of ours: kept as bytes
    return length;
}

inline void EncodeUtf8(char32_t point, std::string& out) {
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

// Decodes text, each byte b that is not part of valid UTF-8 (nor of a reserved code point)
// becoming the character escapeBase + b, and each other character passed through mapped.
template <class Map>
std::wstring DecodeKeepingBytes(std::string_view text, wchar_t escapeBase, char32_t reservedFirst,
                                char32_t reservedLast, Map map) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(text, i, point, reservedFirst, reservedLast);
        if (length == 0) {
            out += static_cast<wchar_t>(escapeBase + static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out += map(static_cast<wchar_t>(point));
            i += length;
        }
    }
    return out;
}

} // namespace ole
