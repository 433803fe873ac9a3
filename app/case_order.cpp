#include "app/case_order.h"

#include "platform/win/windows.h"

#include <algorithm>
#include <numeric>

std::wstring FoldCase(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

void CaseOrder::Reset(std::size_t count) {
    count_ = count;
    keys_.clear();
    haveTexts_ = haveRanks_ = false;
    sorted_.clear();
    sortedColumn_ = -1;
    rows_.clear();
}

void CaseOrder::SortBy(int column, bool down) {
    column_ = std::clamp(column, static_cast<int>(kDateColumn), static_cast<int>(kPayColumn));
    down_ = down;
}

void CaseOrder::Find(const std::wstring& text) {
    find_ = FoldCase(text);
}

bool CaseOrder::NeedsTexts() const {
    return !haveTexts_ && count_ > 0 &&
           (!find_.empty() || column_ == kClientColumn || column_ == kCaseColumn ||
            column_ == kStateColumn || column_ == kPayColumn);
}

bool CaseOrder::NeedsPayRanks() const {
    return !haveRanks_ && count_ > 0 && column_ == kPayColumn;
}

void CaseOrder::SetKeys(std::vector<CaseKeys> keys, bool withRanks) {
    keys_ = std::move(keys);
    haveTexts_ = keys_.size() == count_;
    haveRanks_ = haveTexts_ && withRanks;
    sortedColumn_ = -1;
}

void CaseOrder::SetPayRanks(const std::vector<int>& ranks) {
    if (!haveTexts_ || ranks.size() != keys_.size())
        return;
    for (std::size_t i = 0; i < ranks.size(); ++i)
        keys_[i].payRank = ranks[i];
    haveRanks_ = true;
    if (sortedColumn_ == kPayColumn)
        sortedColumn_ = -1;
}

bool CaseOrder::Less(int column, int a, int b) const {
    const CaseKeys& x = keys_[static_cast<std::size_t>(a)];
    const CaseKeys& y = keys_[static_cast<std::size_t>(b)];
    switch (column) {
    case kClientColumn:
        return x.client < y.client;
    case kCaseColumn:
        return x.act < y.act;
    case kStateColumn:
        return x.inWork && !y.inWork; // cases in work first
    case kPayColumn:
        return x.payRank < y.payRank;
    default:
        return a < b;
    }
}

// The order of a column is kept until the next refill, so that turning it round or typing a
// find costs no sort; equal keys keep the date order.
void CaseOrder::Arrange() {
    rows_.clear();
    if (Listed())
        return;
    if (sortedColumn_ != column_) {
        sorted_.resize(count_);
        std::iota(sorted_.begin(), sorted_.end(), 0);
        if (column_ != kDateColumn)
            std::stable_sort(sorted_.begin(), sorted_.end(),
                             [this](int a, int b) { return Less(column_, a, b); });
        sortedColumn_ = column_;
    }
    rows_.reserve(count_);
    const auto keep = [this](int place) {
        if (find_.empty() ||
            keys_[static_cast<std::size_t>(place)].found.find(find_) != std::wstring::npos)
            rows_.push_back(place);
    };
    if (down_)
        std::for_each(sorted_.rbegin(), sorted_.rend(), keep);
    else
        std::for_each(sorted_.begin(), sorted_.end(), keep);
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
