// The case list's model without its window: the case on each row and the row of each case in
// every order and find, the case followed while a find hides it, the row texts kept until a
// refill, the keys kept over the list's own changes and the read ahead.
#include "app/case_list_model.h"
#include "model/client_record.h"
#include "model/pay_record.h"
#include "model/payment_text.h"
#include "platform/ole/ole.h"
#include "platform/win_test/test_hook.h"
#include "storage/client_list.h"
#include "storage/database.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/another_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::wstring>;

// Four cases in date order; the client and case texts sort each in another order.
struct Case {
    LPCWSTR lname;
    LPCWSTR act;
};
const Case kCases[] = {
    {L"Borisov", L"theft"},
    {L"anna", L"Fraud"},
    {L"Carter", L"contract"},
    {L"Delta", L"appeal"},
};

class CaseListModelTest : public ProgramFileTest {
protected:
    void SetUp() override {
        ProgramFileTest::SetUp();
        int day = 1;
        for (const Case& c : kCases) {
            ClientRecord client(g_database);
            client.set_date_case(ole::FormatShortDate(2006, 3, day++).c_str());
            client.set_lname(c.lname);
            client.set_act(c.act);
            ids_.push_back(client.Id());
        }
    }

    LONG IdOf(const std::wstring& lname) const {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (lname == kCases[i].lname)
                return ids_[i];
        ADD_FAILURE() << "no case of " << ole::ToUtf8(lname);
        return 0;
    }

    // The read ahead of an idle window, to its end.
    static void ReadAhead(CaseListModel& model) {
        for (int slice = 0; model.ReadAheadSlice(); ++slice)
            ASSERT_LT(slice, 1000) << "the read ahead never ends";
    }
    static std::vector<LONG> CasesShown(const CaseListModel& model) {
        std::vector<LONG> cases;
        for (int row = 0; row < static_cast<int>(model.Rows()); ++row)
            cases.push_back(model.CaseOnRow(row).value_or(-1));
        return cases;
    }

    // The last names on the rows, read through the row texts; each row's case must be found
    // on that row again.
    static Names Shown(CaseListModel& model) {
        Names names;
        for (int row = 0; row < static_cast<int>(model.Rows()); ++row) {
            const CaseRowTexts* texts = model.ShownRow(row);
            if (!texts) {
                ADD_FAILURE() << "no texts on row " << row;
                break;
            }
            names.push_back(texts->client.substr(0, texts->client.find(L' ')));
            EXPECT_EQ(row, model.RowOfCase(model.CaseOnRow(row))) << "row " << row;
        }
        const int past = static_cast<int>(model.Rows());
        EXPECT_EQ(std::nullopt, model.CaseOnRow(past));
        EXPECT_EQ(nullptr, model.ShownRow(past));
        return names;
    }

    static void Rename(LONG id, LPCWSTR lname) {
        ClientRecord client(g_database, id);
        client.set_lname(lname);
    }

    std::vector<LONG> ids_;
};

// Every order and find the user may choose, as the rows show it; ties and the date order
// keep the listing's order.
TEST_F(CaseListModelTest, RowsShowTheCasesInTheOrderAndFindChosen) {
    struct Arrangement {
        const char* name;
        int column;
        bool down;
        LPCWSTR find;
        Names rows;
    };
    const Arrangement arrangements[] = {
        {"listed", kDateColumn, false, L"", {L"Borisov", L"anna", L"Carter", L"Delta"}},
        {"latest first", kDateColumn, true, L"", {L"Delta", L"Carter", L"anna", L"Borisov"}},
        {"by client", kClientColumn, false, L"", {L"anna", L"Borisov", L"Carter", L"Delta"}},
        {"by client down", kClientColumn, true, L"", {L"Delta", L"Carter", L"Borisov", L"anna"}},
        {"by case", kCaseColumn, false, L"", {L"Delta", L"Carter", L"anna", L"Borisov"}},
        {"found in names and cases", kDateColumn, false, L"T", {L"Borisov", L"Carter", L"Delta"}},
        {"found, by client down", kClientColumn, true, L"a", {L"Delta", L"Carter", L"anna"}},
        {"nothing found", kCaseColumn, false, L"zz", {}},
    };
    for (const Arrangement& arrangement : arrangements) {
        SCOPED_TRACE(arrangement.name);
        CaseListModel model(g_database);
        model.Refill(std::nullopt);
        ASSERT_EQ(kCases[0].lname, Shown(model)[0]) << "a refill lists in date order";
        model.Find(arrangement.find, std::nullopt);
        model.SortBy(arrangement.column, arrangement.down, std::nullopt);
        EXPECT_EQ(arrangement.rows, Shown(model));
        EXPECT_EQ(arrangement.rows.empty(), model.FoundNothing());
        EXPECT_EQ(4u, model.ListedCount());
    }
}

