// Text, number and date conversions of the OLE layer.
#include "platform/ole/ole.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Sets a locale's pattern and separator for one test and puts the real locale back.
class LocaleScope {
public:
    // The override is shared by the whole process, so scopes must not be nested: the inner one
    // would restore the normal locale and not the outer override.
    LocaleScope(const wchar_t* pattern, wchar_t separator) {
        ole::OverrideLocaleForTesting(pattern, separator);
    }
    ~LocaleScope() { ole::OverrideLocaleForTesting(L"", L'.'); }
};

// The argument is a plain copy of the structure, so any text in it still belongs to the caller and
// is not freed here.
std::wstring ToText(VARIANT value) {
    VARIANT text;
    VariantInit(&text);
    EXPECT_EQ(VariantChangeType(&text, &value, 0, VT_BSTR), S_OK);
    std::wstring result = text.vt == VT_BSTR ? text.bstrVal : L"<not text>";
    VariantClear(&text);
    return result;
}

// The caller owns the allocated text and has to release it with VariantClear.
VARIANT Text(const wchar_t* text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    return value;
}

} // namespace

// A Linux file name may hold a backslash and bytes that are not UTF-8: such a name comes back
// byte for byte from its wide form, where '\\' and '/' are folder separators.
TEST(Paths, EveryNameSurvivesTheWayThereAndBack) {
    // The bytes cover a cut-off sequence, a lone continuation byte, an overlong form and an
    // encoded surrogate, none of them valid UTF-8. Some literals are split because a hex escape
    // takes in every hex digit that follows: without the split, the b of "byte" would become part
    // of \xFF.
    const std::string names[] = {
        "/home/we\\ird/Documents",
        "/tmp/caf\xC3\xA9/\xD0\x94\xD0\xB5\xD0\xBB\xD0\xBE",
        "/tmp/bad\xFF"
        "byte/x",
        "/tmp/cut\xE2\x82",
        "/tmp/lone\x80/over\xC0\xAF",
        "/tmp/escape\xEF\x81\x9C"
        "char",
        "/tmp/surrogate\xED\xB2\x80",
        "/tmp/emoji\xF0\x9F\x93\x81",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::wstring wide = ole::WidePathFromNative(name);
        EXPECT_EQ(wide.find(L'\\'), std::wstring::npos) << "a real backslash became a separator";
        EXPECT_EQ(ole::NativePathFromWide(wide), name);
        // The separator added in the wide form becomes a slash, while a backslash that belongs to
        // the name stays one.
        EXPECT_EQ(ole::NativePathFromWide(wide + L"\\vadex.cdb"), name + "/vadex.cdb");
    }
    EXPECT_EQ(ole::WidePathFromNative("/home/\xD0\x94"), L"/home/\x0414");
    EXPECT_EQ(ole::NativePathFromWide(L"help\\help.htm"), "help/help.htm");
}

TEST(Bstr, KeepsLengthAndEmbeddedText) {
    // The length counts characters, not bytes: 6 for the name, 5 for the quoted word, 2 for "co"
    // and 2 spaces make 15.
    BSTR text = SysAllocString(L"Иванов \"and\" co");
    EXPECT_EQ(SysStringLen(text), 15u);
    EXPECT_STREQ(text, L"Иванов \"and\" co");
    SysFreeString(text);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr); // allowed
}

// A text read from the file becomes the same BSTR whichever way it is made, raw bytes of a text
// that is no UTF-8 included.
TEST(Bstr, FromUtf8HoldsWhatFromUtf8Gives) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of each literal. As a plain char pointer, "a\0b" would
    // end after the a.
    for (const std::string& text :
         {""s, "plain ASCII"s, "Кража"s, "mixed Ж text"s, "\xff\xfe broken"s, "a\0b"s, "\xd0"s}) {
        const std::wstring expected = ole::FromUtf8(text);
        BSTR made = ole::BstrFromUtf8(text);
        ASSERT_NE(nullptr, made);
        // The length is passed explicitly, since a text with a zero inside would otherwise be
        // compared only up to that zero.
        EXPECT_EQ(expected, std::wstring(made, SysStringLen(made))) << text;
        EXPECT_EQ(L'\0', made[SysStringLen(made)]);
        SysFreeString(made);
    }
}

