#include "app/case_list_model.h"

#include "platform/adoce/adoce.h"

#include "model/client_record.h"
#include "model/payment_text.h"
#include "storage/client_list.h"
#include "storage/database.h"
#include "ui/dialog_helpers.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kCompanyNameShown = 10;

// A company shows at most ten characters of its first field and its name; a person the last
// name and the initials, the text ending at the first missing initial ("L " without a first
// name, "L P. " without a middle name). Appended to text.
template <class Client> void AppendClientText(Client& client, std::wstring& text) {
    if (client.get_juvenile()) {
        const std::wstring first = client.get_fname(); // a text lives until the next read
        text.append(first, 0, kCompanyNameShown);
        text += L' ';
        text += client.get_lname();
        return;
    }
    text += client.get_lname();
    text += L' ';
    const WCHAR firstInitial = client.get_fname()[0];
    if (firstInitial == L'\0')
        return;
    text += firstInitial;
    text += L". ";
    const WCHAR middleInitial = client.get_mname()[0];
    if (middleInitial == L'\0')
        return;
    text += middleInitial;
    text += L'.';
}

template <class Client> std::wstring ClientText(Client& client) {
    std::wstring text;
    AppendClientText(client, text);
    return text;
}

// The kept texts are bounded: beyond a few screens they are dropped and read again when shown
// again.
constexpr std::size_t kKeptRows = 512;

// A row's names, each read once for the client text and for find; the strings keep their
// memory from row to row.
struct RowNames {
    std::wstring lname;
    std::wstring fname;
    std::wstring mname;
    bool juvenile = false;
    void Read(ClientRows& rows) {
        for (std::wstring* name : {&lname, &fname, &mname})
            name->clear();
        rows.AppendLname(lname);
        rows.AppendFname(fname);
        rows.AppendMname(mname);
        juvenile = rows.get_juvenile();
    }
    bool get_juvenile() const { return juvenile; }
    LPCWSTR get_lname() const { return lname.c_str(); }
    LPCWSTR get_fname() const { return fname.c_str(); }
    LPCWSTR get_mname() const { return mname.c_str(); }
};

// Reads up to count more rows of the walk; true at its end. What find looks in holds the
// client text, the case text and the names, folded together: folding goes character by
// character, so the parts fold as they would apart.
bool ReadKeyRows(const CasePlaces& places, ClientRows& rows, RowNames& names, CaseKeys& keys,
                 std::size_t count) {
    std::wstring& texts = keys.Texts();
    for (; count > 0 && !rows.IsEOF(); rows.MoveNext(), --count) {
        const std::int64_t place = places.Find(rows.Id());
        if (place < 0)
            continue;
        names.Read(rows);
        const std::size_t start = texts.size();
        AppendClientText(names, texts);
        const std::size_t clientLength = texts.size() - start;
        texts += L'\n';
        rows.AppendAct(texts);
        const std::size_t actLength = texts.size() - start - clientLength - 1;
        for (const std::wstring* name : {&names.lname, &names.fname, &names.mname}) {
            texts += L'\n';
            texts += *name;
        }
        keys.Add(static_cast<std::size_t>(place), start, clientLength, actLength,
                 rows.get_status());
    }
    return rows.IsEOF();
}

// The keys of the order's texts as the engine's functions, the same texts as the keys' read
// folds (CaseKeys), so that the engine orders the cases as the keys will.
struct ArgumentNames {
    const std::vector<adoce::FunctionArgument>& arguments;
    bool get_juvenile() const { return arguments[0].number != 0; } // a bit: a whole number
    LPCWSTR get_lname() const { return arguments[1].text.c_str(); }
    LPCWSTR get_fname() const { return arguments[2].text.c_str(); }
    LPCWSTR get_mname() const { return arguments[3].text.c_str(); }
};

void DefineEngineKeys() {
    adoce::DefineProgramFunction(
        ClientOrderWalk::kClientKey, 4,
        [](const std::vector<adoce::FunctionArgument>& arguments, std::wstring& out) {
            ArgumentNames names{arguments};
            AppendClientText(names, out);
            out = FoldCase(std::move(out));
        });
    adoce::DefineProgramFunction(ClientOrderWalk::kCaseKey, 1,
                                 [](const std::vector<adoce::FunctionArgument>& arguments,
                                    std::wstring& out) { out = FoldCase(arguments[0].text); });
    adoce::DefineProgramFunction(
        ClientOrderWalk::kStateKey, 1,
        [](const std::vector<adoce::FunctionArgument>& arguments, std::wstring& out) {
            out += arguments[0].number != 0 ? L'0' : L'1'; // cases in work first
        });
}