// The case on the remembered row keeps its selection wherever an order or a refill moves it;
// a find that hides it follows it until it shows again, unless the user chose another row.
TEST_F(CaseListModelTest, TheRememberedCaseIsFollowedThroughOrdersFindsAndRefills) {
    CaseListModel model(g_database);
    model.Refill(std::nullopt);
    const LONG carter = IdOf(L"Carter");
    ASSERT_EQ(2, model.RowOfCase(carter));

    int row = model.SortBy(kClientColumn, true, model.FollowedCase(2));
    EXPECT_EQ(1, row);
    EXPECT_EQ(carter, model.CaseOnRow(row));

    row = model.Find(L"anna", model.FollowedCase(row));
    EXPECT_EQ(-1, row) << "hidden by the find";
    EXPECT_EQ(carter, model.FollowedCase(row));
    row = model.Find(L"", model.FollowedCase(row));
    EXPECT_EQ(1, row) << "shown again";

    Rename(IdOf(L"anna"), L"Zed"); // now first in the descending order
    row = model.Refill(model.FollowedCase(row));
    EXPECT_EQ(2, row);
    EXPECT_EQ(carter, model.CaseOnRow(row));

    row = model.Find(L"Zed", model.FollowedCase(row));
    model.StopFollowingHidden();
    EXPECT_EQ(std::nullopt, model.FollowedCase(row));
    EXPECT_EQ(-1, model.Find(L"", model.FollowedCase(row)));
}

// A row's texts are read once and kept until the rows change: a refill or a new order reads
// them as the file now has them.
TEST_F(CaseListModelTest, RowTextsAreKeptUntilTheRowsChange) {
    CaseListModel model(g_database);
    model.Refill(std::nullopt);
    const CaseRowTexts* texts = model.ShownRow(1);
    ASSERT_NE(nullptr, texts);
    EXPECT_EQ(L"anna ", texts->client);
    EXPECT_EQ(L"Fraud", texts->act);
    const LONG anna = IdOf(L"anna");
    Rename(anna, L"Anya");
    EXPECT_EQ(L"anna ", model.ShownRow(1)->client) << "kept while the rows stay";
    model.Refill(std::nullopt);
    EXPECT_EQ(L"Anya ", model.ShownRow(1)->client);
    Rename(anna, L"Ann");
    model.SortBy(kDateColumn, true, std::nullopt);
    EXPECT_EQ(L"Ann ", model.ShownRow(2)->client);
}

