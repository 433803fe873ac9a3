// Big-endian values: of the server's binary format, and of the file headers SQLite writes.
#pragma once

#include <cstdint>

namespace adoce {

// Big-endian bytes as one unsigned number.
inline std::uint64_t BigEndian(const char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

inline std::uint64_t BigEndian(const unsigned char* bytes, int size) {
    return BigEndian(reinterpret_cast<const char*>(bytes), size);
}
inline std::uint32_t BigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(BigEndian(bytes, 4));
}

// An integer of 2, 4 or 8 bytes, with its sign; false for another size.
inline bool BinaryInteger(const char* bytes, int size, std::int64_t& value) {
    const std::uint64_t bits = BigEndian(bytes, size);
    switch (size) {
    case 2:
        value = static_cast<std::int16_t>(bits);
        return true;
    case 4:
        value = static_cast<std::int32_t>(bits);
        return true;
    case 8:
        value = static_cast<std::int64_t>(bits);
        return true;
    default:
        return false;
    }
}

} // namespace adoce
