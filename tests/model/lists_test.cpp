// The lists: their orders, the walk mechanics, adding during a walk, and deletion.
#include "storage/client_list.h"
#include "tests/model/case_data_fixture.h"

#include <vector>

namespace {

using ListsTest = CaseDataTest;

// Close matters as much as the walk: Open on a list that is still open keeps its position, so a
// later walk would start at the end instead of at the first payment.
std::vector<std::wstring> PayDates(PayList& list) {
    std::vector<std::wstring> dates;
    for (list.Open(); !list.IsEOF(); list.MoveNext())
        dates.push_back(list.Current()->get_pay_date());
    list.Close();
    return dates;
}

// The order is a column name handed to Open, so one list can be walked again in another order once
// it is closed.
std::vector<LONG> WorkDayIds(WorkDayList& list, LPCWSTR order) {
    std::vector<LONG> ids;
    for (list.Open(order); !list.IsEOF(); list.MoveNext())
        ids.push_back(list.Current()->Id());
    list.Close();
    return ids;
}

std::vector<LONG> ClientIds(Database* db) {
    ClientList list(db);
    std::vector<LONG> ids;
    for (list.Open(); !list.IsEOF(); list.MoveNext())
        ids.push_back(list.Current()->Id());
    list.Close();
    return ids;
}

// The payment belongs to a second case, so the empty list also shows that rows are picked by case
// and not just that the table is empty.
TEST_F(ListsTest, EmptyListsHandOutNothing) {
    const LONG id = AddCase(Fixed);
    AddPay(AddCase(Fixed), 10); // another case's payment
    PayList pays(db(), id);
    EXPECT_FALSE(pays.Open());
    EXPECT_TRUE(pays.IsEOF());
    WorkDayList actions(db(), id);
    EXPECT_FALSE(actions.Open(L"workday_date"));
    EXPECT_TRUE(actions.IsEOF());
    // A list that was never opened is at its end too.
    EXPECT_TRUE(PayList(db(), id).IsEOF());
}

TEST_F(ListsTest, ANewDatabaseHasNoCases) {
    EXPECT_TRUE(ClientIds(db()).empty());
}

// Dates typed in the dotted pattern sort by date, not by their text.
TEST_F(ListsTest, PaymentsComeByDateAcrossMonthsAndYears) {
    // With the day first, sorting by text would put 01.03.2005 at the front and 31.12.2004 last;
    // by date the latter comes first.
    ole::OverrideLocaleForTesting(L"dd.MM.yyyy", L',');
    const LONG id = AddCase(Fixed);
    for (LPCWSTR date : {L"01.03.2005", L"31.12.2004", L"15.01.2005", L"02.03.2005"})
        AddPay(id, 1, date);
    PayList pays(db(), id);
    const std::vector<std::wstring> expected = {L"31.12.2004", L"15.01.2005", L"01.03.2005",
                                                L"02.03.2005"};
    EXPECT_EQ(expected, PayDates(pays));
    // The override is not tied to the list or the fixture's records, so it is set again here
    // before other tests use dates such as 2005-01-01.
    ole::OverrideLocaleForTesting(L"", L'.');
}

// The cases are created out of date order, so creation order cannot pass: 2004-11-30 is the third
// one created, followed by the fourth, the second and the first.
TEST_F(ListsTest, CasesComeByCaseDate) {
    struct Case {
        LPCWSTR date;
        LONG id = 0;
    };
    std::vector<Case> cases = {{L"2005-03-01"}, {L"2005-01-15"}, {L"2004-11-30"}, {L"2005-01-02"}};
    for (Case& c : cases) {
        ClientRecord client(db());
        client.set_date_case(c.date);
        c.id = client.Id();
    }
    const std::vector<LONG> expected = {cases[2].id, cases[3].id, cases[1].id, cases[0].id};
    EXPECT_EQ(expected, ClientIds(db()));
}

// Keys 0, 1 and 2 get the dates February 2005, May 2004 and January 2005, which gives 1, 2, 0 by
// date. The other case's action has key 3 and must appear in neither walk.
TEST_F(ListsTest, ActionsComeByDateOrByCreation) {
    const LONG id = AddCase(Daily, 10);
    AddAction(id, true, 0, L"2005-02-01");
    AddAction(id, true, 0, L"2004-05-01");
    AddAction(id, false, 0, L"2005-01-01");
    AddAction(AddCase(Daily), true); // another case's action
    WorkDayList actions(db(), id);
    EXPECT_EQ((std::vector<LONG>{1, 2, 0}), WorkDayIds(actions, L"workday_date"));
    EXPECT_EQ((std::vector<LONG>{0, 1, 2}), WorkDayIds(actions, L"id_workday"));
}

// Open returns true only when it starts a walk that has a row. On an open list it returns false
// although rows remain, so false alone does not mean empty; IsEOF tells that.
TEST_F(ListsTest, OpenOnAnOpenListKeepsItsPosition) {
    const LONG id = AddCase(Fixed);
    AddPay(id, 1, L"2005-01-01");
    AddPay(id, 2, L"2005-01-02");
    AddPay(id, 3, L"2005-01-03");
    PayList pays(db(), id);
    EXPECT_TRUE(pays.Open());
    pays.MoveNext();
    EXPECT_FALSE(pays.Open());
    EXPECT_DOUBLE_EQ(2, pays.Current()->get_amount());
    pays.Close();
    EXPECT_TRUE(pays.Open());
    EXPECT_DOUBLE_EQ(1, pays.Current()->get_amount());
}

// A copy takes over the case but not the walk, so it has to be opened itself and then moves
// independently of its source.
TEST_F(ListsTest, ACopyWalksTheSameCaseOnItsOwn) {
    const LONG id = AddCase(Fixed);
    AddPay(id, 1, L"2005-01-01");
    AddPay(id, 2, L"2005-01-02");
    PayList pays(db(), id);
    pays.Open();
    pays.MoveNext();
    PayList copy(pays);
    EXPECT_EQ(id, copy.IdClient());
    EXPECT_TRUE(copy.IsEOF()); // starts closed
    copy.Open();
    EXPECT_DOUBLE_EQ(1, copy.Current()->get_amount());
    EXPECT_DOUBLE_EQ(2, pays.Current()->get_amount());
    WorkDayList actions(db(), id);
    WorkDayList actionsCopy(actions);
    EXPECT_EQ(id, actionsCopy.IdClient());
}

TEST_F(ListsTest, AddingDuringAWalkLeavesThePosition) {
    const LONG id = AddCase(Fixed);
    AddPay(id, 1, L"2005-01-01");
    AddPay(id, 2, L"2005-01-02");
    AddPay(id, 3, L"2005-01-03");
    PayList pays(db(), id);
    pays.Open();
    pays.MoveNext();
    // Keys 0 to 2 are taken, so the new payment gets 3. It is a record separate from Current,
    // which is why setting its amount leaves the current payment at 2.
    PayRecord* added = pays.AddPay();
    EXPECT_EQ(3, added->Id());
    EXPECT_EQ(id, added->IdClient());
    added->set_amount(4);
    EXPECT_DOUBLE_EQ(2, pays.Current()->get_amount());
    pays.MoveNext();
    EXPECT_DOUBLE_EQ(3, pays.Current()->get_amount());

    AddAction(id, true);
    WorkDayList actions(db(), id);
    actions.Open(L"id_workday");
    WorkDayRecord* action = actions.AddWorkDay();
    EXPECT_EQ(1, action->Id());
    EXPECT_EQ(0, actions.Current()->Id());
    actions.MoveNext();
    // The walk reads the ids that were there when it began or that it meets on its way.
    if (!actions.IsEOF()) {
        EXPECT_EQ(1, actions.Current()->Id());
    }
    actions.Close();
    EXPECT_EQ(2, CountRows(L"select id_workday from WorkDay"));
    EXPECT_EQ(4, CountRows(L"select id_pay from Pay"));
}

// A failed Open gives the same signs as an empty list and does not spoil the object: after Close
// it opens normally with a valid column.
TEST_F(ListsTest, AStatementThatFailsIsAnEmptyList) {
    const LONG id = AddCase(Daily, 10);
    AddAction(id, true);
    WorkDayList actions(db(), id);
    EXPECT_FALSE(actions.Open(L"no_such_column"));
    EXPECT_TRUE(actions.IsEOF());
    actions.Close();
    EXPECT_EQ(std::vector<LONG>{0}, WorkDayIds(actions, L"id_workday"));
}

TEST_F(ListsTest, DeletingMissingIdsChangesNothing) {
    const LONG id = AddCase(Fixed);
    AddPay(id, 1);
    AddAction(id, true);
    PayList(db(), id).DeletePay(99);
    WorkDayList(db(), id).DeleteWorkDay(99);
    ClientList(db()).DeleteClient(99);
    EXPECT_EQ(1, CountRows(L"select id_pay from Pay"));
    EXPECT_EQ(1, CountRows(L"select id_workday from WorkDay"));
    EXPECT_EQ(1, CountRows(L"select id_client from Client"));
}

// Both payments carry the same default date, so the dates alone cannot tell which one was deleted;
// the check for key 1 does. For the actions, key 1 is the one of 2005-01-02, which leaves key 0.
TEST_F(ListsTest, DeletesRemoveExactlyTheirRow) {
    const LONG id = AddCase(Fixed);
    AddPay(id, 1);
    AddPay(id, 2);
    AddAction(id, true, 0, L"2005-01-01");
    AddAction(id, true, 0, L"2005-01-02");
    PayList pays(db(), id);
    pays.DeletePay(0);
    WorkDayList actions(db(), id);
    actions.DeleteWorkDay(1);
    EXPECT_EQ(std::vector<std::wstring>{L"2005-01-10"}, PayDates(pays));
    pays.Open();
    EXPECT_EQ(1, pays.Current()->Id());
    pays.Close();
    EXPECT_EQ(std::vector<LONG>{0}, WorkDayIds(actions, L"workday_date"));
}

// Only the case's own row goes; its payment and action stay in their tables. Both cases count in
// dollars, so leftovers would show in the totals: 40 + 70 = 110 received instead of 40, and 100 +
// 1 day * 100 = 200 due instead of 100.
TEST_F(ListsTest, ADeletedCaseKeepsItsRowsButShowsThemNowhere) {
    const LONG kept = AddCase(Fixed, 100);
    const LONG gone = AddCase(Daily, 100, USD);
    AddPay(gone, 70);
    AddAction(gone, true);
    AddPay(kept, 40);
    ClientList list(db());
    list.DeleteClient(gone);

    EXPECT_EQ(std::vector<LONG>{kept}, ClientIds(db()));
    EXPECT_EQ(2, CountRows(L"select id_pay from Pay"));
    EXPECT_EQ(1, CountRows(L"select id_workday from WorkDay"));
    // No status or statistic counts them.
    EXPECT_EQ(PartiallyPaid, ClientRecord(db(), kept).GetPaymentStatus());
    // A record can still be built on the deleted key. Its status is NotPaid even though the
    // payment of 70 is still stored under that key.
    ClientRecord ghost(db(), gone);
    EXPECT_EQ(NotPaid, ghost.GetPaymentStatus());
    CaseStatistics statistics(db());
    EXPECT_EQ(1, statistics.case_count);
    EXPECT_DOUBLE_EQ(40, statistics.usd_received);
    EXPECT_DOUBLE_EQ(100, statistics.usd_due);
}

// Callers must not delete what Current returns or use it after its list is gone. The inner block
// ends the first list, so the second one has to read the 7 from the database.
TEST_F(ListsTest, TheListOwnsTheRecordItHandsOut) {
    const LONG id = AddCase(Fixed);
    AddPay(id, 5);
    {
        PayList pays(db(), id);
        pays.Open();
        PayRecord* first = pays.Current();
        first->set_n(7); // the record writes through its own row recordset
        pays.Close();
        // The record outlives the walk until the next one is handed out.
        EXPECT_EQ(7, first->get_n());
    }
    PayList pays(db(), id);
    pays.Open();
    EXPECT_EQ(7, pays.Current()->get_n());
}

} // namespace