ClientOrderWalk::Key EngineKeyOf(int column) {
    return column == kClientColumn ? ClientOrderWalk::ByClient
           : column == kCaseColumn ? ClientOrderWalk::ByCase
                                   : ClientOrderWalk::ByState;
}

// Slices of the read ahead: a few ms each.
constexpr std::size_t kReadAheadSlice = 2000;     // rows
constexpr std::size_t kRankReadAheadSlice = 2000; // cases

// The orders of the texts' columns are kept for the next run; the payment order reads quickly
// enough without its texts.
bool KeptColumn(int column) {
    return column == kClientColumn || column == kCaseColumn || column == kStateColumn;
}

} // namespace

void ReadCaseRow(ClientRecord& client, CaseRowTexts& row) {
    row.date = client.get_date_case();
    row.client = ClientText(client);
    row.act = client.get_act();
    row.state = client.get_status() ? L"in work" : L"";
    row.payment = CasePaymentText(client);
}

// What find and the order read of every listed case, in one walk over the rows that may be
// cut into slices. It holds while the file's change count stays as it was when the walk began.
struct CaseListModel::KeyRead {
    explicit KeyRead(Database* database) : rows(database) {}
    ClientRows rows;
    RowNames names;
    CaseKeys keys;
    std::int64_t changeCount = 0;
};

// Every listed case's payment rank, from one statement over all cases read like the texts.
struct CaseListModel::RankRead {
    explicit RankRead(Database* database) : walk(database) {}
    PaymentStatusWalk walk;
    std::vector<int> ranks;
    std::int64_t changeCount = 0;
};

// The keys of the refill before, with the cases they belong to.
struct CaseListModel::KeptKeys {
    CaseKeys keys;
    bool withRanks = false;
    std::vector<LONG> listed;
    LONG changed = 0;
    std::int64_t outsideCount = 0; // when the keys were last known to be as the file
};

CaseListModel::CaseListModel(Database* database) : database_(database) {
    DefineEngineKeys();
}

CaseListModel::~CaseListModel() {
    StopKeyRead();
    StopRankRead();
}

std::optional<LONG> CaseListModel::CaseOnRow(int row) const {
    const int place = order_.CaseAt(row);
    if (place < 0)
        return std::nullopt;
    return listed_[static_cast<std::size_t>(place)];
}

int CaseListModel::RowOfCase(std::optional<LONG> id) const {
    if (!id)
        return -1;
    const auto found = std::find(listed_.begin(), listed_.end(), *id);
    return found == listed_.end() ? -1 : order_.RowOf(static_cast<int>(found - listed_.begin()));
}

std::optional<LONG> CaseListModel::FollowedCase(int rememberedRow) const {
    const std::optional<LONG> shown = CaseOnRow(rememberedRow);
    return shown ? shown : hiddenCase_;
}

const CaseRowTexts* CaseListModel::ShownRow(int row) {
    const std::optional<LONG> id = CaseOnRow(row);
    if (!id)
        return nullptr;
    const auto found = shownRows_.find(row);
    if (found != shownRows_.end())
        return &found->second;
    if (shownRows_.size() >= kKeptRows)
        shownRows_.clear();
    ClientRecord client(database_, *id);
    CaseRowTexts& texts = shownRows_[row];
    ReadCaseRow(client, texts);
    return &texts;
}

void CaseListModel::ExpectRows(int first, int last) {
    std::vector<LONG> cases;
    for (int row = std::max(first, 0); row <= last && cases.size() < kKeptRows; ++row)
        if (const std::optional<LONG> id = CaseOnRow(row); id && !shownRows_.count(row))
            cases.push_back(*id);
    database_->ExpectReads(L"id_client", cases);
}

bool CaseListModel::OthersChanged() const {
    database_->FinishReads(); // asked while the window waits for its user
    return database_->OutsideChangeCount() != outsideSeen_;
}