// After the list's own change of a case, noted before and once known, the refill of a sorted
// list keeps every other case's keys and reads none again; without the note, or once another
// program wrote meanwhile, it reads every case again. The rows are those of a fresh read.
TEST_F(CaseListModelTest, ARefillAfterANotedChangeKeepsTheOtherKeys) {
    struct Change {
        const char* name;
        bool noted;
        bool byAnotherProgram;
        bool readAgain;
    };
    const Change changes[] = {
        {"noted", true, false, false},
        {"not noted", false, false, true},
        {"noted, another program wrote too", true, true, true},
    };
    const std::string file = data_.NarrowLocation();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        CaseListModel model(g_database);
        model.Refill(std::nullopt);
        model.SortBy(kClientColumn, false, std::nullopt);
        ASSERT_EQ((Names{L"anna", L"Borisov", L"Carter", L"Delta"}), Shown(model));
        ReadAhead(model);
        const LONG changed = IdOf(L"anna");
        if (change.noted)
            model.NoteCaseChange();
        Rename(changed, L"Eve");
        if (change.noted)
            model.NoteChangedCase(changed);
        if (change.byAnotherProgram) {
            ASSERT_TRUE(RunAsAnotherProgram(
                file, "update Client set lname = 'Adam' where lname = 'Delta';\n"));
        }
        const int slices = model.KeyWalkSlices();
        model.Refill(std::nullopt);
        const Names expected = change.byAnotherProgram
                                   ? Names{L"Adam", L"Borisov", L"Carter", L"Eve"}
                                   : Names{L"Borisov", L"Carter", L"Delta", L"Eve"};
        EXPECT_EQ(expected, Shown(model));
        ReadAhead(model); // keys not kept are read now or, where the engine ordered, here
        EXPECT_EQ(change.readAgain, slices < model.KeyWalkSlices());
        EXPECT_EQ(expected, Shown(model));
        Rename(changed, L"anna");
        if (change.byAnotherProgram)
            Rename(IdOf(L"Delta"), L"Delta");
    }
}

// The payment order needs only the cases' payment ranks: a tap reads no texts, and a find
// that follows reads them and keeps the ranks. Ranks read before another program changed a
// payment are read again. The rows are those of a stable sort of the date order by rank.
TEST_F(CaseListModelTest, ThePaymentOrderReadsNoTextsUntilAFindNeedsThem) {
    const auto arrange = [](LONG id, LONG payType, double agreement, double paid) {
        ClientRecord client(g_database, id);
        client.set_pay_type(payType);
        client.set_pay_agreement(agreement);
        if (paid > 0) {
            PayRecord pay(g_database, id);
            pay.set_amount(paid);
        }
    };
    arrange(IdOf(L"Borisov"), Fixed, 100, 100);
    arrange(IdOf(L"anna"), Fixed, 100, 0);
    arrange(IdOf(L"Carter"), Fixed, 100, 40);
    const auto byRank = [&] {
        std::vector<std::pair<int, std::wstring>> ranked;
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            ClientRecord client(g_database, ids_[i]);
            ranked.emplace_back(CasePaymentRank(client), kCases[i].lname);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Names names;
        for (const auto& [rank, name] : ranked)
            names.push_back(name);
        return names;
    };
    const Names expected = byRank();
    ASSERT_NE(expected, (Names{L"Borisov", L"anna", L"Carter", L"Delta"})) << "ranks alike";

    CaseListModel model(g_database);
    model.Refill(std::nullopt);
    const int slices = model.KeyWalkSlices();
    model.SortBy(kPayColumn, false, std::nullopt);
    EXPECT_EQ(slices, model.KeyWalkSlices()) << "texts read for the payment order";
    EXPECT_EQ(expected, Shown(model));

    model.Find(L"a", std::nullopt);
    EXPECT_LT(slices, model.KeyWalkSlices());
    Names found = expected;
    std::erase_if(found, [](const std::wstring& name) {
        return FoldCase(name).find(L'a') == std::wstring::npos;
    });
    EXPECT_EQ(found, Shown(model));

    ASSERT_TRUE(RunAsAnotherProgram(data_.NarrowLocation(),
                                    "update Pay set amount = 100 where id_client = " +
                                        std::to_string(IdOf(L"Carter")) + ";\n"));
    model.ClearFind();
    model.SortBy(kPayColumn, false, std::nullopt);
    EXPECT_EQ(byRank(), Shown(model));
    EXPECT_NE(expected, byRank()) << "the other program's payment changed no rank";
}

