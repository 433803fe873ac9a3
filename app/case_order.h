// The case list's order and find, in memory over the cases of the last refill. The cases are
// known by their place in the refill's walk (date order); the rows show them in that order
// until the user sorts by a column or types something to find.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a case is sorted and found by, read once per refill when an order or a find needs it.
struct CaseKeys {
    std::wstring client; // the client text as the row shows it, case folded
    std::wstring act;    // the case text, case folded
    bool inWork = false;
    int payRank = 0;    // CasePaymentRank
    std::wstring found; // what find looks in: client text, case text and names, case folded
};

// The columns of the case list.
enum CaseColumn : int { kDateColumn, kClientColumn, kCaseColumn, kStateColumn, kPayColumn };

// Lower case by the Unicode rules, so that a find ignores case in any script.
std::wstring FoldCase(std::wstring text);

class CaseOrder {
public:
    // A refill listed count cases; the keys of the cases before are gone.
    void Reset(std::size_t count);
    // Earliest date first and nothing to find: the rows are the cases as listed.
    bool Listed() const { return column_ == kDateColumn && !down_ && find_.empty(); }
    int Column() const { return column_; }
    bool Down() const { return down_; }
    void SortBy(int column, bool down);
    // What to find, as typed; case is ignored.
    void Find(const std::wstring& text);

    // Which keys Arrange needs that SetKeys has not given since the refill.
    bool NeedsTexts() const;
    bool NeedsPayRanks() const;
    // The keys of every listed case in walk order; with ranks says whether payRank is filled.
    void SetKeys(std::vector<CaseKeys> keys, bool withRanks);
    // Whether the texts of the keys were given since the refill, needed or not.
    bool HasTexts() const { return haveTexts_; }
    // The payment ranks of every listed case in walk order, for keys whose texts were given.
    void SetPayRanks(const std::vector<int>& ranks);

    // Orders and finds the rows; the needed keys must have been given.
    void Arrange();
    // The rows shown and the walk place of the case on a row (-1 past the last row).
    std::size_t Rows() const;
    int CaseAt(int row) const;
    // The row of the case at a walk place, -1 when it is not shown.
    int RowOf(int place) const;

private:
    bool Less(int column, int a, int b) const;

    std::size_t count_ = 0;
    int column_ = kDateColumn;
    bool down_ = false;
    std::wstring find_; // folded
    std::vector<CaseKeys> keys_;
    bool haveTexts_ = false;
    bool haveRanks_ = false;
    std::vector<int> sorted_; // walk places in the order of sortedColumn_, earliest/least first
    int sortedColumn_ = -1;
    std::vector<int> rows_; // walk places of the rows, once arranged away from the listing
};
