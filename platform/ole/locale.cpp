/*
 * Converts dates, numbers and text between the program's values and their written forms.
 * Formatting and parsing of dates walk the same pattern from ShortDatePattern, so a date written
 * by one is read back by the other. Day numbers count from 1899-12-30 and go through the
 * civil-date functions, while the UTF-8 functions carry undecodable bytes through wide text and
 * back. The functions outside the namespace wrap these in the platform's calling conventions. A
 * test override, shared by the whole process, takes the place of the user's locale while its
 * pattern is not empty.
 */
#include "platform/ole/ole.h"
#include "platform/ole/utf8.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cwchar>
#include <mutex>

namespace ole {
namespace {

struct LocaleOverride {
    std::wstring pattern;
    // Counts only while pattern is not empty; otherwise the locale's own separator is used.
    WCHAR separator = L'.';
};
LocaleOverride& Override() {
    static LocaleOverride value;
    return value;
}

bool IsCLocale(const QLocale& locale) {
    return locale.language() == QLocale::C;
}

// Keeps only the numeric day, month and year fields of a pattern and widens the year to four
// digits, so that no date changes century on its way back from text.
std::wstring NumericFourDigitYear(const QString& qtPattern) {
    std::wstring pattern = qtPattern.toStdWString();
    std::wstring result;
    bool sawDay = false, sawMonth = false, sawYear = false;
    for (std::size_t i = 0; i < pattern.size();) {
        const WCHAR c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        // One or two letters are a number; three or more are a name, which ends in the empty
        // result below. "d/M/yy" becomes "d/M/yyyy", while "ddd d/M/yy" is refused and
        // ShortDatePattern falls back to ISO.
        if (c == L'd' && run <= 2) {
            result.append(run, L'd');
            sawDay = true;
        } else if (c == L'M' && run <= 2) {
            result.append(run, L'M');
            sawMonth = true;
        } else if (c == L'y') {
            result += L"yyyy";
            sawYear = true;
        } else if (c == L'.' || c == L'/' || c == L'-' || c == L' ') {
            result.append(run, c);
        } else {
            return {}; // names of days or months, quoted text: not a numeric pattern
        }
        i += run;
    }
    // Without all three fields a date could not be read back from its text.
    if (!sawDay || !sawMonth || !sawYear)
        return {};
    return result;
}

} // namespace

std::wstring ShortDatePattern() {
    if (!Override().pattern.empty())
        return Override().pattern;
    const QLocale locale;
    if (IsCLocale(locale))
        return L"yyyy-MM-dd";
    std::wstring pattern = NumericFourDigitYear(locale.dateFormat(QLocale::ShortFormat));
    return pattern.empty() ? L"yyyy-MM-dd" : pattern;
}

WCHAR DecimalSeparator() {
    if (!Override().pattern.empty())
        return Override().separator;
    const QLocale locale;
    if (IsCLocale(locale))
        return L'.';
    const QString point = locale.decimalPoint();
    // A decimal point of more than one UTF-16 unit does not fit the single character returned, so
    // a plain point stands in.
    return point.size() == 1 ? static_cast<WCHAR>(point.at(0).unicode()) : L'.';
}

void OverrideLocaleForTesting(std::wstring pattern, WCHAR decimalSeparator) {
    Override().pattern = std::move(pattern);
    Override().separator = decimalSeparator;
}

namespace {} // namespace

bool ValidCivilDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

namespace {

// The width is a minimum, padded with zeros: 7 in width 2 gives "07", and 12 in width 1 still
// gives "12".
void AppendNumber(std::wstring& out, int value, int width) {
    WCHAR digits[16];
    std::swprintf(digits, 16, L"%0*d", width, value);
    out += digits;
}

// Reads up to maxDigits digits (at least minDigits) at pos.
bool ReadDigits(std::wstring_view text, std::size_t& pos, int minDigits, int maxDigits,
                int& value) {
    // The position moves past the digits read even when there are too few; ParseWithPattern gives
    // up then, so it is not used again. At most four digits are asked for, so the value cannot
    // overflow.
    int count = 0;
    value = 0;
    while (pos < text.size() && count < maxDigits && text[pos] >= L'0' && text[pos] <= L'9') {
        value = value * 10 + (text[pos] - L'0');
        ++pos;
        ++count;
    }
    return count >= minDigits;
}

bool ParseWithPattern(std::wstring_view text, std::wstring_view pattern, int& year, int& month,
                      int& day) {
    std::size_t pos = 0;
    // Fields are gathered in locals and handed out only when the whole text fits, so a failed
    // attempt leaves the caller's values untouched. A field the pattern lacks stays -1 and fails
    // ValidCivilDate.
    int y = -1, m = -1, d = -1;
    for (std::size_t i = 0; i < pattern.size();) {
        const WCHAR c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        i += run;
        if (c == L'y') {
            if (!ReadDigits(text, pos, 4, 4, y))
                return false;
        } else if (c == L'M') {
            // One or two digits are accepted whatever the run length, so "1.2.2024" fits
            // "dd.MM.yyyy".
            if (!ReadDigits(text, pos, 1, 2, m))
                return false;
        } else if (c == L'd') {
            if (!ReadDigits(text, pos, 1, 2, d))
                return false;
        } else {
            for (std::size_t k = 0; k < run; ++k, ++pos)
                if (pos >= text.size() || text[pos] != c)
                    return false;
        }
    }
    // Text left over after the pattern is an error, not ignored: "2024-01-02x" is refused.
    if (pos != text.size() || !ValidCivilDate(y, m, d))
        return false;
    year = y;
    month = m;
    day = d;
    return true;
}

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::wstring FormatShortDate(int year, int month, int day) {
    const std::wstring pattern = ShortDatePattern();
    std::wstring out;
    for (std::size_t i = 0; i < pattern.size();) {
        const WCHAR c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        i += run;
        // The year is padded to four digits because ParseWithPattern accepts no fewer.
        if (c == L'y')
            AppendNumber(out, year, 4);
        else if (c == L'M')
            AppendNumber(out, month, static_cast<int>(run));
        else if (c == L'd')
            AppendNumber(out, day, static_cast<int>(run));
        else
            out.append(run, c);
    }
    return out;
}

bool ParseShortDate(std::wstring_view text, int& year, int& month, int& day) {
    text = Trimmed(text);
    if (text.size() > 32)
        return false;
    // The user's pattern is tried first and ISO only when it fails, so a text that fits both is
    // read the user's way.
    return ParseWithPattern(text, ShortDatePattern(), year, month, day) ||
           ParseWithPattern(text, L"yyyy-MM-dd", year, month, day);
}

bool ParseLocaleNumber(std::wstring_view text, double& value) {
    text = Trimmed(text);
    if (text.empty() || text.size() > 64)
        return false;
    const WCHAR separator = DecimalSeparator();
    std::string ascii;
    for (WCHAR c : text) {
        // Both marks become a point, so with a comma locale "1,5" and "1.5" are equal. Digit
        // grouping is not understood: "1.234,5" becomes "1.234.5", where from_chars stops at the
        // second point and the text is refused.
        if (c == separator || c == L'.')
            ascii += '.';
        else if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'e' || c == L'E')
            ascii += static_cast<char>(c);
        else
            return false;
    }
    const char* begin = ascii.data();
    // from_chars does not accept a leading plus sign.
    if (*begin == '+')
        ++begin;
    const char* end = ascii.data() + ascii.size();
    double parsed = 0;
    auto [ptr, error] = std::from_chars(begin, end, parsed);
    // All characters must be consumed, and a number outside the range of double, such as "1e999",
    // is an error. value is set only on success.
    if (error != std::errc() || ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian), after H. Hinnant.
static long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year and month offsets
    // need no leap case. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// Moves the zero day from 1970-01-01 back to 1899-12-30, the start of DATE.
constexpr long kDaysFrom1899To1970 = 25569;

DATE DateFromCivil(int year, int month, int day) {
    return static_cast<DATE>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
}

bool CivilFromDate(DATE date, int& year, int& month, int& day) {
    if (!std::isfinite(date) || date < -657434.0 || date > 2958465.999999)
        return false; // the platform's range: years 100 to 9999
    // The inverse of DaysFromCivil, on the same 400-year eras of 146097 days. For 2.0, z is
    // 693901, era 4, doe 109513, yoe 299, doy 306 and mp 10, which is 1900-01-01.
    long z = static_cast<long>(std::floor(date)) - kDaysFrom1899To1970 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
    return true;
}

// A byte of a stored text that is not UTF-8 (a file written by another tool) travels as
// U+F700 + the byte, in the private use area, so that a text nobody changed is written back
// byte for byte; a real character of that range travels as the escapes of its own bytes.
constexpr char32_t kRawByteFirst = 0xF780;
// The range starts at byte 0x80 because a byte below that is plain ASCII and valid by itself. A
// stray byte 0xE9 travels as U+F7E9, and ToUtf8 takes 0xF700 off to give 0xE9 back.
constexpr char32_t kRawByteLast = 0xF7FF;

// Statements, names and most texts are plain ASCII: they are copied as they are, and only
// other text goes through the full conversion.
std::string ToUtf8(std::wstring_view text) {
    // The test for c >= 0 matters where WCHAR is signed: a negative value would otherwise pass as
    // ASCII.
    if (std::all_of(text.begin(), text.end(), [](WCHAR c) { return c >= 0 && c < 0x80; }))
        return std::string(text.begin(), text.end());
    std::string out;
    out.reserve(text.size() * 2);
    for (const WCHAR c : text) {
        const auto point = static_cast<char32_t>(c);
        if (point >= kRawByteFirst && point <= kRawByteLast)
            out += static_cast<char>(point - 0xF700);
        else if (point <= 0x10FFFF)
            EncodeUtf8(point, out);
    }
    return out;
}

namespace {

// With a signed char, bytes from 0x80 up are negative, which is what this looks for.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0; });
}

std::wstring DecodeUtf8(std::string_view text) {
    return DecodeKeepingBytes(text, 0xF700, kRawByteFirst, kRawByteLast, [](WCHAR c) { return c; });
}

} // namespace

std::wstring FromUtf8(std::string_view text) {
    if (IsAscii(text))
        return std::wstring(text.begin(), text.end());
    return DecodeUtf8(text);
}

void AppendFromUtf8(std::string_view text, std::wstring& out) {
    if (IsAscii(text))
        out.append(text.begin(), text.end());
    else
        out += DecodeUtf8(text);
}

// An ASCII text, as most are, is widened straight into the string, without a copy between.
BSTR BstrFromUtf8(std::string_view text) {
    if (IsAscii(text)) {
        // One ASCII byte makes one character, so the length is known before conversion. A null
        // source gives a zeroed, terminated string to fill; the caller frees it with
        // SysFreeString.
        BSTR string = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (string)
            std::copy(text.begin(), text.end(), string);
        return string;
    }
    const std::wstring wide = DecodeUtf8(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Each character is replaced by exactly one, so the length stays the same and the text needs no
// terminating null.
void LowerCase(WCHAR* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (c < 0x80) // most text is ASCII: no table look-up
            text[i] = c >= L'A' && c <= L'Z' ? static_cast<WCHAR>(c + (L'a' - L'A')) : text[i];
        else if (c <= 0x10FFFF)
            text[i] = static_cast<WCHAR>(QChar::toLower(c));
    }
}

} // namespace ole

void GetLocalTime(SYSTEMTIME* time) {
    // One reading of the clock feeds both the seconds and the milliseconds, so the two belong to
    // the same moment.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(millis);
}

int VariantTimeToSystemTime(DATE time, SYSTEMTIME* result) {
    int year, month, day;
    if (!result || !ole::CivilFromDate(time, year, month, day))
        return FALSE;
    // The fraction is the time of day: 2.75 gives 0.75 * 86400 = 64800 seconds, which is 18:00:00.
    // Milliseconds stay zero.
    double fraction = std::fabs(time - std::trunc(time));
    long seconds = std::lround(fraction * 86400.0) % 86400;
    *result = SYSTEMTIME{};
    result->wYear = static_cast<WORD>(year);
    result->wMonth = static_cast<WORD>(month);
    result->wDay = static_cast<WORD>(day);
    // Day 0 was a Saturday, 6 when Sunday is 0; day 2 gives (2 + 6) % 7 = 1, a Monday. Adding 7
    // keeps the remainder positive for days before 1899-12-30.
    result->wDayOfWeek = static_cast<WORD>((static_cast<long>(std::floor(time)) + 6) % 7 + 7) % 7;
    result->wHour = static_cast<WORD>(seconds / 3600);
    result->wMinute = static_cast<WORD>(seconds / 60 % 60);
    result->wSecond = static_cast<WORD>(seconds % 60);
    return TRUE;
}

// Only the date is validated; the time fields must already be in range, as hour 24 would count as
// the next day. Milliseconds are not carried over.
int SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* result) {
    if (!time || !result || !ole::ValidCivilDate(time->wYear, time->wMonth, time->wDay))
        return FALSE;
    *result = ole::DateFromCivil(time->wYear, time->wMonth, time->wDay) +
              (time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond) / 86400.0;
    return TRUE;
}

