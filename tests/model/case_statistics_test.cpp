// Statistics over all cases: the counts and, per currency, received, due and remaining.
#include "model/lawyer_info_record.h"
#include "tests/model/case_data_fixture.h"

#include <cstdlib>

namespace {

using CaseStatisticsTest = CaseDataTest;

// The figures are compared exactly, since with no case, payment or action every sum must stay at
// its starting zero.
TEST_F(CaseStatisticsTest, AnEmptyDatabaseGivesZeroEverywhere) {
    CaseStatistics s(db());
    EXPECT_EQ(0, s.case_count);
    EXPECT_EQ(0, s.company_count);
    for (double figure : {s.usd_received, s.usd_due, s.usd_remaining, s.euro_received, s.euro_due,
                          s.euro_remaining})
        EXPECT_EQ(0.0, figure);
}

// A ClientRecord built without an id adds a case, so the loop makes five, and the two flagged
// through set_juvenile are the ones counted as companies.
TEST_F(CaseStatisticsTest, CountsCasesAndCompanies) {
    for (bool company : {true, false, true, false, false}) {
        ClientRecord client(db());
        client.set_juvenile(company);
    }
    CaseStatistics s(db());
    EXPECT_EQ(5, s.case_count);
    EXPECT_EQ(2, s.company_count);
}

struct DueCase {
    const char* name;
    LONG payType;
    LONG currency;
    // Charged per action for Daily, per hour for Hourly and once for Fixed; Gratuitous ignores it.
    double agreement;
    std::vector<std::pair<bool, LONG>> actions; // billable, hours
    double usdDue;
    double euroDue;
};

// The billable flag never lowers what is due: daily 50 with three actions gives 150 though only
// one is billable. The minimum wage rows set neither factor, so they rely on what a new case and a
// new file hold: 0.25 x 720 = 180 per action, 360 for two.
TEST_F(CaseStatisticsTest, DueFollowsEachArrangementOverEveryAction) {
    const std::vector<DueCase> cases = {
        {"USD daily 50, one of three billable",
         Daily,
         USD,
         50,
         {{true, 0}, {false, 0}, {false, 0}},
         150,
         0},
        {"USD hourly 10, 2h and 3h", Hourly, USD, 10, {{true, 2}, {false, 3}}, 50, 0},
        {"EURO hourly 10, 40000h", Hourly, EURO, 10, {{true, 40000}}, 0, 400000},
        {"USD fixed without actions", Fixed, USD, 700, {}, 700, 0},
        {"EURO fixed with actions: once", Fixed, EURO, 700, {{true, 1}, {true, 1}}, 0, 700},
        {"USD minimum wage: 0.25 x 720 per action",
         MinimumWagePercent,
         USD,
         0,
         {{true, 0}, {false, 0}},
         360,
         0},
        {"EURO minimum wage adds nothing", MinimumWagePercent, EURO, 0, {{true, 0}}, 0, 0},
        {"gratuitous adds nothing", Gratuitous, USD, 500, {{true, 3}}, 0, 0},
        {"EURO daily 40, one of two billable", Daily, EURO, 40, {{true, 0}, {false, 0}}, 0, 80},
        {"daily without actions adds nothing", Daily, EURO, 500, {}, 0, 0},
        {"unknown currency counts nowhere", Fixed, 2, 500, {}, 0, 0},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets go of the database from SetUp or the previous pass, so that each row starts on a
        // new file and case_count stays 1.
        TearDown();
        TempFolder folder;
        db_ = std::make_unique<Database>(folder.WideFile("vadex.cdb").c_str());
        const LONG id = AddCase(c.payType, c.agreement, c.currency);
        for (auto [billable, hours] : c.actions)
            AddAction(id, billable, hours);
        CaseStatistics s(db());
        EXPECT_EQ(1, s.case_count);
        EXPECT_DOUBLE_EQ(c.usdDue, s.usd_due);
        EXPECT_DOUBLE_EQ(c.euroDue, s.euro_due);
        // No payment is added, so what remains must equal what is due.
        EXPECT_DOUBLE_EQ(c.usdDue, s.usd_remaining);
        EXPECT_DOUBLE_EQ(c.euroDue, s.euro_remaining);
        // The folder goes at the end of this pass while db_ lives on in the fixture, so the
        // database is released first.
        db_.reset();
    }
}

TEST_F(CaseStatisticsTest, ReceivedCountsByTheCurrencyTheCaseHoldsNow) {
    const LONG gratuitous = AddCase(Gratuitous, 0, USD);
    AddPay(gratuitous, 60);
    AddPay(gratuitous, 40, L"2005-01-10", true); // charged off, counts in full
    const LONG euro = AddCase(Fixed, 300, EURO);
    AddPay(euro, 120.5);
    {
        CaseStatistics s(db());
        EXPECT_DOUBLE_EQ(100, s.usd_received);
        EXPECT_DOUBLE_EQ(0, s.usd_due);
        // Remaining is due less received and may fall below zero: 0 - 100 for a gratuitous case
        // that was paid.
        EXPECT_DOUBLE_EQ(-100, s.usd_remaining);
        EXPECT_DOUBLE_EQ(120.5, s.euro_received);
        EXPECT_DOUBLE_EQ(300, s.euro_due);
        EXPECT_DOUBLE_EQ(179.5, s.euro_remaining);
    }
    // Changing a case's currency moves its payments and its amount due.
    ClientRecord(db(), euro).set_currency(USD);
    // Taken anew after the change: 100 + 120.5 = 220.5 received in USD, and nothing is left under
    // EURO.
    CaseStatistics s(db());
    EXPECT_DOUBLE_EQ(220.5, s.usd_received);
    EXPECT_DOUBLE_EQ(300, s.usd_due);
    EXPECT_DOUBLE_EQ(0, s.euro_received);
    EXPECT_DOUBLE_EQ(0, s.euro_due);
}

// One action at 0.5 x 1000 gives 500; with the default share of 0.25 it would be 250.
TEST_F(CaseStatisticsTest, MinimumWageComesFromTheLawyerRow) {
    const LONG id = AddCase(MinimumWagePercent, 0, USD);
    ClientRecord(db(), id).set_mrot_percent(0.5);
    AddAction(id, true);
    LawyerInfoRecord(db()).set_mrot(1000);
    EXPECT_DOUBLE_EQ(500, CaseStatistics(db()).usd_due);
}

TEST_F(CaseStatisticsTest, AStatementThatCannotOpenAddsNothing) {
    const LONG id = AddCase(Fixed, 500, USD);
    AddPay(id, 200);
    // Asserted because the figures below would be the same with the tables in place: a fixed
    // amount needs neither actions nor the lawyer's row, so a failed drop would go unnoticed.
    ASSERT_TRUE(database_.Exec("drop table WorkDay"));
    ASSERT_TRUE(database_.Exec("drop table LawyerInfo"));
    CaseStatistics s(db());
    EXPECT_EQ(1, s.case_count);
    EXPECT_DOUBLE_EQ(200, s.usd_received);
    EXPECT_DOUBLE_EQ(500, s.usd_due);
    EXPECT_DOUBLE_EQ(300, s.usd_remaining);
}

} // namespace
