// The Pay entry dialog driven as a user: what a new payment shows, how the
// number and the amount are read, and that a refused OK writes nothing while an
// accepted one writes all four.
#include "tests/ui/pays_fixture.h"
#include "ui/pay_entry_dialog.h"

namespace {

// Drives the payment dialog through simulated input and compares what it shows and answers with
// the Pay table. A test takes the id of a new or prepared payment; RunOn opens a record on that
// id, queues the user's actions and shows the dialog, which runs them. Stored values are then read
// by SQL, so the checks see the table and not what a record holds in memory. An accepted OK
// answers 1, and a dialog the actions did not close answers kLeftOpen.
class PayEntryDialogTest : public MoneyDialogsTest {
protected:
    void SetUp() override {
        MoneyDialogsTest::SetUp();
        client_ = AddCase(Fixed, 100);
    }
    // Runs the dialog on the payment with the given user actions; answers how it
    // ended.
    INT_PTR RunOn(LONG idPay, std::function<void(HWND)> actions) {
        PayRecord pay(db(), client_, idPay);
        // Queued before the dialog is shown, because ShowPayEntryDialog returns only once the
        // dialog has ended and the actions have to run inside it. The record is a local here and
        // so outlives the dialog that edits it.
        OnNextDialog(std::move(actions));
        return ShowPayEntryDialog(nullptr, &pay);
    }
    // Types both entries and presses OK.
    INT_PTR Enter(LONG idPay, std::wstring_view number, std::wstring_view amount) {
        // The texts can be captured by reference because the actions run before RunOn returns.
        return RunOn(idPay, [&](HWND dialog) {
            win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_NUMBER), number);
            win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), amount);
            win::test::ClickDone(dialog);
        });
    }
    std::wstring PayColumn(LONG idPay, const std::wstring& column) {
        return Query(L"select " + column + L" from Pay where id_pay = " + std::to_wstring(idPay));
    }
    // Reads the amount as a number, so a comparison does not depend on how a real is turned into
    // text.
    double PayAmount(LONG idPay) {
        return QueryReal(L"select amount from Pay where id_pay = " + std::to_wstring(idPay));
    }

    LONG client_ = 0;
};

TEST_F(PayEntryDialogTest, NewPaymentShowsTodayNumberZeroAmountZeroAndNoMark) {
    // The temporary record leaves a row in Pay and only its id is kept; RunOn opens the row again
    // by that id.
    const LONG id = PayRecord(db(), client_).Id();
    const INT_PTR ended = RunOn(id, [](HWND dialog) {
        EXPECT_EQ(Today(), PickerDate(dialog, IDC_PAY_ENTRY_DATE));
        EXPECT_EQ(L"0", Text(dialog, IDC_PAY_ENTRY_NUMBER));
        EXPECT_EQ(L"0.00", Text(dialog, IDC_PAY_ENTRY_AMOUNT));
        EXPECT_FALSE(Checked(dialog, IDC_PAY_ENTRY_WRITTEN_OFF));
        EXPECT_EQ(L"Pay", win::test::ProgramWindowTitle());
        Snapshot("pay-entry-new");
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(1, ended);
    EXPECT_EQ(Today(), PayColumn(id, L"pay_date"));
}

TEST_F(PayEntryDialogTest, OkWritesAllFourColumns) {
    // Every starting value differs from the one entered below, so a column that OK skipped would
    // still show its old value. The click turns the mark from on to off, which is why no
    // written-off row may remain.
    const LONG id = AddPay(client_, 5, ShortDate(2005, 1, 1), 3, true);
    RunOn(id, [](HWND dialog) {
        EXPECT_EQ(ShortDate(2005, 1, 1), PickerDate(dialog, IDC_PAY_ENTRY_DATE));
        EXPECT_EQ(L"3", Text(dialog, IDC_PAY_ENTRY_NUMBER));
        EXPECT_EQ(L"5.00", Text(dialog, IDC_PAY_ENTRY_AMOUNT));
        EXPECT_TRUE(Checked(dialog, IDC_PAY_ENTRY_WRITTEN_OFF));
        win::test::PickDate(GetDlgItem(dialog, IDC_PAY_ENTRY_DATE), 2006, 11, 30);
        win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_NUMBER), L"17");
        win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), L"250.75");
        win::test::Click(GetDlgItem(dialog, IDC_PAY_ENTRY_WRITTEN_OFF));
        win::test::ClickMenuBarButton(dialog, IDOK);
    });
    EXPECT_EQ(ShortDate(2006, 11, 30), PayColumn(id, L"pay_date"));
    EXPECT_EQ(L"17", PayColumn(id, L"n"));
    EXPECT_EQ(250.75, PayAmount(id));
    EXPECT_EQ(0, CountRows(L"select id_pay from Pay where written_off is TRUE"));
}