// The walk reads the ids alone; each row's texts follow when the list shows them.
int CaseListModel::Refill(std::optional<LONG> followed) {
    const std::int64_t outside = database_->OutsideChangeCount();
    std::vector<LONG> listed;
    ClientList cases(database_);
    cases.Open();
    cases.AppendCaseIds(listed);
    // A server out of reach lists nothing: the list goes on showing what it showed, rows and
    // all, until the server is back.
    const bool unreachable = cases.OpenFailed() && adoce::LastFailure().onServer;
    cases.Close();
    if (unreachable)
        return RowOfCase(followed);
    outsideSeen_ = outside;
    StopKeyRead();
    StopRankRead();
    std::optional<KeptKeys> kept = TakeKeysBeforeRefill();
    listed_ = std::move(listed);
    places_ = {};
    shownRows_.clear();
    order_.Reset(listed_.size());
    if (kept)
        KeepKeys(std::move(*kept));
    if (order_.Listed())
        return -1;
    if (UseOfferedOrder() || UseEngineOrder())
        readAheadWanted_ = true; // to check it
    else
        ReadCaseKeys();
    order_.Arrange();
    const int row = RowOfCase(followed);
    if (row >= 0)
        hiddenCase_.reset();
    return row;
}

// The offered order, once: for the order chosen, with nothing to find and no keys read, the
// same cases listed in the same walk and the file's committed state named as then.
bool CaseListModel::UseOfferedOrder() {
    std::optional<KeptCaseOrder> kept = std::exchange(offered_, std::nullopt);
    if (!kept || !KeptColumn(kept->column) || kept->column != order_.Column() || order_.Finding() ||
        order_.HasTexts() || kept->location != database_->Path() || kept->listed != listed_ ||
        kept->sorted.size() != listed_.size())
        return false;
    const std::string state = database_->CommittedState();
    if (state.empty() || state != kept->state)
        return false;
    order_.UseSorted(kept->column, std::move(kept->sorted), database_->ChangeCount());
    return true;
}

// The order of a text column, with nothing to find and its keys not read: worked out by the
// engine where it can call the keys' functions, in a fraction of the keys' read and sort. None
// when the engine's cases are not the listed ones, each once (another program's commit between
// the two statements, a repeated id).
bool CaseListModel::UseEngineOrder() {
    const int column = order_.Column();
    if (!KeptColumn(column) || order_.Finding() || !order_.NeedsTexts() ||
        !database_->CallsProgramFunctions())
        return false;
    WaitCursor wait;
    std::vector<LONG> ids;
    ids.reserve(listed_.size());
    ClientOrderWalk walk(database_);
    walk.Open(EngineKeyOf(column));
    const bool opened = !walk.OpenFailed();
    walk.AppendCaseIds(ids);
    walk.Close();
    if (!opened || ids.size() != listed_.size())
        return false;
    const CasePlaces& places = ListedPlaces();
    std::vector<int> sorted(ids.size());
    std::vector<bool> met(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::int64_t place = places.Find(ids[i]);
        if (place < 0 || met[static_cast<std::size_t>(place)])
            return false;
        met[static_cast<std::size_t>(place)] = true;
        sorted[i] = static_cast<int>(place);
    }
    order_.UseSorted(column, std::move(sorted), database_->ChangeCount());
    return true;
}

// The keys are read: the rows of an unchecked order (kept, or the engine's) are arranged by
// them, and moved if they differ.
void CaseListModel::CheckUncheckedOrder() {
    if (!order_.ArrangedUnchecked())
        return;
    std::vector<int> before(order_.Rows());
    for (std::size_t row = 0; row < before.size(); ++row)
        before[row] = order_.CaseAt(static_cast<int>(row));
    order_.Arrange();
    for (std::size_t row = 0; row < before.size(); ++row)
        if (before[row] != order_.CaseAt(static_cast<int>(row))) {
            rowsMoved_ = true;
            shownRows_.clear();
            return;
        }
}

std::optional<KeptCaseOrder> CaseListModel::OrderToKeep() {
    // The rows of the keys as the file is, or an unchecked order made since the file last
    // changed: the next start checks what it shows either way.
    const int column = order_.Column();
    const std::int64_t now = database_->ChangeCount();
    const bool unchecked = order_.ArrangedUnchecked();
    const bool byKeys = !unchecked && order_.HasTexts() && keysChangeCount_ == now;
    const bool uncheckedAsNow = unchecked && order_.UncheckedSince() == now;
    if (!KeptColumn(column) || order_.Finding() || (!byKeys && !uncheckedAsNow))
        return std::nullopt;
    KeptCaseOrder kept;
    kept.state = database_->CommittedState();
    if (kept.state.empty())
        return std::nullopt;
    kept.location = database_->Path();
    kept.column = column;
    kept.listed = listed_;
    kept.sorted = order_.SortedPlaces(column);
    return kept;
}

