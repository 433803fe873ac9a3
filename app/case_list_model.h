// What the case list shows, apart from its window: the cases of the last refill in the order
// and find the user chose, the texts of the rows shown, what the order and find read of every
// case (read ahead in slices while the window is idle) and the changes the list's own commands
// make, so that a refill after them keeps what still holds.
#pragma once

#include "app/case_order.h"
#include "app/kept_case_order.h"
#include "platform/win/windows.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ClientRecord;
class Database;

// The five texts of a case's row: date, client, case, state and payment, read in this order.
struct CaseRowTexts {
    std::wstring date, client, act, state, payment;
};
void ReadCaseRow(ClientRecord& client, CaseRowTexts& row);

class CaseListModel {
public:
    explicit CaseListModel(Database* database);
    ~CaseListModel();
    CaseListModel(const CaseListModel&) = delete;
    CaseListModel& operator=(const CaseListModel&) = delete;

    // Lists every case of the file again, in the order and find kept. The case followed keeps
    // its row where it went, if it is still shown; answers its row, -1 when none.
    int Refill(std::optional<LONG> followed);

    // Whether another program (or user) changed the data since the last refill began; asking
    // costs no statement on a server that tells its changes. Asked while the window waits for
    // its user, it first finishes the database's reads under way (see Database::FinishReads).
    bool OthersChanged() const;

    // The rows shown, the case on a row and the row of a case (-1 when it is not shown).
    std::size_t Rows() const { return order_.Rows(); }
    std::size_t ListedCount() const { return listed_.size(); }
    std::optional<LONG> CaseOnRow(int row) const;
    int RowOfCase(std::optional<LONG> id) const;
    // A row's texts, read when first asked for after the rows changed; null past the last row.
    const CaseRowTexts* ShownRow(int row);
    // The list is about to ask for the texts of rows first to last: the database may read
    // those not read yet together.
    void ExpectRows(int first, int last);

    // The case the selection stays with when the rows change: the one on the remembered row,
    // else the one a find hid while it was remembered.
    std::optional<LONG> FollowedCase(int rememberedRow) const;
    // The selection moved to a row the user chose; no hidden case is followed any more.
    void StopFollowingHidden() { hiddenCase_.reset(); }

    // The order and find; each change reads what it needs and arranges the rows anew, and the
    // followed case is on the row answered (-1 when the find hides it, and it is followed until
    // it shows again).
    int SortBy(int column, bool down, std::optional<LONG> followed);
    int Find(const std::wstring& text, std::optional<LONG> followed);
    void SetSort(int column, bool down) { order_.SortBy(column, down); }
    void ClearFind();
    int Column() const { return order_.Column(); }
    bool Down() const { return order_.Down(); }
    bool Listed() const { return order_.Listed(); }
    // A find that shows no case.
    bool FoundNothing() const { return order_.Finding() && order_.Rows() == 0; }

    // The read ahead: wanted once the user sorted or looked for something here, or the rows
    // are not in the listed order; ReadAheadSlice reads one slice and answers whether more is
    // left to read.
    void WantReadAhead() { readAheadWanted_ = true; }
    bool ReadAheadDue() const { return (readAheadWanted_ || !order_.Listed()) && !listed_.empty(); }
    bool NeedsKeysForFind() const { return !order_.HasTexts() && !listed_.empty(); }
    bool ReadAheadSlice();

    // The case an add, edit or delete is about to change, noted before and once known: the
    // refill after it keeps the other cases' keys.
    void NoteCaseChange();
    void NoteChangedCase(LONG id);

    // The order shown, to be kept for the next run: none in the date order, while finding, and
    // where neither the keys nor an unchecked order are of the file as it is (or nothing names
    // its state).
    std::optional<KeptCaseOrder> OrderToKeep();
    // An order kept from a run before, for the next refill: shown at once if it is of the order
    // chosen and the file is as it was then, and checked once the read ahead has the keys.
    void OfferKeptOrder(KeptCaseOrder kept) { offered_ = std::move(kept); }
    // Whether the rows moved since last asked: an unchecked order (below) that the keys, once
    // read, did not give. The window shows them anew.
    bool TakeRowsMoved() { return std::exchange(rowsMoved_, false); }
    // Whether the rows are in an order that no keys have checked yet: one kept from a run
    // before, or one the engine worked out for a tap or a refill before the keys were read. The
    // read ahead checks it.
    bool ShowsUncheckedOrder() const { return order_.ArrangedUnchecked(); }

    // Slices of walks over every case read for the order and find; for tests.
    int KeyWalkSlices() const { return keyWalks_; }

private:
    struct KeyRead;
    struct RankRead;
    struct CaseChange {
        std::optional<LONG> id; // once known
        std::int64_t outsideCount = 0;
    };
    struct KeptKeys;

    int Rearrange(std::optional<LONG> followed);
    const CasePlaces& ListedPlaces();
    void StartKeyRead();
    void StopKeyRead();
    bool ReadKeyRows(std::size_t count);
    bool FinishKeyRead(bool anyway = false);
    void StartRankRead();
    void StopRankRead();
    bool ReadRankRows(std::size_t count);
    bool FinishRankRead(bool anyway = false);
    void ReadCaseKeys();
    bool UseOfferedOrder();
    bool UseEngineOrder();
    void DropStaleKeys();
    void CheckUncheckedOrder();
    std::optional<KeptKeys> TakeKeysBeforeRefill();
    void KeepKeys(KeptKeys kept);

    Database* database_;
    // The cases of the last refill in list order, and the texts of the rows shown since.
    std::vector<LONG> listed_;
    std::unordered_map<int, CaseRowTexts> shownRows_;
    // The user's order and find; a case that a find hides while it is the remembered one is
    // followed until it shows again.
    CaseOrder order_;
    std::optional<LONG> hiddenCase_;
    // The place in the refill's walk of each listed case, made on first need after a refill.
    CasePlaces places_;
    std::unique_ptr<KeyRead> keyRead_;
    std::int64_t keysChangeCount_ = 0;  // when the order's keys were read
    std::int64_t ranksChangeCount_ = 0; // and its payment ranks
    int keyWalks_ = 0;
    std::int64_t outsideSeen_ = 0; // the data's outside change count when the last refill began
    bool readAheadWanted_ = false;
    std::unique_ptr<RankRead> rankRead_;
    bool rankReadAheadWanted_ = false;
    std::optional<CaseChange> caseChange_;
    std::optional<KeptCaseOrder> offered_;
    bool rowsMoved_ = false;
};
