#include "app/kept_case_order.h"

#include "platform/ole/ole.h"

#include <cstdint>
#include <cstring>
#include <sstream>

namespace {

// A first line that says what the file is, then the location and the state on lines of their
// own, then the column and the count; the ids and the places follow as 32-bit numbers in the
// machine's order (the file never leaves the machine).
constexpr char kFirstLine[] = "lexora case order 1";

template <class Number> void AppendNumbers(std::string& data, const std::vector<Number>& numbers) {
    for (const Number number : numbers) {
        const auto value = static_cast<std::int32_t>(number);
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
}

template <class Number>
bool ReadNumbers(const std::string& data, std::size_t& at, std::size_t count,
                 std::vector<Number>& numbers) {
    if ((data.size() - at) / sizeof(std::int32_t) < count)
        return false;
    numbers.resize(count);
    for (std::size_t i = 0; i < count; ++i, at += sizeof(std::int32_t)) {
        std::int32_t value;
        std::memcpy(&value, data.data() + at, sizeof value);
        numbers[i] = static_cast<Number>(value);
    }
    return true;
}

bool ReadLine(const std::string& data, std::size_t& at, std::string& line) {
    const std::size_t end = data.find('\n', at);
    if (end == std::string::npos)
        return false;
    line = data.substr(at, end - at);
    at = end + 1;
    return true;
}

} // namespace

std::string EncodeKeptOrder(const KeptCaseOrder& order) {
    std::string data = std::string(kFirstLine) + '\n' + ole::ToUtf8(order.location) + '\n' +
                       order.state + '\n' + std::to_string(order.column) + ' ' +
                       std::to_string(order.listed.size()) + '\n';
    AppendNumbers(data, order.listed);
    AppendNumbers(data, order.sorted);
    return data;
}

std::optional<KeptCaseOrder> DecodeKeptOrder(const std::string& data) {
    KeptCaseOrder order;
    std::size_t at = 0;
    std::string first, location, sizes;
    if (!ReadLine(data, at, first) || first != kFirstLine || !ReadLine(data, at, location) ||
        !ReadLine(data, at, order.state) || !ReadLine(data, at, sizes))
        return std::nullopt;
    std::istringstream numbers(sizes);
    std::size_t count = 0;
    if (!(numbers >> order.column >> count) || !numbers.eof())
        return std::nullopt;
    order.location = ole::FromUtf8(location);
    if (!ReadNumbers(data, at, count, order.listed) ||
        !ReadNumbers(data, at, count, order.sorted) || at != data.size())
        return std::nullopt;
    // The places must be each walk place once.
    std::vector<bool> seen(count, false);
    for (const int place : order.sorted) {
        if (place < 0 || static_cast<std::size_t>(place) >= count || seen[place])
            return std::nullopt;
        seen[place] = true;
    }
    return order;
}
