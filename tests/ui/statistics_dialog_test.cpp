// The Statistics dialog: the counts, the amounts of both currencies, and the
// remainder shown to the cent, as an overpayment when more was received than is
// due.
#include "model/case_statistics.h"
#include "tests/ui/pays_fixture.h"
#include "ui/statistics_dialog.h"

namespace {

class StatisticsDialogTest : public MoneyDialogsTest {
protected:
    // Shows the figures and hands the running dialog to check.
    INT_PTR Show(CaseStatistics& statistics, std::function<void(HWND)> check) {
        OnNextDialog([check = std::move(check)](HWND dialog) {
            check(dialog);
            win::test::ClickDone(dialog);
        });
        return ShowStatisticsDialog(nullptr, &statistics);
    }
};

TEST_F(StatisticsDialogTest, CountsCasesPersonsAndCompaniesFromTheFile) {
    for (int i = 0; i < 12; ++i) {
        ClientRecord client(db());
        client.set_juvenile(i < 5);
    }
    CaseStatistics statistics(db());
    const INT_PTR ended = Show(statistics, [](HWND dialog) {
        EXPECT_EQ(L"Statistics", win::test::ProgramWindowTitle());
        EXPECT_EQ(L"12", Text(dialog, IDC_STATISTICS_CASES));
        EXPECT_EQ(L"7", Text(dialog, IDC_STATISTICS_PERSONS));
        EXPECT_EQ(L"5", Text(dialog, IDC_STATISTICS_COMPANIES));
        EXPECT_EQ(L"0.00", Text(dialog, IDC_STATISTICS_USD_RECEIVED));
        EXPECT_EQ(L"0.00", Text(dialog, IDC_STATISTICS_USD_REMAINING));
        EXPECT_EQ(L"0.00", Text(dialog, IDC_STATISTICS_EURO_DUE));
    });
    EXPECT_EQ(1, ended);
}

TEST_F(StatisticsDialogTest, ShowsBothCurrenciesWithAnOverpaymentInWords) {
    const LONG daily = AddCase(Daily, 50, USD);
    AddAction(daily, true);
    AddAction(daily, false); // every action counts here
    AddPay(daily, 30, ShortDate(2005, 1, 1));
    const LONG gratuitous = AddCase(Gratuitous, 0, EURO);
    AddPay(gratuitous, 100, ShortDate(2005, 1, 1));
    CaseStatistics statistics(db());
    Show(statistics, [](HWND dialog) {
        EXPECT_EQ(L"30.00", Text(dialog, IDC_STATISTICS_USD_RECEIVED));
        EXPECT_EQ(L"100.00", Text(dialog, IDC_STATISTICS_USD_DUE));
        EXPECT_EQ(L"70.00", Text(dialog, IDC_STATISTICS_USD_REMAINING));
        EXPECT_EQ(L"100.00", Text(dialog, IDC_STATISTICS_EURO_RECEIVED));
        EXPECT_EQ(L"0.00", Text(dialog, IDC_STATISTICS_EURO_DUE));
        EXPECT_EQ(L"переплата на 100.00", Text(dialog, IDC_STATISTICS_EURO_REMAINING));
        Snapshot("statistics");
    });
}

TEST_F(StatisticsDialogTest, RemainderIsShownToTheCent) {
    struct Case {
        double remainder;
        std::wstring shown;
    };
    const Case cases[] = {
        {0.0, L"0.00"},
        {-100.0, L"переплата на 100.00"},
        {-0.001, L"0.00"}, // rounding noise of the sums, not an overpayment
        {-0.0049, L"0.00"},
        {-0.005, L"переплата на 0.01"},
        {0.004, L"0.00"},
        {250.5, L"250.50"},
        {-1234567.891, L"переплата на 1234567.89"},
        // The amount is the remainder as printed, not a cent-rounded copy of it: 2.675 is
        // stored just below 2.675, so it prints as 2.67 like any other amount of 2.675.
        {2.675, L"2.67"},
        {-2.675, L"переплата на 2.67"},
    };
    CaseStatistics statistics(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remainder);
        statistics.usd_remaining = c.remainder;
        statistics.euro_remaining = c.remainder;
        Show(statistics, [&](HWND dialog) {
            EXPECT_EQ(c.shown, Text(dialog, IDC_STATISTICS_USD_REMAINING));
            EXPECT_EQ(c.shown, Text(dialog, IDC_STATISTICS_EURO_REMAINING));
        });
    }
}

} // namespace
