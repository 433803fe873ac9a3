// Lower-casing text in place, as a find compares it.
#include "platform/win/windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Works on its own copy, as CharLowerBuffW changes the characters in place. The function answers
// how many characters it processed, which must be the whole length, also for an empty text or one
// with a null character inside.
std::wstring Lowered(std::wstring text) {
    const DWORD done = CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    EXPECT_EQ(done, text.size());
    return text;
}

TEST(CharLowerBuff, LowersEveryScriptAndLeavesTheRest) {
    const struct {
        std::wstring text;
        std::wstring lowered;
    } cases[] = {
        {L"ABCXYZ abcxyz", L"abcxyz abcxyz"},
        // The characters beside A-Z in the code table are no letters.
        {L"@[`{09\n\t~", L"@[`{09\n\t~"},
        {L"ИВАНОВ Ёлкин Юлия", L"иванов ёлкин юлия"},
        {L"ΣΩΔ ÀÉÎÕÜ ẞ", L"σωδ àéîõü ß"},
        {L"Petrov-ПЕТРОВ 1999", L"petrov-петров 1999"},
        {std::wstring(L"A\0B", 3), std::wstring(L"a\0b", 3)},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lowered(c.text), c.lowered) << std::string(c.text.begin(), c.text.end());
}

TEST(CharLowerBuff, StopsAtTheGivenLength) {
    std::wstring text = L"ABCD";
    // The length alone sets the end, not the terminator: of ABCD only A and B change.
    CharLowerBuffW(text.data(), 2);
    EXPECT_EQ(text, L"abCD");
    // Without a buffer nothing is processed, so the count is 0 despite the length of 3.
    EXPECT_EQ(CharLowerBuffW(nullptr, 3), 0u);
}

} // namespace
