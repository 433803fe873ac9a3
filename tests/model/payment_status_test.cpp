// The figures of one case and its payment status, with the text both windows show.
#include "model/payment_text.h"
#include "tests/model/case_data_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class PaymentStatusTest : public CaseDataTest {
protected:
    // Walks every case's status from the one statement over all cases; each case of ids (named
    // in failures) must be given once, as the case gives its arrangement and status on its own.
    // Its status goes to walked, in the order of ids.
    void ExpectWalkedAsEachCasesOwn(const std::vector<LONG>& ids,
                                    const std::vector<const char*>& names,
                                    std::vector<CasePaymentStatus>& walked) {
        std::vector<CasePaymentStatus> all;
        PaymentStatusWalk walk(db());
        for (walk.Open(); !walk.IsEOF(); walk.MoveNext())
            all.push_back(walk.Current());
        walk.Close();
        ASSERT_EQ(ids.size(), all.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const auto found = std::find_if(
                all.begin(), all.end(), [&](const CasePaymentStatus& s) { return s.id == ids[i]; });
            ASSERT_NE(all.end(), found);
            ClientRecord client(db(), ids[i]);
            EXPECT_EQ(client.get_pay_type(), found->payType);
            EXPECT_EQ(client.GetPaymentStatus(), found->status);
            walked.push_back(*found);
        }
    }
};

struct StatusCase {
    const char* name;
    LONG payType;
    double agreement;
    std::vector<std::pair<bool, LONG>> actions; // billable, hours
    std::vector<double> payments;
    PaymentStatus expected;
};

TEST_F(PaymentStatusTest, StatusComparesPaidWithDueOverEveryAction) {
    const std::vector<StatusCase> cases = {
        {"fixed 500, 200+300", Fixed, 500, {}, {200, 300}, Paid},
        {"fixed 500, 200", Fixed, 500, {}, {200}, PartiallyPaid},
        {"fixed 500, 200+400", Fixed, 500, {}, {200, 400}, Overpaid},
        {"fixed 500, no payments", Fixed, 500, {}, {}, NotPaid},
        {"fixed 0, no payments", Fixed, 0, {}, {}, NotPaid},
        {"payments summing to 0", Fixed, 500, {}, {100, -100}, NotPaid},
        // Every action counts, billable or not: 300 due although 2 days are billable.
        {"daily 100, 300 paid", Daily, 100, {{true, 0}, {false, 0}, {true, 0}}, {300}, Paid},
        {"daily 100, 200 paid",
         Daily,
         100,
         {{true, 0}, {false, 0}, {true, 0}},
         {200},
         PartiallyPaid},
        {"daily without actions, 50 paid", Daily, 100, {}, {50}, Overpaid},
        {"daily without actions, nothing paid", Daily, 100, {}, {}, NotPaid},
        {"hourly 50, 2h+3h+0h", Hourly, 50, {{true, 2}, {false, 3}, {true, 0}}, {250}, Paid},
        {"hourly 50, 249.99", Hourly, 50, {{true, 2}, {true, 3}}, {249.99}, PartiallyPaid},
        // The minimum-wage arrangement is not rated: whatever is paid is more than 0 due.
        {"minimum wage with actions", MinimumWagePercent, 0, {{true, 0}}, {10}, Overpaid},
        // Sums compare to the cent, not as exact doubles.
        {"0.1 + 0.2 against 0.3", Fixed, 0.3, {}, {0.1, 0.2}, Paid},
        {"thirds of 100", Fixed, 100, {}, {33.33, 33.33, 33.34}, Paid},
        {"a cent short", Fixed, 100, {}, {33.33, 33.33, 33.33}, PartiallyPaid},
        {"a cent over", Fixed, 100, {}, {50, 50.01}, Overpaid},
        {"daily 0.1 ten times",
         Daily,
         0.1,
         std::vector<std::pair<bool, LONG>>(10, {true, 0}),
         {1.0},
         Paid},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG id = AddCase(c.payType, c.agreement);
        for (auto [billable, hours] : c.actions)
            AddAction(id, billable, hours);
        for (double amount : c.payments)
            AddPay(id, amount);
        ClientRecord client(db(), id);
        EXPECT_EQ(c.expected, client.GetPaymentStatus());
        // Asked again on the same record, through its kept statement recordset.
        EXPECT_EQ(c.expected, client.GetPaymentStatus());
    }
}

