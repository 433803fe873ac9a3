#include "app/case_order.h"

#include "platform/win/windows.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

std::wstring FoldCase(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

void CaseKeys::Add(std::size_t place, std::size_t start, std::size_t clientLength,
                   std::size_t actLength, bool inWork) {
    const std::size_t length = texts_.size() - start;
    CharLowerBuffW(texts_.data() + start, static_cast<DWORD>(length));
    Key& key = keys_[place];
    key.start = start;
    key.clientLength = static_cast<std::uint32_t>(clientLength);
    key.actLength = static_cast<std::uint32_t>(actLength);
    key.length = static_cast<std::uint32_t>(length);
    key.inWork = inWork;
}

CaseKeys CaseKeys::Rearranged(const std::vector<std::int64_t>& oldPlaces) && {
    CaseKeys moved(oldPlaces.size());
    for (std::size_t place = 0; place < oldPlaces.size(); ++place)
        if (oldPlaces[place] >= 0)
            moved.keys_[place] = keys_[static_cast<std::size_t>(oldPlaces[place])];
    moved.texts_ = std::move(texts_);
    return moved;
}

CaseKeys CaseKeys::Emptied(std::size_t count) && {
    CaseKeys emptied(std::move(*this));
    emptied.keys_.assign(count, Key{});
    emptied.texts_.clear();
    return emptied;
}

std::wstring_view CaseKeys::Client(std::size_t place) const {
    return Found(place).substr(0, keys_[place].clientLength);
}

std::wstring_view CaseKeys::Act(std::size_t place) const {
    const Key& key = keys_[place];
    if (key.length == 0) // a case the walk did not give
        return {};
    return std::wstring_view(texts_.data() + key.start + key.clientLength + 1, key.actLength);
}

std::wstring_view CaseKeys::Found(std::size_t place) const {
    const Key& key = keys_[place];
    return std::wstring_view(texts_.data() + key.start, key.length);
}

void CasePlaces::Assign(const std::vector<std::int32_t>& ids) {
    count_ = ids.size();
    table_.clear();
    hashed_.clear();
    if (ids.empty())
        return;
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    lowest_ = *lowest;
    const auto span = static_cast<std::uint64_t>(std::int64_t{*highest} - lowest_) + 1;
    if (span <= 4 * static_cast<std::uint64_t>(ids.size()) + 1024) {
        table_.assign(span, -1);
        for (std::size_t place = ids.size(); place-- > 0;)
            table_[static_cast<std::size_t>(ids[place] - lowest_)] =
                static_cast<std::int32_t>(place);
        return;
    }
    hashed_.reserve(ids.size());
    for (std::size_t place = 0; place < ids.size(); ++place)
        hashed_.emplace(ids[place], place);
}

std::int64_t CasePlaces::Find(std::int64_t id) const {
    if (!table_.empty()) {
        const std::int64_t at = id - lowest_;
        return at < 0 || static_cast<std::uint64_t>(at) >= table_.size()
                   ? -1
                   : table_[static_cast<std::size_t>(at)];
    }
    const auto found = hashed_.find(id);
    return found == hashed_.end() ? -1 : static_cast<std::int64_t>(found->second);
}

namespace {

// Eight characters of a text packed into 128 bits, 16 a character, so that a sort compares
// numbers in one place rather than texts scattered over memory. The packing keeps the order:
// where two packed numbers differ, the texts compare the same way. The end of a text packs as
// 0, below every character; characters 0 to 0xFFFC each as their own value; the others (beyond
// 0xFFFC, and below 0 where wchar_t is signed) as one value per side, after which the packing
// stops, the remaining characters packed as that same value: texts that pack equal up to there
// are compared whole.
struct PackedText {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::wstring_view text;
    int place = 0;
};

constexpr std::size_t kPackedCharacters = 8;
constexpr std::uint64_t kBelowAll = 1;
constexpr std::uint64_t kBeyondAll = 0xFFFF;

// Packs the characters from depth on.
void Pack(PackedText& packed, std::size_t depth) {
    packed.high = packed.low = 0;
    std::uint64_t slot = 0;
    bool stopped = false;
    for (std::size_t i = 0; i < kPackedCharacters; ++i) {
        const std::size_t at = depth + i;
        if (!stopped) {
            if (at >= packed.text.size()) {
                slot = 0;
            } else {
                const auto c = static_cast<long long>(packed.text[at]);
                stopped = c < 0 || c > 0xFFFC;
                slot = c < 0        ? kBelowAll
                       : c > 0xFFFC ? kBeyondAll
                                    : static_cast<std::uint64_t>(c) + 2;
            }
        }
        std::uint64_t& half = i < kPackedCharacters / 2 ? packed.high : packed.low;
        half = (half << 16) | slot;
    }
}

// A function object rather than a function, so that the sorts inline the comparison.
constexpr auto PackedLess = [](const PackedText& a, const PackedText& b) {
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    return a.place < b.place;
};

// Whether a packing stopped at a character it could not pack.
bool Stopped(const PackedText& packed) {
    for (std::uint64_t half : {packed.high, packed.low})
        for (int i = 0; i < 4; ++i, half >>= 16)
            if ((half & 0xFFFF) == kBelowAll || (half & 0xFFFF) == kBeyondAll)
                return true;
    return false;
}

constexpr auto TextLess = [](const PackedText& a, const PackedText& b) {
    const int texts = a.text.compare(b.text);
    return texts != 0 ? texts < 0 : a.place < b.place;
};

// A few texts are compared whole at once.
constexpr std::ptrdiff_t kFewTexts = 16;

// Below this many, a comparison sort beats the radix sort's fixed passes.
constexpr std::ptrdiff_t kRadixFrom = 512;

// Sorts by the packed numbers, equal numbers in the order they came: a least significant byte
// first radix sort, which skips a byte that every text packs alike (the high bytes of most
// characters). All sixteen counts come from one pass.
void RadixSort(PackedText* first, PackedText* last, std::vector<PackedText>& scratch) {
    const auto count = static_cast<std::size_t>(last - first);
    constexpr int kBytes = 16;
    const auto byteOf = [](const PackedText& p, int digit) {
        const std::uint64_t half = digit < 8 ? p.low : p.high;
        return static_cast<std::size_t>((half >> (8 * (digit % 8))) & 0xFF);
    };
    std::vector<std::array<std::size_t, 256>> counts(kBytes);
    for (const PackedText* p = first; p != last; ++p)
        for (int digit = 0; digit < kBytes; ++digit)
            ++counts[static_cast<std::size_t>(digit)][byteOf(*p, digit)];
    scratch.resize(count);
    PackedText* from = first;
    PackedText* to = scratch.data();
    for (int digit = 0; digit < kBytes; ++digit) {
        std::array<std::size_t, 256>& buckets = counts[static_cast<std::size_t>(digit)];
        if (buckets[byteOf(*from, digit)] == count)
            continue; // one byte for all: the order stays
        std::size_t next = 0;
        for (std::size_t& bucket : buckets)
            next += std::exchange(bucket, next);
        for (const PackedText* p = from; p != from + count; ++p)
            to[buckets[byteOf(*p, digit)]++] = *p;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + count, first);
}

void SortPacked(PackedText* first, PackedText* last, std::vector<PackedText>& scratch) {
    if (last - first < kRadixFrom)
        std::sort(first, last, PackedLess);
    else
        RadixSort(first, last, scratch);
}

// Sorts texts that agree in their first depth characters and come in place order: by the next
// eight packed, then each run that packs the same by the eight after, while the texts go on. A
// run whose texts end within the eight holds equal texts, which stay in place order.
void SortFrom(PackedText* first, PackedText* last, std::size_t depth,
              std::vector<PackedText>& scratch) {
    if (last - first < 2)
        return;
    for (;;) {
        for (PackedText* p = first; p != last; ++p)
            Pack(*p, depth);
        // Texts that all pack alike (a common beginning) are in place order already, as the
        // sort would leave them.
        const bool oneRun = std::all_of(first + 1, last, [first](const PackedText& p) {
            return p.high == first->high && p.low == first->low;
        });
        if (!oneRun) {
            SortPacked(first, last, scratch);
            break;
        }
        if (Stopped(*first))
            return std::sort(first, last, TextLess);
        if ((first->low & 0xFFFF) == 0) // all end among the eight: equal texts
            return;
        depth += kPackedCharacters; // texts alike this far: no deeper call for each eight
    }
    while (first != last) {
        PackedText* run = first + 1;
        while (run != last && run->high == first->high && run->low == first->low)
            ++run;
        if (run - first > 1) {
            if (Stopped(*first) || run - first <= kFewTexts)
                std::sort(first, run, TextLess);
            else if ((first->low & 0xFFFF) != 0) // no end among the eight
                SortFrom(first, run, depth + kPackedCharacters, scratch);
        }
        first = run;
    }
}

// Places by a small number each, equal numbers in place order.
std::vector<int> SortedByRank(const std::vector<int>& ranks) {
    const std::size_t count = ranks.size();
    std::vector<std::uint64_t> ranked(count);
    for (std::size_t place = 0; place < count; ++place) {
        const auto shifted = static_cast<std::uint64_t>(static_cast<long long>(ranks[place]) -
                                                        static_cast<long long>(INT_MIN));
        ranked[place] = (shifted << 32) | place;
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<int> places(count);
    for (std::size_t i = 0; i < count; ++i)
        places[i] = static_cast<int>(ranked[i] & 0xFFFFFFFFu);
    return places;
}

} // namespace

std::vector<int> SortedByText(const std::vector<std::wstring_view>& texts) {
    std::vector<PackedText> packed(texts.size());
    for (std::size_t place = 0; place < texts.size(); ++place) {
        packed[place].text = texts[place];
        packed[place].place = static_cast<int>(place);
    }
    std::vector<PackedText> scratch;
    SortFrom(packed.data(), packed.data() + packed.size(), 0, scratch);
    std::vector<int> places(packed.size());
    for (std::size_t i = 0; i < packed.size(); ++i)
        places[i] = packed[i].place;
    return places;
}

void CaseOrder::Reset(std::size_t count) {
    count_ = count;
    if (keys_.Count() > 0)
        spare_ = std::exchange(keys_, CaseKeys());
    else
        keys_ = CaseKeys();
    haveTexts_ = haveRanks_ = false;
    ranks_.clear();
    ForgetSorts();
    rows_.clear();
    arrangedUnchecked_ = false;
}

void CaseOrder::SortBy(int column, bool down) {
    column_ = std::clamp(column, static_cast<int>(kDateColumn), static_cast<int>(kPayColumn));
    down_ = down;
}

void CaseOrder::Find(const std::wstring& text) {
    find_ = FoldCase(text);
}

bool CaseOrder::NeedsTexts() const {
    const bool sortedWithout = haveSorted_[static_cast<std::size_t>(column_)];
    return !haveTexts_ && count_ > 0 &&
           (!find_.empty() ||
            (!sortedWithout &&
             (column_ == kClientColumn || column_ == kCaseColumn || column_ == kStateColumn)));
}

bool CaseOrder::NeedsPayRanks() const {
    return !haveRanks_ && count_ > 0 && column_ == kPayColumn && !haveSorted_[kPayColumn];
}

void CaseOrder::SetKeys(CaseKeys keys, bool withRanks) {
    keys_ = std::move(keys);
    haveTexts_ = keys_.Count() == count_;
    ForgetSorts();
    if (haveTexts_ && withRanks) {
        ranks_.resize(count_);
        for (std::size_t place = 0; place < count_; ++place)
            ranks_[place] = keys_.PayRank(place);
        haveRanks_ = true;
    }
}

void CaseOrder::ForgetSorts() {
    for (std::size_t column = 0; column < sorted_.size(); ++column) {
        sorted_[column] = {};
        haveSorted_[column] = false;
        unchecked_[column] = false;
    }
    uncheckedSince_.reset();
}

CaseKeys CaseOrder::SpareKeys(std::size_t count) {
    return std::exchange(spare_, CaseKeys()).Emptied(count);
}

CaseKeys CaseOrder::TakeKeys(bool& withRanks) {
    withRanks = haveRanks_ && haveTexts_;
    if (withRanks)
        for (std::size_t place = 0; place < count_; ++place)
            keys_.SetPayRank(place, ranks_[place]);
    CaseKeys keys = std::move(keys_);
    Reset(count_);
    return keys;
}

void CaseOrder::DropPayRanks() {
    haveRanks_ = false;
    ranks_.clear();
    sorted_[kPayColumn] = {};
    haveSorted_[kPayColumn] = false;
    unchecked_[kPayColumn] = false;
}

void CaseOrder::SetPayRanks(std::vector<int> ranks) {
    if (ranks.size() != count_)
        return;
    ranks_ = std::move(ranks);
    haveRanks_ = true;
    sorted_[kPayColumn] = {};
    haveSorted_[kPayColumn] = false;
    unchecked_[kPayColumn] = false;
}

// The places in the order of a column, equal keys in date order.
void CaseOrder::Sort(int column) {
    const auto texts = [this](std::wstring_view (CaseKeys::*text)(std::size_t) const) {
        std::vector<std::wstring_view> views(count_);
        for (std::size_t place = 0; place < count_; ++place)
            views[place] = (keys_.*text)(place);
        return SortedByText(views);
    };
    std::vector<int>& sorted = sorted_[static_cast<std::size_t>(column)];
    switch (column) {
    case kClientColumn:
        sorted = texts(&CaseKeys::Client);
        break;
    case kCaseColumn:
        sorted = texts(&CaseKeys::Act);
        break;
    case kStateColumn: { // cases in work first
        std::vector<int> ranks(count_);
        for (std::size_t place = 0; place < count_; ++place)
            ranks[place] = keys_.InWork(place) ? 0 : 1;
        sorted = SortedByRank(ranks);
        break;
    }
    case kPayColumn:
        sorted = SortedByRank(ranks_);
        break;
    default:
        sorted.resize(count_);
        std::iota(sorted.begin(), sorted.end(), 0);
        break;
    }
    haveSorted_[static_cast<std::size_t>(column)] = true;
    unchecked_[static_cast<std::size_t>(column)] = false;
}

bool CaseOrder::SortAhead() {
    for (int column : {kClientColumn, kCaseColumn, kStateColumn, kPayColumn}) {
        const bool keysGiven = column == kPayColumn ? haveRanks_ : haveTexts_;
        if (haveSorted_[static_cast<std::size_t>(column)] || !keysGiven)
            continue;
        Sort(column);
        return true;
    }
    return false;
}

void CaseOrder::UseSorted(int column, std::vector<int> sorted, std::int64_t madeAt) {
    if (column <= kDateColumn || column > kPayColumn || sorted.size() != count_)
        return;
    if (!uncheckedSince_)
        uncheckedSince_ = madeAt;
    sorted_[static_cast<std::size_t>(column)] = std::move(sorted);
    haveSorted_[static_cast<std::size_t>(column)] = true;
    unchecked_[static_cast<std::size_t>(column)] = true;
}

const std::vector<int>& CaseOrder::SortedPlaces(int column) {
    if (!haveSorted_[static_cast<std::size_t>(column)])
        Sort(column);
    return sorted_[static_cast<std::size_t>(column)];
}

// The order of a column is kept until the keys change, so that turning it round, typing a
// find or coming back to the column costs no sort.
void CaseOrder::Arrange() {
    rows_.clear();
    arrangedUnchecked_ = false;
    if (Listed())
        return;
    if (!haveSorted_[static_cast<std::size_t>(column_)])
        Sort(column_);
    const std::vector<int>& sorted = sorted_[static_cast<std::size_t>(column_)];
    arrangedUnchecked_ = unchecked_[static_cast<std::size_t>(column_)];
    rows_.reserve(count_);
    const auto keep = [this](int place) {
        if (find_.empty() ||
            keys_.Found(static_cast<std::size_t>(place)).find(find_) != std::wstring_view::npos)
            rows_.push_back(place);
    };
    if (down_)
        std::for_each(sorted.rbegin(), sorted.rend(), keep);
    else
        std::for_each(sorted.begin(), sorted.end(), keep);
}

std::size_t CaseOrder::Rows() const {
    return Listed() ? count_ : rows_.size();
}

int CaseOrder::CaseAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= Rows())
        return -1;
    return Listed() ? row : rows_[static_cast<std::size_t>(row)];
}

int CaseOrder::RowOf(int place) const {
    if (place < 0 || static_cast<std::size_t>(place) >= count_)
        return -1;
    if (Listed())
        return place;
    const auto found = std::find(rows_.begin(), rows_.end(), place);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}
