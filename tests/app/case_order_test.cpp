// The case list's order and find in memory, against the plainest way to get the same rows: a
// stable sort of the places by their keys compared as std::wstring compares them, then the
// rows whose texts hold what is found.
#include "app/case_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int> StableByText(const std::vector<std::wstring>& texts) {
    std::vector<int> places(texts.size());
    std::iota(places.begin(), places.end(), 0);
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
        return texts[static_cast<std::size_t>(a)] < texts[static_cast<std::size_t>(b)];
    });
    return places;
}

std::vector<int> Sorted(const std::vector<std::wstring>& texts) {
    return SortedByText(std::vector<std::wstring_view>(texts.begin(), texts.end()));
}

std::wstring Repeated(const std::wstring& part, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

const wchar_t kNegative = static_cast<wchar_t>(-5); // no text read from a file has one

// Texts that tell apart only at the edges of what the sort packs: the end against a character
// 0, the last characters it packs as their own against those it does not, texts alike over
// eight, sixteen and more characters, many texts alike as far as they go.
TEST(SortedByTextTest, EqualsAStableSortOfTheTexts) {
    std::vector<std::wstring> texts = {
        L"",
        L"a",
        std::wstring(L"a\0", 2),
        std::wstring(1, L'\0'),
        L"ab",
        L"b",
        L"\xFFFB",
        L"\xFFFC",
        L"\xFFFD",
        L"\xFFFF",
        L"\U00010000",
        L"\U0010FFFF",
        L"x\U00010001a",
        L"x\U00010001b",
        L"x\U00010002a",
        L"x\xFFFFz",
        L"x\xFFFDa",
        std::wstring(1, kNegative),
        std::wstring(L"q") + kNegative + L"b",
        std::wstring(L"q") + kNegative + L"a",
        L"q",
        L"lastname1",
        L"lastname10",
        L"lastname100 i. o.",
        L"lastname1000",
        L"lastname10000 a.",
        L"lastname2",
        L"lastname",
        L"lastnam",
        L"lastnamf",
        L"иванов и. и.",
        L"иванова а.",
        L"иванов",
        L"",
        L"a",
        L"lastname1",
    };
    const std::wstring longText = Repeated(L"договор ", 40);
    for (int i = 0; i < 40; ++i) // alike as far as they go, in runs of more than a few
        texts.push_back(longText + (i % 3 == 0 ? L"" : std::to_wstring(i % 5)));
    for (int i = 0; i < 20; ++i) { // runs of many, alike to their end or beyond what packs
        texts.push_back(L"zzzzzzzzzzzz");
        texts.push_back(i % 2 ? L"yyyyyyyyy\U00010001" : L"yyyyyyyyy\U00010000");
    }
    texts.push_back(longText + L"\U00010000a");
    texts.push_back(longText + L"\U00010000");
    EXPECT_EQ(StableByText(texts), Sorted(texts));
}

TEST(SortedByTextTest, EqualsAStableSortOfManyTextsOfFewCharacters) {
    const wchar_t alphabet[] = {L'\0', L'a', L'b', L'\xFFFC', L'\xFFFD', L'\U00010000', kNegative};
    std::mt19937 random(20261217);
    for (const std::wstring common : {L"", L"lastname", L"aaaaaaaaaaaaaaaa"}) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < 5000; ++i) {
            std::wstring text = common.substr(0, random() % (common.size() + 1));
            for (unsigned length = random() % 24; length > 0; --length)
                text += alphabet[random() % std::size(alphabet)];
            texts.push_back(text);
        }
        SCOPED_TRACE(testing::Message() << "common beginning of " << common.size());
        EXPECT_EQ(StableByText(texts), Sorted(texts));
    }
    EXPECT_TRUE(Sorted({}).empty());
}

// One case's keys as the list reads them.
struct Keys {
    std::wstring client;
    std::wstring act;
    std::wstring names;
    bool inWork;
    int payRank;
};

CaseKeys MakeKeys(const std::vector<Keys>& cases, std::size_t skipped) {
    CaseKeys keys(cases.size());
    for (std::size_t place = 0; place < cases.size(); ++place) {
        if (place == skipped)
            continue; // a case the walk did not give
        const Keys& key = cases[place];
        std::wstring& texts = keys.Texts();
        const std::size_t start = texts.size();
        texts += key.client + L'\n' + key.act + L'\n' + key.names;
        keys.Add(place, start, key.client.size(), key.act.size(), key.inWork);
        keys.SetPayRank(place, key.payRank);
    }
    return keys;
}