TEST(ShortDate, PatternAlwaysHasFourDigitYear) {
    struct Case {
        const char* locale;
        const wchar_t* pattern;
    } cases[] = {
        {"en_US", L"M/d/yyyy"},   {"ru_RU", L"dd.MM.yyyy"}, {"de_DE", L"dd.MM.yyyy"},
        {"en_GB", L"dd/MM/yyyy"}, {"C", L"yyyy-MM-dd"},
    };
    // The pattern follows Qt's default locale. Some locales have a two-digit year in their short
    // format, and it has to come out as yyyy here.
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale(c.locale));
        EXPECT_EQ(ole::ShortDatePattern(), c.pattern) << c.locale;
    }
    // The default locale belongs to the whole process and has to be put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

TEST(ShortDate, FormatsAndParsesTheSameDate) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text; // 2024-03-05 in that pattern
    } cases[] = {
        {L"M/d/yyyy", L"3/5/2024"},
        {L"dd.MM.yyyy", L"05.03.2024"},
        {L"yyyy-MM-dd", L"2024-03-05"},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.pattern, L'.');
        EXPECT_EQ(ole::FormatShortDate(2024, 3, 5), c.text);
        int y = 0, m = 0, d = 0;
        ASSERT_TRUE(ole::ParseShortDate(c.text, y, m, d)) << c.text;
        // Packing the parts into one number checks them together: 2024 * 10000 + 3 * 100 + 5 is
        // 20240305. A swapped day and month would give 20240503.
        EXPECT_EQ(y * 10000 + m * 100 + d, 20240305);
        // ISO is always read as well.
        ASSERT_TRUE(ole::ParseShortDate(L"1999-12-31", y, m, d));
        EXPECT_EQ(y * 10000 + m * 100 + d, 19991231);
    }
}

TEST(ShortDate, RejectsWhatIsNotADate) {
    LocaleScope scope(L"dd.MM.yyyy", L',');
    int y, m, d;
    // The list mixes days that do not exist, such as 29 February in 2023, with wrong forms: a year
    // of two or five digits, trailing characters, and dashes in an order that is not ISO.
    for (const wchar_t* text : {L"", L"31.02.2024", L"1.1.24", L"01.13.2024", L"00.01.2024",
                                L"01.01.2024x", L"abc", L"29.02.2023", L"01-01-2024", L"1.1.20244"})
        EXPECT_FALSE(ole::ParseShortDate(text, y, m, d)) << text;
    EXPECT_TRUE(ole::ParseShortDate(L"29.02.2024", y, m, d));
    EXPECT_TRUE(ole::ParseShortDate(L"1.2.2024", y, m, d)); // leading zeros optional
}

TEST(Dates, SerialNumbersMatchThePlatform) {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2, and earlier dates are negative.
    EXPECT_EQ(ole::DateFromCivil(1899, 12, 30), 0.0);
    EXPECT_EQ(ole::DateFromCivil(2000, 1, 1), 36526.0);
    EXPECT_EQ(ole::DateFromCivil(1900, 1, 1), 2.0);
    // The step of 997 days lands on varying days and months on both sides of day 0. Whole numbers
    // of this size are exact in a double, so they can be compared with EXPECT_EQ.
    for (DATE date = -600000; date < 2900000; date += 997) {
        int y, m, d;
        ASSERT_TRUE(ole::CivilFromDate(date, y, m, d));
        EXPECT_EQ(ole::DateFromCivil(y, m, d), date);
    }
    SYSTEMTIME time;
    // The fraction is the time of day, so .5 is noon. Weekdays count from Sunday as 0.
    ASSERT_TRUE(VariantTimeToSystemTime(36526.5, &time));
    EXPECT_EQ(time.wYear, 2000);
    EXPECT_EQ(time.wHour, 12);
    EXPECT_EQ(time.wDayOfWeek, 6); // a Saturday
}