TEST_F(PaymentStatusTest, OnlyTheCasesOwnRowsCount) {
    const LONG id = AddCase(Fixed, 100);
    const LONG other = AddCase(Fixed, 100);
    AddPay(other, 100);
    AddPay(id, 60, L"2005-01-10", true); // charged off, still counts in full
    EXPECT_EQ(PartiallyPaid, ClientRecord(db(), id).GetPaymentStatus());
    AddPay(id, 40);
    EXPECT_EQ(Paid, ClientRecord(db(), id).GetPaymentStatus());
    EXPECT_EQ(Paid, ClientRecord(db(), other).GetPaymentStatus());
}

TEST_F(PaymentStatusTest, StatusFollowsChangesOfTheArrangement) {
    const LONG id = AddCase(Fixed, 300);
    AddAction(id, true);
    AddAction(id, true);
    AddPay(id, 300);
    ClientRecord client(db(), id);
    EXPECT_EQ(Paid, client.GetPaymentStatus());
    client.set_pay_type(Daily);
    client.set_pay_agreement(100);
    EXPECT_EQ(Overpaid, client.GetPaymentStatus());
    client.set_pay_agreement(200);
    EXPECT_EQ(PartiallyPaid, client.GetPaymentStatus());
}

// A table the status queries join cannot be read: the status still comes back, decided from
// the statements that could be opened.
TEST_F(PaymentStatusTest, AStatementThatCannotOpenCountsAsNoRows) {
    const LONG id = AddCase(Fixed, 500);
    AddPay(id, 500);
    ASSERT_TRUE(database_.Exec("drop table WorkDay"));
    ClientRecord client(db(), id);
    EXPECT_EQ(Paid, client.GetPaymentStatus());
    EXPECT_EQ(0, client.CountActions());
}

TEST_F(PaymentStatusTest, TotalPaidSumsEveryPaymentOfTheCase) {
    const LONG id = AddCase(Fixed, 500);
    EXPECT_DOUBLE_EQ(0.0, ClientRecord(db(), id).TotalPaid());
    AddPay(id, 100.5, L"2005-02-01");
    AddPay(id, 49.5, L"2005-01-01", true);
    AddPay(AddCase(Fixed, 10), 1000, L"2005-02-01");
    ClientRecord client(db(), id);
    EXPECT_DOUBLE_EQ(150.0, client.TotalPaid());
    EXPECT_DOUBLE_EQ(150.0, client.TotalPaid()); // the list is closed again after each sum
}

TEST_F(PaymentStatusTest, ActionFiguresCountOnlyTheCasesActions) {
    const LONG id = AddCase(Hourly, 10);
    {
        ClientRecord client(db(), id);
        EXPECT_EQ(0, client.CountBillableDays());
        EXPECT_EQ(0, client.CountActions());
        EXPECT_EQ(0, client.SumBillableHours());
    }
    AddAction(id, true, 2, L"2005-01-01");
    AddAction(id, false, 5, L"2005-01-01");
    AddAction(id, true, 3, L"2005-01-01"); // same date: still its own billable day
    AddAction(AddCase(Hourly, 10), true, 7);
    ClientRecord client(db(), id);
    EXPECT_EQ(2, client.CountBillableDays());
    EXPECT_EQ(3, client.CountActions());
    EXPECT_EQ(5, client.SumBillableHours());
    // A new action (today, billable, 0 hours) adds a day and an action, and no hours.
    WorkDayList(db(), id).AddWorkDay();
    EXPECT_EQ(3, client.CountBillableDays());
    EXPECT_EQ(4, client.CountActions());
    EXPECT_EQ(5, client.SumBillableHours());
}

TEST_F(PaymentStatusTest, BillableHoursAreA32BitSum) {
    const LONG id = AddCase(Hourly, 1);
    AddAction(id, true, 2147483647);
    AddAction(id, true, 1);
    EXPECT_EQ(-2147483647 - 1, ClientRecord(db(), id).SumBillableHours());
    // The status and the statistics take each action's hours as a double.
    AddPay(id, 2147483648.0);
    EXPECT_EQ(Paid, ClientRecord(db(), id).GetPaymentStatus());
    EXPECT_DOUBLE_EQ(2147483648.0, CaseStatistics(db()).usd_due);
}