// Every column both ways, with and without something to find, against the stable sort by the
// column's key, turned round as a whole for the other way.
TEST(CaseOrderTest, RowsAreTheStableSortOfTheColumnNarrowedByTheFind) {
    const std::vector<Keys> cases = {
        {L"Borisov B.", L"Theft", L"Borisov Boris", true, 2},
        {L"anna ", L"fraud", L"anna", false, 0},
        {L"Яковлев Я.", L"Кража", L"Яковлев", true, 4},
        {L"Абрамов А.", L"appeal", L"Абрамов", true, 5},
        {L"Borisov B.", L"contract", L"Borisov", false, 1},
        {L"", L"", L"", false, 0}, // skipped by the walk: sorted and found as empty keys
        {L"Delta", L"theft", L"Delta Company", true, 2},
    };
    const std::size_t skipped = 5;
    auto folded = [](std::wstring text) { return FoldCase(std::move(text)); };
    for (int column = kDateColumn; column <= kPayColumn; ++column)
        for (bool down : {false, true})
            for (const std::wstring find : {L"", L"B", L"к", L"T", L"zzz"}) {
                SCOPED_TRACE(testing::Message() << "column " << column << (down ? " down" : "")
                                                << ", find " << find.size());
                CaseOrder order;
                order.Reset(cases.size());
                order.SortBy(column, down);
                order.Find(find);
                if (order.Listed()) {
                    EXPECT_FALSE(order.NeedsTexts());
                    EXPECT_EQ(cases.size(), order.Rows());
                    continue;
                }
                // The date order turned round needs no key, the payment order only the ranks:
                // given alone, or before the texts, which keep them.
                const bool textsNeeded =
                    (column != kDateColumn && column != kPayColumn) || !find.empty();
                ASSERT_EQ(textsNeeded, order.NeedsTexts());
                ASSERT_EQ(column == kPayColumn, order.NeedsPayRanks());
                if (column == kPayColumn) {
                    std::vector<int> ranks;
                    for (const Keys& c : cases)
                        ranks.push_back(c.payRank);
                    order.SetPayRanks(ranks);
                    if (textsNeeded)
                        order.SetKeys(MakeKeys(cases, skipped), false);
                } else if (textsNeeded) {
                    order.SetKeys(MakeKeys(cases, skipped), true);
                }
                EXPECT_FALSE(order.NeedsTexts());
                EXPECT_FALSE(order.NeedsPayRanks());
                order.Arrange();

                std::vector<int> expected(cases.size());
                std::iota(expected.begin(), expected.end(), 0);
                const auto key = [&](int place) {
                    const Keys& c = cases[static_cast<std::size_t>(place)];
                    switch (column) {
                    case kClientColumn:
                        return folded(c.client);
                    case kCaseColumn:
                        return folded(c.act);
                    case kStateColumn:
                        return std::wstring(c.inWork ? L"0" : L"1");
                    case kPayColumn:
                        return std::to_wstring(c.payRank);
                    default:
                        return std::wstring();
                    }
                };
                std::stable_sort(expected.begin(), expected.end(),
                                 [&](int a, int b) { return key(a) < key(b); });
                if (down)
                    std::reverse(expected.begin(), expected.end());
                const std::wstring wanted = folded(find);
                std::erase_if(expected, [&](int place) {
                    const Keys& c = cases[static_cast<std::size_t>(place)];
                    const std::wstring found = folded(c.client + L'\n' + c.act + L'\n' + c.names);
                    return found.find(wanted) == std::wstring::npos;
                });
                std::vector<int> shown;
                for (int row = 0; row < static_cast<int>(order.Rows()); ++row)
                    shown.push_back(order.CaseAt(row));
                EXPECT_EQ(expected, shown);
                for (int row = 0; row < static_cast<int>(shown.size()); ++row)
                    EXPECT_EQ(row, order.RowOf(shown[static_cast<std::size_t>(row)]));
            }
}