// An order kept at the end of a run shows at the next refill without reading a key while the
// file is as it was, either way round. It is not used once another program changed the file,
// for another order, or for other cases. Kept of the file's state but not the file's order (as
// from a copy of another file put in its place), it shows, and is mended once the read ahead
// has the keys.
TEST_F(CaseListModelTest, AKeptOrderShowsAtOnceWhileTheFileIsAsItWas) {
    if (data_.Server())
        GTEST_SKIP() << "a server names no committed state of its own";
    const Names byClient = {L"anna", L"Borisov", L"Carter", L"Delta"};
    const auto keptAfterARun = [&] {
        CaseListModel model(g_database);
        model.SetSort(kClientColumn, false);
        model.Refill(std::nullopt);
        EXPECT_EQ(byClient, Shown(model));
        // Kept alike before the keys checked the engine's order (a run that ends at once) and
        // after.
        const std::optional<KeptCaseOrder> unchecked = model.OrderToKeep();
        ReadAhead(model);
        std::optional<KeptCaseOrder> kept = model.OrderToKeep();
        EXPECT_TRUE(unchecked.has_value() && kept.has_value() && unchecked->sorted == kept->sorted);
        EXPECT_TRUE(kept.has_value());
        return kept.value_or(KeptCaseOrder{});
    };
    // Where the kept order is not used, the engine's order shows, also unchecked until the
    // keys are read: the file reads no key at the start either way.
    struct Start {
        const char* what;
        int column;
        bool down;
        Names shown;
    };
    const Names byCase = {L"Delta", L"Carter", L"anna", L"Borisov"};
    const Start starts[] = {
        {"as it was", kClientColumn, false, byClient},
        {"turned round", kClientColumn, true, Names(byClient.rbegin(), byClient.rend())},
        {"another order", kCaseColumn, false, byCase},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        CaseListModel model(g_database);
        model.SetSort(start.column, start.down);
        model.OfferKeptOrder(keptAfterARun());
        model.Refill(std::nullopt);
        EXPECT_EQ(0, model.KeyWalkSlices());
        EXPECT_TRUE(model.ShowsUncheckedOrder());
        EXPECT_EQ(start.shown, Shown(model));
        while (model.ReadAheadSlice()) {
        }
        EXPECT_FALSE(model.ShowsUncheckedOrder()) << "checked";
        EXPECT_FALSE(model.TakeRowsMoved());
        EXPECT_EQ(start.shown, Shown(model));
    }
    {
        SCOPED_TRACE("another program wrote");
        KeptCaseOrder kept = keptAfterARun();
        std::reverse(kept.sorted.begin(), kept.sorted.end()); // would show were it used
        ASSERT_TRUE(RunAsAnotherProgram(data_.NarrowLocation(),
                                        "update Client set lname = 'Aaron' where lname = "
                                        "'Delta';\n"));
        CaseListModel model(g_database);
        model.SetSort(kClientColumn, false);
        model.OfferKeptOrder(kept);
        model.Refill(std::nullopt);
        EXPECT_EQ((Names{L"Aaron", L"anna", L"Borisov", L"Carter"}), Shown(model));
        Rename(IdOf(L"Delta"), L"Delta");
    }
    {
        SCOPED_TRACE("other cases");
        KeptCaseOrder kept = keptAfterARun();
        kept.listed.back() += 1000;
        std::reverse(kept.sorted.begin(), kept.sorted.end()); // would show were it used
        CaseListModel model(g_database);
        model.SetSort(kClientColumn, false);
        model.OfferKeptOrder(kept);
        model.Refill(std::nullopt);
        EXPECT_EQ(byClient, Shown(model));
    }
    {
        SCOPED_TRACE("the state's but not the file's order");
        KeptCaseOrder kept = keptAfterARun();
        std::reverse(kept.sorted.begin(), kept.sorted.end());
        CaseListModel model(g_database);
        model.SetSort(kClientColumn, false);
        model.OfferKeptOrder(kept);
        model.Refill(std::nullopt);
        EXPECT_EQ(0, model.KeyWalkSlices());
        EXPECT_EQ(Names(byClient.rbegin(), byClient.rend()), Shown(model));
        model.SortBy(kClientColumn, true, std::nullopt); // turned round, still unchecked
        EXPECT_EQ(0, model.KeyWalkSlices());
        EXPECT_EQ(byClient, Shown(model));
        while (model.ReadAheadSlice()) {
        }
        EXPECT_TRUE(model.TakeRowsMoved());
        EXPECT_FALSE(model.TakeRowsMoved()) << "told once";
        EXPECT_EQ(Names(byClient.rbegin(), byClient.rend()), Shown(model));
    }
    {
        SCOPED_TRACE("nothing kept from a find or the date order");
        CaseListModel model(g_database);
        model.Refill(std::nullopt);
        EXPECT_FALSE(model.OrderToKeep().has_value());
        model.SortBy(kClientColumn, false, std::nullopt);
        model.Find(L"a", std::nullopt);
        EXPECT_FALSE(model.OrderToKeep().has_value());
        model.ClearFind();
        EXPECT_TRUE(model.OrderToKeep().has_value());
        Rename(IdOf(L"anna"), L"Anya"); // a write: the keys are no longer the file's
        EXPECT_FALSE(model.OrderToKeep().has_value());
        Rename(IdOf(L"anna"), L"anna");
        model.SortBy(kCaseColumn, false, std::nullopt); // the engine's order, unchecked
        ASSERT_TRUE(model.ShowsUncheckedOrder());
        EXPECT_TRUE(model.OrderToKeep().has_value());
        Rename(IdOf(L"anna"), L"Anya"); // nor is the engine's order after a write
        EXPECT_FALSE(model.OrderToKeep().has_value());
        Rename(IdOf(L"anna"), L"anna");
    }
}