// The statuses of every case read at once are those each case gives on its own, for every
// arrangement and at the cent's boundaries; their ranks order by what the texts mean.
TEST_F(PaymentStatusTest, AllStatusesAtOnceAreEachCasesOwn) {
    struct RankCase {
        const char* name;
        LONG payType;
        double agreement;
        std::vector<LONG> hours; // one action each
        std::vector<double> payments;
        int rank; // not paid 0, partly 1, paid 2, overpaid 3, free 4, minimum wage 5
    };
    const std::vector<RankCase> cases = {
        {"fixed, exact", Fixed, 500, {}, {200, 300}, 2},
        {"fixed, a cent over", Fixed, 100, {}, {50, 50.01}, 3},
        {"fixed, a cent short", Fixed, 100, {}, {33.33, 33.33, 33.33}, 1},
        {"fixed, nothing paid", Fixed, 500, {}, {}, 0},
        {"fixed, paid and paid back", Fixed, 500, {}, {100, -100}, 0},
        {"fixed, more paid back than paid", Fixed, 500, {}, {100, -150}, 1},
        {"fixed 0, paid back", Fixed, 0, {}, {-5}, 1},
        {"fixed, 0.1 + 0.2 against 0.3", Fixed, 0.3, {}, {0.1, 0.2}, 2},
        {"fixed, half a cent over", Fixed, 10, {}, {10.004}, 2},
        {"daily, every action", Daily, 100, {0, 5, 0}, {300}, 2},
        {"daily, short", Daily, 100, {0, 0, 0}, {200}, 1},
        {"daily 0.1, ten actions", Daily, 0.1, std::vector<LONG>(10, 0), {1.0}, 2},
        // Seven times 0.045 added up is 31 cents, while 0.045 times 7 would be 32.
        {"daily 0.045, seven actions", Daily, 0.045, std::vector<LONG>(7, 0), {0.32}, 3},
        {"hourly 0.045, seven single hours", Hourly, 0.045, std::vector<LONG>(7, 1), {0.32}, 3},
        {"daily, no actions, paid", Daily, 100, {}, {50}, 3},
        {"daily, no actions, nothing paid", Daily, 100, {}, {}, 0},
        {"hourly, exact", Hourly, 50, {2, 3, 0}, {250}, 2},
        {"hourly, a cent short", Hourly, 50, {2, 3}, {249.99}, 1},
        {"hourly 0.1 an hour", Hourly, 0.1, {1, 1, 1}, {0.3}, 2},
        {"hourly, negative hours", Hourly, 10, {5, -2}, {30}, 2},
        {"hourly, 32-bit hours", Hourly, 1, {2147483647, 1}, {2147483648.0}, 2},
        {"free, paid", Gratuitous, 100, {1}, {50}, 4},
        {"free, nothing", Gratuitous, 0, {}, {}, 4},
        {"minimum wage, paid", MinimumWagePercent, 0, {1}, {10}, 5},
        {"minimum wage, nothing", MinimumWagePercent, 0, {}, {}, 5},
        {"unknown arrangement 7, paid", 7, 100, {1}, {10}, 3},
        {"unknown arrangement -1, nothing", -1, 100, {}, {}, 0},
    };
    std::vector<LONG> ids;
    std::vector<const char*> names;
    for (const RankCase& c : cases) {
        const LONG id = AddCase(c.payType, c.agreement);
        for (LONG hours : c.hours)
            AddAction(id, true, hours);
        for (std::size_t i = 0; i < c.payments.size(); ++i)
            AddPay(id, c.payments[i], L"2005-01-10", i % 2 == 1); // charged off counts in full
        ids.push_back(id);
        names.push_back(c.name);
    }
    AddPay(ids.back() + 100, 1000); // a payment of no case belongs to none
    std::vector<CasePaymentStatus> walked;
    ASSERT_NO_FATAL_FAILURE(ExpectWalkedAsEachCasesOwn(ids, names, walked));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ClientRecord client(db(), ids[i]);
        EXPECT_EQ(cases[i].rank, PaymentRank(walked[i].payType, walked[i].status));
        EXPECT_EQ(cases[i].rank, CasePaymentRank(client));
    }
}