TEST_F(PayEntryDialogTest, NumbersAreDecimalAndAmountsKeepEveryDigit) {
    struct Case {
        std::wstring number;
        std::wstring amount;
        std::wstring storedNumber;
        double storedAmount;
    };
    // All cases go through the same payment, and each expected pair differs from the one before,
    // so a value left over from the previous case would fail. Reading skips leading blanks, takes
    // a sign and stops at the first character that does not fit: 0x1A gives 0 at the x, and +3.5e2
    // gives 350.
    const Case cases[] = {
        {L"010", L"100.1", L"10", 100.1}, // no octal; the amount exactly as typed
        {L"09", L"1234567.89", L"9", 1234567.89},
        {L"0x1A", L"12,5", L"0", 12.0}, // no hexadecimal; a decimal comma ends the amount
        {L"12abc", L"-40", L"12", -40.0},
        {L"  -7", L" +3.5e2", L"-7", 350.0},
    };
    const LONG id = PayRecord(db(), client_).Id();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number.begin(), c.number.end()));
        EXPECT_EQ(1, Enter(id, c.number, c.amount));
        EXPECT_EQ(c.storedNumber, PayColumn(id, L"n"));
        // The comparison is exact: 100.1 passed through single precision would come back near
        // 100.099998 and fail.
        EXPECT_EQ(c.storedAmount, PayAmount(id));
    }
    EXPECT_TRUE(MessagesSeen().empty());
}

TEST_F(PayEntryDialogTest, UnreadableEntriesKeepTheDialogOpenAndThePaymentUnchanged) {
    struct Case {
        std::wstring number;
        std::wstring amount;
        std::wstring message;
    };
    // Except in the last case one entry is readable, so the message tells which of the two was
    // refused. 99999999999 is all digits but exceeds the 32-bit maximum of 2147483647.
    const Case cases[] = {
        {L"", L"10", L"Ошибка|Ожидается целое число"},
        {L"abc", L"10", L"Ошибка|Ожидается целое число"},
        {L"99999999999", L"10", L"Ошибка|Ожидается целое число"},
        {L"5", L"", L"Ошибка|Ожидается вещественное число"},
        {L"5", L".", L"Ошибка|Ожидается вещественное число"},
        // Both unreadable: only the number's message.
        {L"x", L"y", L"Ошибка|Ожидается целое число"},
    };
    const LONG id = AddPay(client_, 77, ShortDate(2005, 1, 1), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number.begin(), c.number.end()) + "/" +
                     std::string(c.amount.begin(), c.amount.end()));
        // Messages add up over the loop, and each case expects exactly one.
        win::test::ClearMessageBoxesSeen();
        const INT_PTR ended = RunOn(id, [&](HWND dialog) {
            // The date and the mark get values that are valid in themselves, so an OK that wrote
            // them before checking the number and the amount would show in the row.
            win::test::PickDate(GetDlgItem(dialog, IDC_PAY_ENTRY_DATE), 2010, 10, 10);
            win::test::Click(GetDlgItem(dialog, IDC_PAY_ENTRY_WRITTEN_OFF));
            win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_NUMBER), c.number);
            win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), c.amount);
            win::test::ClickDone(dialog);
            win::test::ProcessEvents();
        });
        EXPECT_EQ(kLeftOpen, ended);
        EXPECT_EQ(std::vector<std::wstring>{c.message}, MessagesSeen());
        EXPECT_EQ(ShortDate(2005, 1, 1), PayColumn(id, L"pay_date"));
        EXPECT_EQ(L"4", PayColumn(id, L"n"));
        EXPECT_EQ(77.0, PayAmount(id));
        EXPECT_EQ(0, CountRows(L"select id_pay from Pay where written_off is TRUE"));
    }
}

TEST_F(PayEntryDialogTest, RefusedOkThenCorrectedEntryIsStored) {
    const LONG id = PayRecord(db(), client_).Id();
    const INT_PTR ended = RunOn(id, [&](HWND dialog) {
        win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), L"abc");
        win::test::ClickDone(dialog);
        EXPECT_EQ(1u, MessagesSeen().size());
        // Read while the dialog is still open: the refused OK has left the new payment's zero in
        // place.
        EXPECT_EQ(0.0, PayAmount(id));
        win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), L"60");
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(1, ended);
    EXPECT_EQ(60.0, PayAmount(id));
}

// Escape leaves the dialog as OK does, with OK's checks: an unreadable amount keeps it open
// and changes nothing; once readable, Escape stores it.
TEST_F(PayEntryDialogTest, EscapeIsOkWithItsChecks) {
    const LONG id = PayRecord(db(), client_).Id();
    const INT_PTR ended = RunOn(id, [&](HWND dialog) {
        win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), L"abc");
        win::test::PressKey(VK_ESCAPE);
        win::test::ProcessEvents();
        EXPECT_EQ(std::vector<std::wstring>{L"Ошибка|Ожидается вещественное число"},
                  MessagesSeen());
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_EQ(0.0, PayAmount(id));
        win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), L"60");
        win::test::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(1, ended);
    EXPECT_EQ(60.0, PayAmount(id));
}

} // namespace