TEST(VariantConversion, AmongTheKindsTheSystemUses) {
    LocaleScope scope(L"dd.MM.yyyy", L',');
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = -42;
    EXPECT_EQ(ToText(value), L"-42");
    // The variant can be given a new kind without clearing because none of the kinds used so far
    // owns memory.
    value.vt = VT_R8;
    value.dblVal = 0.25;
    EXPECT_EQ(ToText(value), L"0,25");
    value.vt = VT_DATE;
    value.date = ole::DateFromCivil(2023, 12, 31);
    EXPECT_EQ(ToText(value), L"31.12.2023");
    value.vt = VT_EMPTY;
    EXPECT_EQ(ToText(value), L"");

    VARIANT text = Text(L"0,25");
    VARIANT real;
    VariantInit(&real);
    ASSERT_EQ(VariantChangeType(&real, &text, 0, VT_R8), S_OK);
    EXPECT_DOUBLE_EQ(real.dblVal, 0.25);
    VariantClear(&text);

    text = Text(L"31.12.2023");
    // Source and target are the same variant, so the text has to be read before the date takes its
    // place. Afterwards it holds no text and needs no clearing.
    ASSERT_EQ(VariantChangeType(&text, &text, 0, VT_DATE), S_OK); // in place
    EXPECT_EQ(text.vt, VT_DATE);
    EXPECT_EQ(text.date, ole::DateFromCivil(2023, 12, 31));

    VARIANT bad = Text(L"tomorrow");
    VARIANT out;
    VariantInit(&out);
    // A failed conversion returns a negative HRESULT.
    EXPECT_LT(VariantChangeType(&out, &bad, 0, VT_DATE), 0);
    EXPECT_LT(VariantChangeType(&out, &bad, 0, VT_I4), 0);
    EXPECT_EQ(out.vt, VT_EMPTY); // untouched on failure
    VariantClear(&bad);

    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // Null is not the same as empty: VT_EMPTY became an empty text above, but VT_NULL cannot be
    // converted to text.
    EXPECT_LT(VariantChangeType(&out, &null, 0, VT_BSTR), 0);
}

TEST(VariantConversion, CopyOwnsItsText) {
    VARIANT original = Text(L"копия");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
    // Two different pointers mean two allocations, so the copy's text outlives the original and
    // each variant has to be cleared once.
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    VariantClear(&original);
    EXPECT_STREQ(copy.bstrVal, L"копия");
    VariantClear(&copy);
    EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST(LocaleFormat, NumbersUseTheUsersSeparator) {
    for (auto [separator, expected] : {std::pair{L',', L"0,25"}, std::pair{L'.', L"0.25"}}) {
        LocaleScope scope(L"dd.MM.yyyy", separator);
        WCHAR buffer[20];
        ASSERT_GT(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, L"0.25", nullptr, buffer, 20), 0);
        EXPECT_STREQ(buffer, expected);
        double parsed = 0;
        EXPECT_TRUE(ole::ParseLocaleNumber(expected, parsed));
        EXPECT_DOUBLE_EQ(parsed, 0.25);
    }
    double parsed;
    // A repeated separator, grouping spaces, and the words for infinity and not-a-number, which
    // the C library's parsers accept, all have to be refused.
    for (const wchar_t* bad : {L"", L"1,2,3", L"12a", L"--1", L"inf", L"nan", L"1 000"})
        EXPECT_FALSE(ole::ParseLocaleNumber(bad, parsed)) << bad;
}

TEST(LocaleFormat, DateFormatReportsSizes) {
    LocaleScope scope(L"dd.MM.yyyy", L',');
    // The third field is the day of the week, so the day of the month, 29, comes fourth.
    SYSTEMTIME date{2024, 2, 0, 29, 0, 0, 0, 0};
    // With no buffer the call returns the size needed: 10 characters and the closing zero. A
    // buffer that is too small gives 0.
    EXPECT_EQ(GetDateFormatW(0, DATE_SHORTDATE, &date, nullptr, nullptr, 0), 11);
    WCHAR small[5];
    EXPECT_EQ(GetDateFormatW(0, DATE_SHORTDATE, &date, nullptr, small, 5), 0);
    WCHAR buffer[30];
    EXPECT_EQ(GetDateFormatW(0, DATE_SHORTDATE, &date, nullptr, buffer, 30), 11);
    EXPECT_STREQ(buffer, L"29.02.2024");
}