// Sorting ahead sorts each column once its keys are given, the payment once its ranks are,
// and changes no row.
TEST(CaseOrderTest, SortingAheadSortsEachColumnOnceAndChangesNoRow) {
    const std::vector<Keys> cases = {
        {L"b", L"y", L"", true, 3},
        {L"a", L"z", L"", false, 1},
        {L"c", L"x", L"", true, 2},
    };
    CaseOrder order;
    order.Reset(cases.size());
    EXPECT_FALSE(order.SortAhead()) << "nothing to sort by";
    order.SortBy(kCaseColumn, false);
    order.Find(L"");
    order.SetKeys(MakeKeys(cases, cases.size()), false);
    order.Arrange();
    const std::vector<int> byCase = {2, 0, 1};
    const auto rows = [&] {
        std::vector<int> shown;
        for (int row = 0; row < static_cast<int>(order.Rows()); ++row)
            shown.push_back(order.CaseAt(row));
        return shown;
    };
    EXPECT_EQ(byCase, rows());
    int sorts = 0;
    while (order.SortAhead())
        ++sorts;
    EXPECT_EQ(2, sorts) << "client and state, the case order being kept";
    EXPECT_EQ(byCase, rows());
    order.SortBy(kClientColumn, false);
    order.Arrange();
    EXPECT_EQ((std::vector<int>{1, 0, 2}), rows());
    order.SortBy(kStateColumn, true);
    order.Arrange();
    EXPECT_EQ((std::vector<int>{1, 2, 0}), rows());

    order.SetPayRanks({3, 1, 2});
    EXPECT_TRUE(order.SortAhead());
    EXPECT_FALSE(order.SortAhead());
    order.SortBy(kPayColumn, false);
    order.Arrange();
    EXPECT_EQ((std::vector<int>{1, 2, 0}), rows());
}

// The keys a refill drops lend their memory to the next read: empty keys for the new count,
// whose texts grow in the buffer the dropped keys had, and which sort as keys made afresh.
TEST(CaseOrderTest, TheKeysARefillDropsLendTheirMemoryToTheNextRead) {
    const std::vector<Keys> cases = {
        {L"b", L"y", std::wstring(400, L'n'), true, 3},
        {L"a", L"z", L"", false, 1},
        {L"c", L"x", L"", true, 2},
    };
    CaseOrder order;
    order.Reset(cases.size());
    order.SetKeys(MakeKeys(cases, cases.size()), false);
    order.Reset(2);
    CaseKeys spare = order.SpareKeys(2);
    EXPECT_EQ(spare.Count(), 2u);
    EXPECT_TRUE(spare.Texts().empty());
    EXPECT_GE(spare.Texts().capacity(), 400u) << "the dropped keys' buffer";
    EXPECT_EQ(order.SpareKeys(2).Texts().capacity(), CaseKeys(2).Texts().capacity()) << "lent once";

    std::wstring& texts = spare.Texts();
    for (std::size_t place = 0; place < 2; ++place) {
        const std::size_t start = texts.size();
        texts += cases[2 - place].client + L'\n' + cases[2 - place].act + L'\n';
        spare.Add(place, start, 1, 1, cases[2 - place].inWork);
    }
    order.SortBy(kClientColumn, false);
    order.Find(L"");
    order.SetKeys(std::move(spare), false);
    order.Arrange();
    ASSERT_EQ(order.Rows(), 2u);
    EXPECT_EQ(order.CaseAt(0), 1) << "a";
    EXPECT_EQ(order.CaseAt(1), 0) << "c";
}

// A case's place by its id, whether the ids lie close together or far apart, repeated (a
// file of another program: the first place counts) or not listed.
TEST(CasePlacesTest, EachIdFindsItsFirstPlace) {
    struct Listing {
        const char* name;
        std::vector<std::int32_t> ids;
        std::vector<std::pair<std::int64_t, std::int64_t>> found; // id, place
    };
    const std::vector<Listing> listings = {
        {"close together", {12, 10, 11, 10}, {{10, 1}, {11, 2}, {12, 0}, {9, -1}, {13, -1}}},
        {"far apart",
         {5, 3, 5, -2, 1000000000, -2147483647 - 1},
         {{5, 0}, {3, 1}, {-2, 3}, {1000000000, 4}, {-2147483648LL, 5}, {4, -1}, {0, -1}}},
        {"none", {}, {{0, -1}, {1, -1}}},
    };
    for (const Listing& listing : listings) {
        SCOPED_TRACE(listing.name);
        CasePlaces places;
        places.Assign(listing.ids);
        EXPECT_EQ(listing.ids.empty(), places.Empty());
        for (const auto& [id, place] : listing.found)
            EXPECT_EQ(place, places.Find(id)) << "id " << id;
    }
}

} // namespace
