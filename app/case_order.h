// The case list's order and find, in memory over the cases of the last refill. The cases are
// known by their place in the refill's walk (date order); the rows show them in that order
// until the user sorts by a column or types something to find.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What every listed case is sorted and found by, read once per refill when an order or a find
// needs it. The texts of all cases are kept in one buffer, folded: 100,000 cases cost one
// allocation, and a sort or a find walks memory that lies together.
class CaseKeys {
public:
    explicit CaseKeys(std::size_t count = 0) : keys_(count) {}
    std::size_t Count() const { return keys_.size(); }

    // A case's texts are appended to Texts(): the client text as the row shows it, a line
    // break, the case text, then whatever else find looks in, each after a line break. Add
    // folds what was appended from start on and gives it to the case at a walk place.
    std::wstring& Texts() { return texts_; }
    void Add(std::size_t place, std::size_t start, std::size_t clientLength, std::size_t actLength,
             bool inWork);

    std::wstring_view Client(std::size_t place) const;
    std::wstring_view Act(std::size_t place) const;
    // Everything find looks in: client text, case text and names.
    std::wstring_view Found(std::size_t place) const;
    bool InWork(std::size_t place) const { return keys_[place].inWork; }
    int PayRank(std::size_t place) const { return keys_[place].payRank; }
    void SetPayRank(std::size_t place, int rank) { keys_[place].payRank = rank; }
    // The keys moved to other places: at each new place the key of the old place given, none
    // (to be added again) for -1. The texts stay where they are.
    CaseKeys Rearranged(const std::vector<std::int64_t>& oldPlaces) &&;
    // Empty keys for count cases in this one's memory, which a read of every case's keys fills
    // again without growing its buffer from nothing.
    CaseKeys Emptied(std::size_t count) &&;

private:
    struct Key {
        std::size_t start = 0;
        std::uint32_t clientLength = 0;
        std::uint32_t actLength = 0;
        std::uint32_t length = 0;
        bool inWork = false;
        int payRank = 0; // CasePaymentRank
    };
    std::vector<Key> keys_;
    std::wstring texts_;
};

// The walk place of each listed case by its id: a table indexed by the id where the ids lie
// close together, as the program gives them, a hash otherwise. A repeated id (a file of
// another program) keeps its first place.
class CasePlaces {
public:
    void Assign(const std::vector<std::int32_t>& ids);
    bool Empty() const { return count_ == 0; }
    // The place of the case, -1 when it is not listed.
    std::int64_t Find(std::int64_t id) const;

private:
    std::size_t count_ = 0;
    std::int64_t lowest_ = 0;
    std::vector<std::int32_t> table_; // place by id - lowest_, -1 for none
    std::unordered_map<std::int64_t, std::size_t> hashed_;
};

// The columns of the case list.
enum CaseColumn : int { kDateColumn, kClientColumn, kCaseColumn, kStateColumn, kPayColumn };

// Lower case by the Unicode rules, so that a find ignores case in any script.
std::wstring FoldCase(std::wstring text);

// The walk places in the order of texts compared as std::wstring compares them, equal texts by
// place: the same order as a stable sort of the places by their texts.
std::vector<int> SortedByText(const std::vector<std::wstring_view>& texts);

class CaseOrder {
public:
    // A refill listed count cases; the keys of the cases before are gone.
    void Reset(std::size_t count);
    // Earliest date first and nothing to find: the rows are the cases as listed.
    bool Listed() const { return column_ == kDateColumn && !down_ && find_.empty(); }
    int Column() const { return column_; }
    bool Down() const { return down_; }
    bool Finding() const { return !find_.empty(); }
    void SortBy(int column, bool down);
    // What to find, as typed; case is ignored.
    void Find(const std::wstring& text);

    // Which keys Arrange needs that SetKeys has not given since the refill.
    bool NeedsTexts() const;
    bool NeedsPayRanks() const;
    // The keys of every listed case; with ranks says whether their pay ranks are filled (ranks
    // given before are kept otherwise).
    void SetKeys(CaseKeys keys, bool withRanks);
    // Whether the texts of the keys were given since the refill, needed or not.
    bool HasTexts() const { return haveTexts_; }
    bool HasPayRanks() const { return haveRanks_; }
    // The keys given since the refill, taken away for the next refill to keep what still holds;
    // withRanks says whether their pay ranks were filled.
    CaseKeys TakeKeys(bool& withRanks);
    // Empty keys for count cases, in the memory of the keys a refill dropped.
    CaseKeys SpareKeys(std::size_t count);
    // The payment ranks of every listed case in walk order, with the texts given or without.
    void SetPayRanks(std::vector<int> ranks);
    void DropPayRanks();

    // The column's order known without its keys (kept from before, or worked out by the
    // engine) from the data as it was at madeAt (a change count of the caller's): the walk
    // places, least first. It stands, unchecked, until keys are given; with nothing to find,
    // the column needs no keys.
    void UseSorted(int column, std::vector<int> sorted, std::int64_t madeAt);
    // The madeAt of the first order given by UseSorted since the keys or the refill; none
    // without such an order.
    std::optional<std::int64_t> UncheckedSince() const { return uncheckedSince_; }
    // The walk places in the column's order, least first, sorted now if need be; the column's
    // keys must have been given, or its order (UseSorted).
    const std::vector<int>& SortedPlaces(int column);

    // Orders and finds the rows; the needed keys must have been given.
    void Arrange();
    // Whether the rows were last arranged in an order given by UseSorted, which no keys have
    // checked.
    bool ArrangedUnchecked() const { return arrangedUnchecked_; }
    // Sorts ahead, by one more column whose keys were given, so that a first tap on its header
    // finds its order; false when every such order is kept.
    bool SortAhead();
    // The rows shown and the walk place of the case on a row (-1 past the last row).
    std::size_t Rows() const;
    int CaseAt(int row) const;
    // The row of the case at a walk place, -1 when it is not shown.
    int RowOf(int place) const;

private:
    void Sort(int column);
    void ForgetSorts();

    std::size_t count_ = 0;
    int column_ = kDateColumn;
    bool down_ = false;
    std::wstring find_; // folded
    CaseKeys keys_;
    CaseKeys spare_; // the keys the last refill dropped, for their memory
    bool haveTexts_ = false;
    bool haveRanks_ = false;
    std::vector<int> ranks_; // the payment ranks by walk place, once given
    // Walk places in the order of each column, earliest/least first, kept until the keys change.
    std::array<std::vector<int>, kPayColumn + 1> sorted_;
    std::array<bool, kPayColumn + 1> haveSorted_{};
    std::array<bool, kPayColumn + 1> unchecked_{}; // given by UseSorted, not sorted by keys
    bool arrangedUnchecked_ = false;
    std::optional<std::int64_t> uncheckedSince_;
    std::vector<int> rows_; // walk places of the rows, once arranged away from the listing
};