// Before the keys are read, a tap on a text column's header or a refill in its order shows the
// order the engine works out on a file, reading no key; once the read ahead has the keys, they
// give the same rows, and nothing moves. The cases fold in any script, a company's text is cut,
// initials go missing, and equal texts come in date order, equal dates by the walk. A server
// reads the keys at once.
TEST_F(CaseListModelTest, BeforeTheKeysAreReadTheEngineOrdersAsTheKeysWould) {
    struct Extra {
        LPCWSTR lname, fname, mname, act;
        bool company, inWork;
        int day;
    };
    const Extra extras[] = {
        {L"Ёлкин", L"Иван", L"", L"КРАЖА", false, true, 5},
        {L"ёж", L"", L"", L"кража", false, false, 5},
        {L"Ltd", L"Northwind Traders", L"", L"Audit", true, true, 6},
        {L"Ltd", L"Northwind Tools", L"", L"audit", true, false, 2},
        {L"Carter", L"Ann", L"Lee", L"contract", false, true, 3},
        {L"Carter", L"Ann", L"Lee", L"Contract", false, false, 3},
        {L"anna", L"\U0001D49Clice", L"", L"fraud", false, false, 1},
    };
    for (const Extra& extra : extras) {
        ClientRecord client(g_database);
        client.set_date_case(ole::FormatShortDate(2006, 3, extra.day).c_str());
        client.set_lname(extra.lname);
        client.set_fname(extra.fname);
        client.set_mname(extra.mname);
        client.set_act(extra.act);
        client.set_juvenile(extra.company);
        client.set_status(extra.inWork);
    }
    const bool engine = !data_.Server();
    for (const int column : {kClientColumn, kCaseColumn, kStateColumn}) {
        for (const bool down : {false, true}) {
            for (const bool byRefill : {false, true}) {
                SCOPED_TRACE(testing::Message() << "column " << column << (down ? ", down" : "")
                                                << (byRefill ? ", a refill" : ", a tap"));
                CaseListModel model(g_database);
                if (byRefill) {
                    model.SetSort(column, down);
                    model.Refill(std::nullopt);
                } else {
                    model.Refill(std::nullopt);
                    model.SortBy(column, down, std::nullopt);
                }
                EXPECT_EQ(engine, model.KeyWalkSlices() == 0);
                EXPECT_EQ(engine, model.ShowsUncheckedOrder());
                const std::vector<LONG> shown = CasesShown(model);
                EXPECT_EQ(ids_.size() + std::size(extras), shown.size());
                ReadAhead(model);
                EXPECT_FALSE(model.TakeRowsMoved());
                EXPECT_FALSE(model.ShowsUncheckedOrder()) << "checked";
                EXPECT_EQ(shown, CasesShown(model));
            }
        }
    }
}