namespace {
// Size 0 only asks for the room needed, terminating null included. A buffer too small gets nothing
// written, not a cut text, and the result is 0.
int CopyOut(const std::wstring& text, LPWSTR buffer, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (!buffer || size < needed)
        return 0;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return needed;
}
} // namespace

int GetDateFormatW(LCID, DWORD, const SYSTEMTIME* date, LPCWSTR, LPWSTR buffer, int size) {
    SYSTEMTIME today;
    // A null date stands for today.
    if (!date) {
        GetLocalTime(&today);
        date = &today;
    }
    if (!ole::ValidCivilDate(date->wYear, date->wMonth, date->wDay))
        return 0;
    return CopyOut(ole::FormatShortDate(date->wYear, date->wMonth, date->wDay), buffer, size);
}

int GetNumberFormatW(LCID, DWORD, LPCWSTR value, const NUMBERFMTW*, LPWSTR buffer, int size) {
    double number;
    // A comma is refused even where it is the user's separator, since the input must be plain
    // decimal text. With such a locale "0.256" comes out as "0,26".
    if (!value || !ole::ParseLocaleNumber(value, number) || std::wcschr(value, L',') != nullptr)
        return 0;
    WCHAR text[64];
    std::swprintf(text, 64, L"%.2f", number);
    for (WCHAR* c = text; *c; ++c)
        if (*c == L'.')
            *c = ole::DecimalSeparator();
    return CopyOut(text, buffer, size);
}

// Writes to standard error without adding a line end; a null text is ignored.
void OutputDebugStringW(LPCWSTR text) {
    if (text)
        std::fputs(ole::ToUtf8(text).c_str(), stderr);
}