// Values another program stored where the program writes numbers of its own: the statuses read
// at once still are those each case gives on its own.
TEST_F(PaymentStatusTest, AllStatusesAtOnceAreEachCasesOwnForValuesOfOtherPrograms) {
    SKIP_ON_SERVER("a server's columns hold values of their own type only");
    struct Stored {
        const char* name;
        LONG payType;
        const char* update; // %d: the case's id
    };
    const std::vector<Stored> cases = {
        {"daily as 3.5", Daily, "update Client set pay_type = 3.5 where id_client = %d"},
        {"daily as text", Daily, "update Client set pay_type = 'day' where id_client = %d"},
        {"daily as NULL", Daily, "update Client set pay_type = NULL where id_client = %d"},
        {"hourly as 2.0", Hourly, "update Client set pay_type = 2.0 where id_client = %d"},
        {"hourly as 2.5", Hourly, "update Client set pay_type = 2.5 where id_client = %d"},
        {"fixed as 1.5", Fixed, "update Client set pay_type = 1.5 where id_client = %d"},
        {"daily, rate as text", Daily,
         "update Client set pay_agreement = 'abc' where id_client = %d"},
        {"hourly, hours as a fraction", Hourly,
         "update WorkDay set hours = 2.5 where id_client = %d"},
        {"hourly, hours beyond 32 bits", Hourly,
         "update WorkDay set hours = 4294967298 where id_client = %d"},
        {"hourly, hours as text", Hourly, "update WorkDay set hours = 'two' where id_client = %d"},
        {"hourly, hours as NULL", Hourly, "update WorkDay set hours = NULL where id_client = %d"},
        {"payment as text", Fixed, "update Pay set amount = 'ten' where id_client = %d"},
        {"payment as NULL", Fixed, "update Pay set amount = NULL where id_client = %d"},
    };
    std::vector<LONG> ids;
    for (const Stored& c : cases) {
        const LONG id = AddCase(c.payType, 10);
        AddAction(id, true, 2);
        AddAction(id, false, 3);
        AddPay(id, 20);
        AddPay(id, 30);
        ids.push_back(id);
    }
    sqlite3* other = nullptr; // another program's writes
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder_.File("vadex.cdb").c_str(), &other));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        char statement[200];
        std::snprintf(statement, sizeof statement, cases[i].update, static_cast<int>(ids[i]));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, statement, nullptr, nullptr, nullptr))
            << statement;
    }
    sqlite3_close(other);
    std::vector<const char*> names;
    for (const Stored& c : cases)
        names.push_back(c.name);
    std::vector<CasePaymentStatus> walked;
    ExpectWalkedAsEachCasesOwn(ids, names, walked);
}

TEST(PaymentText, StatusCodesHaveTheirTexts) {
    const std::vector<std::pair<int, std::wstring>> texts = {
        {NotPaid, L"not paid"}, {PartiallyPaid, L"partiable paid"},
        {Paid, L"paid"},        {Overpaid, L"overpaid"},
        {7, L"overpaid"},       {-1, L"overpaid"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(text, PaymentStatusText(code)) << code;
}

TEST_F(PaymentStatusTest, CaseTextDependsFirstOnTheArrangement) {
    struct TextCase {
        LONG payType;
        double paid;
        std::wstring expected;
    };
    const std::vector<TextCase> cases = {
        {MinimumWagePercent, 50, L""},  {Gratuitous, 50, L"gratuitous"},
        {Gratuitous, 0, L"gratuitous"}, {Fixed, 100, L"paid"},
        {Fixed, 0, L"not paid"},        {Hourly, 50, L"overpaid"},
        {Daily, 0, L"not paid"},
    };
    for (const TextCase& c : cases) {
        const LONG id = AddCase(c.payType, 100);
        if (c.paid != 0)
            AddPay(id, c.paid);
        ClientRecord client(db(), id);
        EXPECT_EQ(c.expected, CasePaymentText(client)) << c.payType << " " << c.paid;
    }
    // A new case is free of charge.
    ClientRecord fresh(db());
    EXPECT_STREQ(L"gratuitous", CasePaymentText(fresh));
}

} // namespace