int CaseListModel::SortBy(int column, bool down, std::optional<LONG> followed) {
    if (column == kPayColumn)
        rankReadAheadWanted_ = true;
    order_.SortBy(column, down);
    return Rearrange(followed);
}

int CaseListModel::Find(const std::wstring& text, std::optional<LONG> followed) {
    order_.Find(text);
    return Rearrange(followed);
}

void CaseListModel::ClearFind() {
    order_.Find(L"");
    hiddenCase_.reset();
}

int CaseListModel::Rearrange(std::optional<LONG> followed) {
    readAheadWanted_ = true;
    DropStaleKeys(); // keys read before the file last changed are read again
    if (!UseEngineOrder())
        ReadCaseKeys();
    order_.Arrange();
    shownRows_.clear();
    const int row = RowOfCase(followed);
    hiddenCase_ = row < 0 ? followed : std::nullopt;
    return row;
}

const CasePlaces& CaseListModel::ListedPlaces() {
    if (places_.Empty() && !listed_.empty())
        places_.Assign(listed_);
    return places_;
}

void CaseListModel::StartKeyRead() {
    keyRead_ = std::make_unique<KeyRead>(database_);
    keyRead_->changeCount = database_->ChangeCount();
    keyRead_->keys = order_.SpareKeys(listed_.size());
    keyRead_->rows.Open();
}

void CaseListModel::StopKeyRead() {
    if (keyRead_)
        keyRead_->rows.Close();
    keyRead_.reset();
}

bool CaseListModel::ReadKeyRows(std::size_t count) {
    ++keyWalks_;
    return ::ReadKeyRows(ListedPlaces(), keyRead_->rows, keyRead_->names, keyRead_->keys, count);
}

// Hands the keys of a finished walk to the order; false when the file changed since the walk
// began (unless taken anyway), and the walk is dropped.
bool CaseListModel::FinishKeyRead(bool anyway) {
    const bool current = anyway || keyRead_->changeCount == database_->ChangeCount();
    if (current) {
        // Payment ranks read before the file changed go with the texts of another time.
        if (order_.HasPayRanks() && ranksChangeCount_ != keyRead_->changeCount)
            order_.DropPayRanks();
        order_.SetKeys(std::move(keyRead_->keys), false);
        keysChangeCount_ = keyRead_->changeCount;
    }
    StopKeyRead();
    return current;
}

void CaseListModel::StartRankRead() {
    rankRead_ = std::make_unique<RankRead>(database_);
    rankRead_->changeCount = database_->ChangeCount();
    rankRead_->ranks.assign(listed_.size(), -1);
    rankRead_->walk.Open();
}

void CaseListModel::StopRankRead() {
    if (rankRead_)
        rankRead_->walk.Close();
    rankRead_.reset();
}

// Reads up to count more cases of the walk; true at its end.
bool CaseListModel::ReadRankRows(std::size_t count) {
    const auto& places = ListedPlaces();
    PaymentStatusWalk& walk = rankRead_->walk;
    for (; count > 0 && !walk.IsEOF(); walk.MoveNext(), --count) {
        const CasePaymentStatus status = walk.Current();
        const std::int64_t place = places.Find(status.id);
        if (place >= 0)
            rankRead_->ranks[static_cast<std::size_t>(place)] =
                PaymentRank(status.payType, status.status);
    }
    return walk.IsEOF();
}

// Hands the ranks of a finished walk to the order, as FinishKeyRead hands the keys. A case the
// walk did not meet has its rank read alone.
bool CaseListModel::FinishRankRead(bool anyway) {
    const bool current = anyway || rankRead_->changeCount == database_->ChangeCount();
    if (current) {
        std::vector<int>& ranks = rankRead_->ranks;
        for (std::size_t i = 0; i < ranks.size(); ++i)
            if (ranks[i] < 0) {
                ClientRecord client(database_, listed_[i]);
                ranks[i] = CasePaymentRank(client);
            }
        order_.SetPayRanks(std::move(ranks));
        ranksChangeCount_ = rankRead_->changeCount;
    }
    StopRankRead();
    return current;
}