// A file without the date index lists equal dates as the engine's scan meets them, which the
// engine's order (by id) may not give: the rows show at once all the same, and move to the
// keys' order once the read ahead has the keys.
TEST_F(CaseListModelTest, AnEngineOrderTheKeysDoNotGiveIsMended) {
    if (data_.Server())
        GTEST_SKIP() << "a server orders by the keys alone";
    ASSERT_TRUE(RunAsAnotherProgram(
        data_.NarrowLocation(),
        "drop index Client_date_order;\n"
        "insert into Client (id_client, lname, date_case) values (900, 'Same', 0);\n"
        "insert into Client (id_client, lname, date_case) values (800, 'Same', 0);\n"));
    std::vector<LONG> walk;
    ClientList cases(g_database);
    for (cases.Open(); !cases.IsEOF(); cases.MoveNext())
        walk.push_back(cases.CurrentCaseId());
    cases.Close();
    const auto at = [&](LONG id) { return std::find(walk.begin(), walk.end(), id) - walk.begin(); };
    ASSERT_LT(at(900), at(800)) << "the walk meets equal dates by id: nothing to mend";

    CaseListModel model(g_database);
    model.Refill(std::nullopt);
    model.SortBy(kClientColumn, false, std::nullopt);
    EXPECT_EQ(0, model.KeyWalkSlices());
    const std::vector<LONG> engineRows = CasesShown(model);
    ReadAhead(model);
    EXPECT_TRUE(model.TakeRowsMoved());
    const std::vector<LONG> rows = CasesShown(model);
    EXPECT_NE(engineRows, rows);
    const auto row = [&](LONG id) {
        return std::find(rows.begin(), rows.end(), id) - rows.begin();
    };
    EXPECT_EQ(row(900) + 1, row(800)) << "equal texts in the walk's order";
}

// The read ahead is due once the user sorted or looked for something, or the rows are in an
// order of the user's; read slice by slice to its end, it leaves the next order nothing to
// wait for.
TEST_F(CaseListModelTest, TheReadAheadLeavesTheNextOrderNothingToRead) {
    CaseListModel model(g_database);
    model.Refill(std::nullopt);
    EXPECT_FALSE(model.ReadAheadDue()) << "a list in the date order reads its rows alone";
    model.WantReadAhead();
    EXPECT_TRUE(model.ReadAheadDue());
    int slices = 0;
    while (model.ReadAheadSlice())
        ASSERT_LT(++slices, 100) << "the read ahead never ends";
    EXPECT_LT(0, slices);
    EXPECT_FALSE(model.NeedsKeysForFind());
    const int waits = win::test::WaitCursorsSet();
    model.SortBy(kCaseColumn, false, std::nullopt);
    EXPECT_EQ(waits, win::test::WaitCursorsSet());
    EXPECT_EQ((Names{L"Delta", L"Carter", L"anna", L"Borisov"}), Shown(model));

    CaseListModel sorted(g_database);
    sorted.SetSort(kClientColumn, false);
    sorted.Refill(std::nullopt);
    EXPECT_TRUE(sorted.ReadAheadDue()) << "an order kept from before";
}

// An empty file has no rows and nothing to read ahead.
TEST_F(CaseListModelTest, AnEmptyFileHasNoRowsAndNothingToReadAhead) {
    ClientList cases(g_database);
    cases.Open();
    for (const LONG id : ids_)
        cases.DeleteClient(id);
    cases.Close();
    CaseListModel model(g_database);
    model.WantReadAhead();
    EXPECT_EQ(-1, model.Refill(std::nullopt));
    EXPECT_EQ(0u, model.Rows());
    EXPECT_EQ(std::nullopt, model.CaseOnRow(0));
    EXPECT_FALSE(model.ReadAheadDue());
    EXPECT_FALSE(model.ReadAheadSlice());
}

} // namespace