// A slice of the reading each time the loop is idle: the keys, the payment ranks once the user
// has sorted by payment, then the order of one more column, until nothing is left. Keys that
// the file's changes overtook are left for the next tap or key to read again.
bool CaseListModel::ReadAheadSlice() {
    if (listed_.empty()) {
        StopKeyRead();
        StopRankRead();
        return false;
    }
    if (!order_.HasTexts()) {
        if (!keyRead_)
            StartKeyRead();
        if (ReadKeyRows(kReadAheadSlice) && FinishKeyRead())
            CheckUncheckedOrder();
        return true;
    }
    const bool current = keysChangeCount_ == database_->ChangeCount();
    if (current && rankReadAheadWanted_ && !order_.HasPayRanks()) {
        if (!rankRead_)
            StartRankRead();
        if (ReadRankRows(kRankReadAheadSlice))
            FinishRankRead();
        return true;
    }
    if (!current || !order_.SortAhead()) {
        StopRankRead();
        return false;
    }
    return true;
}

// The case that an edit, an add or a delete of the list is about to change, noted while the
// keys are as the file is: the refill after it keeps every other case's keys, read again only
// when something outside this program (another program, a restore) changed the file meanwhile.
// The editor writes only its own case's rows (and the lawyer's, which no key holds).
void CaseListModel::NoteCaseChange() {
    caseChange_.reset();
    if (order_.HasPayRanks() && ranksChangeCount_ != keysChangeCount_)
        order_.DropPayRanks(); // not to be kept with the texts
    if (order_.HasTexts() && keysChangeCount_ == database_->ChangeCount())
        caseChange_ = CaseChange{std::nullopt, database_->OutsideChangeCount()};
}

void CaseListModel::NoteChangedCase(LONG id) {
    if (caseChange_)
        caseChange_->id = id;
}

std::optional<CaseListModel::KeptKeys> CaseListModel::TakeKeysBeforeRefill() {
    std::optional<CaseChange> change = std::exchange(caseChange_, std::nullopt);
    if (!change || !change->id || !order_.HasTexts())
        return std::nullopt;
    KeptKeys kept;
    kept.keys = order_.TakeKeys(kept.withRanks);
    kept.listed = listed_;
    kept.changed = *change->id;
    kept.outsideCount = change->outsideCount;
    return kept;
}

// Gives the order the kept keys at the cases' new places and the changed case's read again;
// nothing when a listed case has no kept key or the file changed from outside after all.
void CaseListModel::KeepKeys(KeptKeys kept) {
    CasePlaces before;
    before.Assign(kept.listed);
    std::vector<std::int64_t> oldPlaces(listed_.size());
    for (std::size_t place = 0; place < listed_.size(); ++place) {
        const LONG id = listed_[place];
        oldPlaces[place] = id == kept.changed ? -1 : before.Find(id);
        if (oldPlaces[place] < 0 && id != kept.changed)
            return;
    }
    const std::int64_t count = database_->ChangeCount();
    if (database_->OutsideChangeCount() != kept.outsideCount)
        return;
    CaseKeys keys = std::move(kept.keys).Rearranged(oldPlaces);
    ClientRows rows(database_);
    RowNames names;
    rows.OpenCase(kept.changed);
    ::ReadKeyRows(ListedPlaces(), rows, names, keys, listed_.size() + 1);
    rows.Close();
    const std::int64_t changedPlace = ListedPlaces().Find(kept.changed);
    if (kept.withRanks && changedPlace >= 0) {
        ClientRecord client(database_, kept.changed);
        keys.SetPayRank(static_cast<std::size_t>(changedPlace), CasePaymentRank(client));
    }
    order_.SetKeys(std::move(keys), kept.withRanks);
    keysChangeCount_ = ranksChangeCount_ = count;
}

// Keys read before the file last changed are dropped, to be read again.
void CaseListModel::DropStaleKeys() {
    const std::int64_t now = database_->ChangeCount();
    if ((order_.HasTexts() && keysChangeCount_ != now) ||
        (order_.HasPayRanks() && ranksChangeCount_ != now))
        order_.Reset(listed_.size());
}

// Reads what the order and the find need of every listed case and the read ahead has not
// given: the rest of their rows, and their payment ranks only for an order by payment.
void CaseListModel::ReadCaseKeys() {
    if (!order_.NeedsTexts() && !order_.NeedsPayRanks())
        return;
    WaitCursor wait;
    // A walk that another program's writes overtook is read once more, then taken.
    for (int walk = 0; order_.NeedsTexts(); ++walk) {
        if (!keyRead_)
            StartKeyRead();
        ReadKeyRows(listed_.size() + 1);
        FinishKeyRead(walk > 0);
    }
    for (int walk = 0; walk < 2 && order_.NeedsPayRanks(); ++walk) {
        if (!rankRead_)
            StartRankRead();
        ReadRankRows(listed_.size() + 1);
        FinishRankRead(walk > 0);
    }
}
