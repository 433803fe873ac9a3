// The Pays dialog driven as a user: the fee fields of every arrangement, the
// amount due from the billable actions, the rate stored when its field loses
// the focus, OK with its reads and writes, and the payments added, edited and
// deleted on the remembered row.
#include "tests/support/another_program.h"
#include "tests/ui/pays_fixture.h"
#include "ui/pay_entry_dialog.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"

namespace {

using Table = std::vector<std::vector<std::wstring>>;

// The controls that the gratuitous arrangement greys as a group. The pay type combo is left out
// because it must stay usable to leave that arrangement, and Edit and Delete are left out because
// they also depend on a selected row.
const int kFeeControls[] = {
    IDC_PAYS_RATE,        IDC_PAYS_CURRENCY,   IDC_PAYS_DUE,  IDC_PAYS_NOTICE_DATE,
    IDC_PAYS_DECREE_DATE, IDC_PAYS_FINAL_DATE, IDC_PAYS_LIST, IDC_ADD,
    IDC_PAYS_TOTAL_PAID};

// Tests prepare a case in the database, act on the dialog inside RunOn, and read the columns back.
// A column read inside the actions shows what is stored while the dialog is still open; one read
// after RunOn shows what its closing left.
class PaysDialogTest : public MoneyDialogsTest {
protected:
    // Runs the dialog on the case with the given user actions; answers how it
    // ended.
    INT_PTR RunOn(LONG idClient, std::function<void(HWND)> actions) {
        // Both records are locals that outlive the dialog, which works on them through pointers
        // until ShowPaysDialog returns.
        ClientRecord client(db(), idClient);
        LawyerInfoRecord lawyer(db());
        // The actions must be queued first: the next call runs the dialog to its end, and nothing
        // after it could reach the open window.
        OnNextDialog(std::move(actions));
        return ShowPaysDialog(nullptr, &client, &lawyer);
    }
    static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
    static HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_PAYS_LIST); }
    static void ExpectFeeControlsEnabled(HWND dialog, bool enabled) {
        // Each control is checked on its own and named by its id, so one wrong state does not hide
        // the others.
        for (int id : kFeeControls)
            EXPECT_EQ(enabled, Enabled(dialog, id)) << "control " << id;
    }
    // Types the rate and moves the focus on, as a user leaving the field does.
    static void TypeRate(HWND dialog, std::wstring_view rate) {
        win::test::ReplaceText(Item(dialog, IDC_PAYS_RATE), rate);
        // The list is just another place for the focus; it is the rate field's loss of it that
        // makes the dialog read, store and reformat the text.
        win::test::Focus(List(dialog));
    }
    static std::vector<double> Amounts(const Table& rows) {
        std::vector<double> amounts;
        // Column 2 of a row holds the amount as text, after the date and the number, so L"100.50"
        // becomes 100.5.
        for (const auto& row : rows)
            amounts.push_back(std::wcstod(row[2].c_str(), nullptr));
        return amounts;
    }
};

TEST_F(PaysDialogTest, NewCaseOpensGratuitousWithEverythingGreyed) {
    // Makes a case with the record's own defaults, unlike AddCase, which sets an arrangement and a
    // rate. The temporary record ends with this statement and only its id is kept.
    const LONG id = ClientRecord(db()).Id();
    const INT_PTR ended = RunOn(id, [](HWND dialog) {
        // Items count from 0 and stored codes from 1, so item 3 here is the code 4 read back at
        // the end.
        EXPECT_EQ(3, ComboSelection(dialog, IDC_PAYS_PAY_TYPE));
        EXPECT_EQ(L"gratuitous", Text(dialog, IDC_PAYS_PAY_TYPE));
        EXPECT_EQ(L"USD", Text(dialog, IDC_PAYS_CURRENCY));
        ExpectFeeControlsEnabled(dialog, false);
        // Checked apart from the fee controls: with no payments there is no row to edit or delete.
        EXPECT_FALSE(Enabled(dialog, IDC_EDIT));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE));
        EXPECT_FALSE(Visible(dialog, IDC_PAYS_RATE_BUTTON));
        EXPECT_EQ(L"0.00", Text(dialog, IDC_PAYS_DUE));
        EXPECT_EQ(L"0.00", Text(dialog, IDC_PAYS_TOTAL_PAID));
        EXPECT_TRUE(Rows(List(dialog), 4).empty());
        Snapshot("pays-new-case");
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(1, ended);
    EXPECT_EQ(L"4", ClientColumn(id, L"pay_type"));
}

TEST_F(PaysDialogTest, DailyToGratuitousGreysTheProductAndBackMakesTheRateEditable) {
    // A daily case counts billable actions, so three of them at 50 give the 150.00 expected below.
    const LONG id = AddCase(Daily, 50);
    for (int i = 0; i < 3; ++i)
        AddAction(id, true);
    AddAction(id, false); // not billable: not counted here
    RunOn(id, [](HWND dialog) {
        EXPECT_EQ(L"Daily pay", Text(dialog, IDC_PAYS_RATE_LABEL));
        EXPECT_EQ(L"Number of days", Text(dialog, IDC_PAYS_COUNT_LABEL));
        EXPECT_EQ(L"50.00", Text(dialog, IDC_PAYS_RATE));
        EXPECT_EQ(L"3", Text(dialog, IDC_PAYS_COUNT));
        EXPECT_EQ(L"150.00", Text(dialog, IDC_PAYS_DUE));

        // Gratuitous only disables the fee controls. The label, rate and amount due keep what the
        // daily mode last showed, so a refresh that cleared them would fail here.
        win::test::ChooseComboItem(Item(dialog, IDC_PAYS_PAY_TYPE), 3);
        EXPECT_EQ(L"150.00", Text(dialog, IDC_PAYS_DUE));
        EXPECT_EQ(L"50.00", Text(dialog, IDC_PAYS_RATE)); // the previous mode's text, greyed
        EXPECT_EQ(L"Daily pay", Text(dialog, IDC_PAYS_RATE_LABEL));
        ExpectFeeControlsEnabled(dialog, false);
        Snapshot("pays-gratuitous-after-daily");

        // Item 2 is daily again. The rate must be both enabled and not read-only, which are
        // separate states: the minimum wage mode has an enabled field that is read-only.
        win::test::ChooseComboItem(Item(dialog, IDC_PAYS_PAY_TYPE), 2);
        EXPECT_EQ(L"150.00", Text(dialog, IDC_PAYS_DUE));
        ExpectFeeControlsEnabled(dialog, true);
        EXPECT_FALSE(ReadOnly(dialog, IDC_PAYS_RATE));
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(L"3", ClientColumn(id, L"pay_type"));
}

TEST_F(PaysDialogTest, ChoosingAPayTypeChangesOnlyTheDisplayUntilOk) {
    const LONG id = AddCase(Daily, 40);
    // One action of six hours tells the two modes apart: daily counts 1 action and gives 40,
    // hourly counts 6 hours and gives 240.
    AddAction(id, true, 6);
    RunOn(id, [&](HWND dialog) {
        win::test::ChooseComboItem(Item(dialog, IDC_PAYS_PAY_TYPE), 1); // hourly
        EXPECT_EQ(L"Hourly pay", Text(dialog, IDC_PAYS_RATE_LABEL));
        EXPECT_EQ(L"Number of hours", Text(dialog, IDC_PAYS_COUNT_LABEL));
        EXPECT_EQ(L"240.00", Text(dialog, IDC_PAYS_DUE));
        // Read while the dialog is open: the display is already hourly, yet the stored code is
        // still that of daily pay.
        EXPECT_EQ(L"3", ClientColumn(id, L"pay_type"));
        win::test::ChooseComboItem(Item(dialog, IDC_PAYS_CURRENCY), 1);
        EXPECT_EQ(L"0", ClientColumn(id, L"currency"));
        win::test::ClickDone(dialog);
    });
    // Item 1 is stored as code 2, while the currency on the next line is stored as the item number
    // itself, with no shift.
    EXPECT_EQ(L"2", ClientColumn(id, L"pay_type"));
    EXPECT_EQ(L"1", ClientColumn(id, L"currency"));
}

TEST_F(PaysDialogTest, MinimumWageShowsThePercentOfTheMinimumWage) {
    // Both cases rest on a minimum wage of 720: 0.25 x 720 = 180.00 and 0.29 x 720 = 208.80, each
    // times three billable actions. Only the shown percent is cut; a fee worked out from the shown
    // 28 would be 201.60 a day.
    struct Case {
        double percent;
        std::wstring text;
        std::wstring due;
    };
    // 0.29 x 100.0 lies just below 29 in double arithmetic and is cut toward
    // zero.
    const Case cases[] = {
        {0.25, L"25% МРОТ, 180.00", L"540.00"},
        {0.29, L"28% МРОТ, 208.80", L"626.40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const LONG id = AddCase(MinimumWagePercent, 0, USD, c.percent);
        for (int i = 0; i < 3; ++i)
            AddAction(id, true);
        // Neither the action nor its eight hours may enter the count, which stays 3.
        AddAction(id, false, 8);
        RunOn(id, [&](HWND dialog) {
            // Code 0 has no item in the combo box, so nothing is selected even though the mode is
            // in force.
            EXPECT_EQ(-1, ComboSelection(dialog, IDC_PAYS_PAY_TYPE));
            EXPECT_EQ(c.text, Text(dialog, IDC_PAYS_RATE));
            // Read-only but enabled: the text is derived from the percent, so the user can see it
            // and not type over it.
            EXPECT_TRUE(ReadOnly(dialog, IDC_PAYS_RATE));
            EXPECT_TRUE(Enabled(dialog, IDC_PAYS_RATE));
            EXPECT_EQ(L"Daily pay", Text(dialog, IDC_PAYS_RATE_LABEL));
            EXPECT_EQ(L"3", Text(dialog, IDC_PAYS_COUNT));
            EXPECT_EQ(c.due, Text(dialog, IDC_PAYS_DUE));
            ExpectFeeControlsEnabled(dialog, true);
            if (c.percent == 0.25)
                Snapshot("pays-minimum-wage");
            win::test::ClickDone(dialog);
        });
        // OK stores code 0 and the number the text begins with, which this mode
        // never uses.
        EXPECT_EQ(L"0", ClientColumn(id, L"pay_type"));
        EXPECT_EQ(c.percent == 0.25 ? 25.0 : 28.0, ClientReal(id, L"pay_agreement"));
        // The percent itself comes through OK unchanged, 0.29 included, so the cut shown in the
        // text does not reach the value the fee is worked out from.
        EXPECT_EQ(c.percent, ClientReal(id, L"mrot_percent"));
    }
}

TEST_F(PaysDialogTest, HourlyCountsOnlyTheHoursOfBillableActions) {
    // The billable hours are 2 + 3 = 5, and 5 x 10 = 50.00. Counting the last action's hours as
    // well would give 10 and 100.00.
    const LONG id = AddCase(Hourly, 10);
    AddAction(id, true, 2);
    AddAction(id, true, 3);
    AddAction(id, false, 5);
    RunOn(id, [](HWND dialog) {
        EXPECT_EQ(1, ComboSelection(dialog, IDC_PAYS_PAY_TYPE));
        EXPECT_EQ(L"Hourly pay", Text(dialog, IDC_PAYS_RATE_LABEL));
        EXPECT_EQ(L"Number of hours", Text(dialog, IDC_PAYS_COUNT_LABEL));
        EXPECT_EQ(L"5", Text(dialog, IDC_PAYS_COUNT));
        EXPECT_EQ(L"50.00", Text(dialog, IDC_PAYS_DUE));
        win::test::ClickDone(dialog);
    });
}

TEST_F(PaysDialogTest, FixedShowsTheSumForTheWholeCase) {
    // The rate field holds the sum agreed for the whole case under a label of its own, while the
    // count beside it keeps the label for days.
    const LONG id = AddCase(Fixed, 500);
    AddAction(id, true);
    RunOn(id, [](HWND dialog) {
        EXPECT_EQ(L"fixed", Text(dialog, IDC_PAYS_PAY_TYPE));
        EXPECT_EQ(L"Оплата за все дело", Text(dialog, IDC_PAYS_RATE_LABEL));
        EXPECT_EQ(L"Number of days", Text(dialog, IDC_PAYS_COUNT_LABEL));
        EXPECT_EQ(L"500.00", Text(dialog, IDC_PAYS_RATE));
        EXPECT_EQ(L"1", Text(dialog, IDC_PAYS_COUNT));
        EXPECT_EQ(L"500.00", Text(dialog, IDC_PAYS_DUE));
        Snapshot("pays-fixed");
        win::test::ClickDone(dialog);
    });
}

TEST_F(PaysDialogTest, RateIsStoredWhenItsFieldLosesTheFocusAndShownBackAtOnce) {
    const LONG id = AddCase(Daily, 50);
    AddAction(id, true);
    // Two billable actions, so the amount due is twice the rate: 12.5 gives 25.00.
    AddAction(id, true);
    RunOn(id, [&](HWND dialog) {
        TypeRate(dialog, L"12.5");
        // OK has not been pressed yet, so this value can only come from the field losing the
        // focus. The text then comes back with two decimals.
        EXPECT_EQ(12.5, ClientReal(id, L"pay_agreement"));
        EXPECT_EQ(L"12.50", Text(dialog, IDC_PAYS_RATE));
        EXPECT_EQ(L"25.00", Text(dialog, IDC_PAYS_DUE));
        // Money is read in double precision: every cent of a large rate is kept.
        TypeRate(dialog, L"1234567.89");
        // In single precision this rate would become 1234567.875, and the doubled amount due would
        // show 2469135.75.
        EXPECT_EQ(1234567.89, ClientReal(id, L"pay_agreement"));
        EXPECT_EQ(L"2469135.78", Text(dialog, IDC_PAYS_DUE));
        EXPECT_TRUE(MessagesSeen().empty());
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(1234567.89, ClientReal(id, L"pay_agreement"));
}

TEST_F(PaysDialogTest, RateTextsReadUpToTheFirstCharacterThatEndsTheNumber) {
    struct Case {
        std::wstring typed;
        double stored;
    };
    // Reading skips leading spaces, accepts a sign, and stops at a comma or a letter, so "12,5"
    // gives 12 and not 12.5. A text with a number at its start is thus accepted without a message.
    const Case cases[] = {{L"12,5", 12.0}, {L"12abc", 12.0}, {L"  7.25", 7.25}, {L"-3", -3.0}};
    // The first rate, 1, differs from every expected value, and so does each case's result from
    // the one stored before it except for the repeated 12.
    const LONG id = AddCase(Fixed, 1);
    for (const Case& c : cases) {
        // OK is pressed straight from the field, with no separate step that moves the focus on as
        // in TypeRate.
        RunOn(id, [&](HWND dialog) {
            win::test::ReplaceText(Item(dialog, IDC_PAYS_RATE), c.typed);
            win::test::ClickDone(dialog);
        });
        EXPECT_EQ(c.stored, ClientReal(id, L"pay_agreement"));
    }
}

TEST_F(PaysDialogTest, UnreadableRateKeepsTheDialogOpenAndWritesNothing) {
    const LONG id = AddCase(Daily, 50);
    const INT_PTR ended = RunOn(id, [&](HWND dialog) {
        // The arrangement and the date mark are changed before the bad rate is typed, so an OK
        // that wrote some fields before reading the rate would leave a trace in the columns
        // checked below.
        win::test::ChooseComboItem(Item(dialog, IDC_PAYS_PAY_TYPE), 0); // fixed
        win::test::SetPickerChecked(Item(dialog, IDC_PAYS_NOTICE_DATE), true);
        win::test::ReplaceText(Item(dialog, IDC_PAYS_RATE), L"abc");
        win::test::ClickMenuBarButton(dialog, IDOK);
        // Runs the events still waiting, so that a second message raised by the change of focus
        // would be counted too.
        win::test::ProcessEvents();
        // One message, also though the message box takes the focus from the rate
        // field.
        EXPECT_EQ(std::vector<std::wstring>{L"Ошибка|Ожидается вещественное число"},
                  MessagesSeen());
        EXPECT_EQ(L"3", ClientColumn(id, L"pay_type"));
        EXPECT_EQ(50.0, ClientReal(id, L"pay_agreement"));
        EXPECT_FALSE(ClientFlag(id, L"pay_notice_pass"));
    });
    // The value RunOn answers when the actions finish and the dialog is still open; an accepted OK
    // answers 1.
    EXPECT_EQ(kLeftOpen, ended);
    EXPECT_EQ(L"3", ClientColumn(id, L"pay_type"));
}

TEST_F(PaysDialogTest, UnreadableRateLeftByTheUserAsksOnceAndStoresNothing) {
    const LONG id = AddCase(Hourly, 8);
    RunOn(id, [&](HWND dialog) {
        TypeRate(dialog, L"x");
        win::test::ProcessEvents();
        EXPECT_EQ(std::vector<std::wstring>{L"Ошибка|Ожидается вещественное число"},
                  MessagesSeen());
        EXPECT_EQ(8.0, ClientReal(id, L"pay_agreement"));
        // The rejected text stays in the field for the user to correct, and the stored rate stays
        // at 8.
        EXPECT_EQ(L"x", Text(dialog, IDC_PAYS_RATE));
        TypeRate(dialog, L"9");
        EXPECT_EQ(9.0, ClientReal(id, L"pay_agreement"));
        // Still the one message from before: the corrected rate is stored without another.
        EXPECT_EQ(1u, MessagesSeen().size());
        win::test::ClickDone(dialog);
    });
}

TEST_F(PaysDialogTest, GratuitousOkKeepsTheRateAndStoresTheTypeCurrencyAndDates) {
    const LONG id = AddCase(Daily, 50);
    RunOn(id, [&](HWND dialog) {
        win::test::ChooseComboItem(Item(dialog, IDC_PAYS_PAY_TYPE), 3);
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(L"4", ClientColumn(id, L"pay_type"));
    // The agreed fee is not cleared or set to zero by the change, so it is still there if the case
    // goes back to a paid arrangement.
    EXPECT_EQ(50.0, ClientReal(id, L"pay_agreement"));
}

// Codes the combo boxes have no item for (a file written by another tool) stay as stored,
// with the agreed fee, unless the user chooses another arrangement or currency. The lowest
// 32-bit code has no item either (its item number is not one less, beyond the range).
TEST_F(PaysDialogTest, UnknownCodesAndTheirFeeStayUnlessTheUserChoosesOthers) {
    struct Case {
        const char* name;
        LONG storedType;
        int chooseType;     // combo item, or -1 for none
        int chooseCurrency; // combo item, or -1 for none
        const wchar_t* type;
        const wchar_t* currency;
        double agreement;
    };
    // A choice replaces its own code and leaves the other: item 2 turns type 7 into 3 while
    // currency 5 stays, and item 1 turns the currency into 1 while type 7 stays. The lowest value
    // is written as a subtraction because 2147483648 is one above the largest 32-bit int.
    const Case cases[] = {
        {"untouched", 7, -1, -1, L"7", L"5", 500},
        {"arrangement chosen", 7, 2, -1, L"3", L"5", 500},
        {"currency chosen", 7, -1, 1, L"7", L"1", 500},
        {"lowest code untouched", -2147483647 - 1, -1, -1, L"-2147483648", L"5", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG id = AddCase(Daily, 500);
        {
            // The inner scope ends this record before the dialog's own record of the same case is
            // made.
            ClientRecord client(db(), id);
            client.set_pay_type(c.storedType);
            client.set_currency(5);
        }
        RunOn(id, [&](HWND dialog) {
            EXPECT_EQ(CB_ERR, SendDlgItemMessageW(dialog, IDC_PAYS_PAY_TYPE, CB_GETCURSEL, 0, 0))
                << "an unknown code shows no arrangement";
            // Item 0 is a real choice, so the mark for "none" is -1 and the test is for zero or
            // more.
            if (c.chooseType >= 0)
                win::test::ChooseComboItem(Item(dialog, IDC_PAYS_PAY_TYPE), c.chooseType);
            if (c.chooseCurrency >= 0)
                win::test::ChooseComboItem(Item(dialog, IDC_PAYS_CURRENCY), c.chooseCurrency);
            win::test::ClickDone(dialog);
        });
        EXPECT_EQ(c.type, ClientColumn(id, L"pay_type"));
        EXPECT_EQ(c.currency, ClientColumn(id, L"currency"));
        EXPECT_EQ(c.agreement, ClientReal(id, L"pay_agreement"));
    }
}

TEST_F(PaysDialogTest, AccountDatesAndTheirMarksAreStoredByOk) {
    const LONG id = AddCase(Fixed, 100);
    {
        // Each account date is a pair of columns, the date and a mark telling whether it counts;
        // the picker shows the mark as its check box. Only the decree pair is set here, so the
        // notice picker must open unchecked.
        ClientRecord client(db(), id);
        client.set_date_pay_decree(ShortDate(2004, 5, 6).c_str());
        client.set_pay_decree_pass(true);
    }
    RunOn(id, [&](HWND dialog) {
        bool isSet = false;
        EXPECT_EQ(ShortDate(2004, 5, 6), PickerDate(dialog, IDC_PAYS_DECREE_DATE, &isSet));
        EXPECT_TRUE(isSet);
        PickerDate(dialog, IDC_PAYS_NOTICE_DATE, &isSet);
        EXPECT_FALSE(isSet);

        win::test::SetPickerChecked(Item(dialog, IDC_PAYS_NOTICE_DATE), true);
        win::test::PickDate(Item(dialog, IDC_PAYS_NOTICE_DATE), 2005, 2, 3);
        // Takes the mark away from a date that was stored with one, the opposite of what happens
        // to the other two pickers.
        win::test::SetPickerChecked(Item(dialog, IDC_PAYS_DECREE_DATE), false);
        win::test::SetPickerChecked(Item(dialog, IDC_PAYS_FINAL_DATE), true);
        win::test::PickDate(Item(dialog, IDC_PAYS_FINAL_DATE), 2006, 7, 8);
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(ShortDate(2005, 2, 3), ClientColumn(id, L"date_pay_notice"));
    EXPECT_TRUE(ClientFlag(id, L"pay_notice_pass"));
    EXPECT_FALSE(ClientFlag(id, L"pay_decree_pass"));
    // The final date's picker is stored in date_pay_college, with pay_college as its mark.
    EXPECT_EQ(ShortDate(2006, 7, 8), ClientColumn(id, L"date_pay_college"));
    EXPECT_TRUE(ClientFlag(id, L"pay_college"));
}

TEST_F(PaysDialogTest, PaymentsAreListedByDateAndSummedWithThoseChargedOff) {
    const LONG id = AddCase(Fixed, 500);
    // March is added before January, so the list has to sort by date. The total is 49.5 + 100.5 =
    // 150.00: the payment charged off counts, and the 999 of the other case does not.
    AddPay(id, 49.5, ShortDate(2005, 3, 1), 12, true);
    AddPay(id, 100.5, ShortDate(2005, 1, 1), 7);
    AddPay(AddCase(Fixed, 1), 999, ShortDate(2005, 2, 1)); // another case's
    RunOn(id, [](HWND dialog) {
        const Table expected = {
            {ShortDate(2005, 1, 1), L"7", L"100.50", L"no"},
            {ShortDate(2005, 3, 1), L"12", L"49.50", L"yes"},
        };
        EXPECT_EQ(expected, Rows(List(dialog), 4));
        EXPECT_EQ(L"150.00", Text(dialog, IDC_PAYS_TOTAL_PAID));
        Snapshot("pays-with-payments");
        win::test::ClickDone(dialog);
    });
}

TEST_F(PaysDialogTest, AddEditAndDeleteWorkOnTheRememberedRow) {
    const LONG id = AddCase(Fixed, 500);
    const LONG other = AddCase(Fixed, 500);
    // Number and month agree in these rows (1 January, 2 February, 3 March), so the number shown
    // in the entry dialog tells which row was opened.
    AddPay(id, 10, ShortDate(2005, 1, 1), 1);
    AddPay(id, 20, ShortDate(2005, 2, 1), 2);
    AddPay(id, 30, ShortDate(2005, 3, 1), 3);
    AddPay(other, 5, ShortDate(2005, 1, 1));
    AddPay(other, 6, ShortDate(2005, 2, 1));
    AddPay(other, 7, ShortDate(2005, 3, 1));
    AddPay(AddCase(Fixed, 1), 8, ShortDate(2005, 1, 1));
    // With one payment, this case has no row 1 for the remembered position to fall on.
    const LONG single = AddCase(Fixed, 1);
    AddPay(single, 9, ShortDate(2005, 1, 1));

    RunOn(id, [&](HWND dialog) {
        // Add: a payment dated today, entered in the Pay dialog.
        OnNextDialog([](HWND entry) {
            // A new payment starts with the number 0.
            EXPECT_EQ(L"0", Text(entry, IDC_PAY_ENTRY_NUMBER));
            win::test::ReplaceText(GetDlgItem(entry, IDC_PAY_ENTRY_NUMBER), L"44");
            win::test::ReplaceText(GetDlgItem(entry, IDC_PAY_ENTRY_AMOUNT), L"40.25");
            win::test::ClickDone(entry);
        });
        // The click returns after the entry dialog has closed, so the list and total can be read
        // at once: 10 + 20 + 30 + 40.25 = 100.25.
        win::test::Click(Item(dialog, IDC_ADD));
        EXPECT_EQ(4u, Rows(List(dialog), 4).size());
        EXPECT_EQ(L"100.25", Text(dialog, IDC_PAYS_TOTAL_PAID));

        // Edit the second row (February).
        win::test::ClickListRow(List(dialog), 1);
        EXPECT_TRUE(Enabled(dialog, IDC_EDIT));
        OnNextDialog([](HWND entry) {
            EXPECT_EQ(L"2", Text(entry, IDC_PAY_ENTRY_NUMBER));
            win::test::ReplaceText(GetDlgItem(entry, IDC_PAY_ENTRY_AMOUNT), L"25");
            win::test::ClickDone(entry);
        });
        win::test::Click(Item(dialog, IDC_EDIT));
        // The selection must survive the refilling of the list after the edit.
        EXPECT_EQ(1, SelectedRow(List(dialog)));
        // The added payment bears today's date and so comes last, after the three of 2005.
        EXPECT_EQ((std::vector<double>{10, 25, 30, 40.25}), Amounts(Rows(List(dialog), 4)));

        // A double tap opens the row as Edit does.
        OnNextDialog([](HWND entry) {
            EXPECT_EQ(L"3", Text(entry, IDC_PAY_ENTRY_NUMBER));
            win::test::ClickDone(entry);
        });
        win::test::DoubleClickListRow(List(dialog), 2);
        // Lets the opened entry dialog run its queued actions before the next step touches the
        // list.
        win::test::ProcessEvents();

        // Delete, answered Yes: the row moving into the place is selected.
        win::test::ClickListRow(List(dialog), 1);
        // The answer must be in place before the click, as the confirmation is raised while Delete
        // is being handled.
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
        win::test::Click(Item(dialog, IDC_DELETE));
        win::test::StopAnsweringMessageBoxes();
        // The row of 25 is gone and 30 has moved up to position 1, which stays selected; the total
        // falls to 10 + 30 + 40.25 = 80.25.
        EXPECT_EQ((std::vector<double>{10, 30, 40.25}), Amounts(Rows(List(dialog), 4)));
        EXPECT_EQ(1, SelectedRow(List(dialog)));
        EXPECT_EQ(L"80.25", Text(dialog, IDC_PAYS_TOTAL_PAID));
        win::test::ClickDone(dialog);
    });
    // Over the whole run there was one message, the confirmation: adding, editing and opening by
    // double tap raised none.
    EXPECT_EQ(std::vector<std::wstring>{L"Confirm|Delete?"}, MessagesSeen());
    // Looks for the old amount and the edited one, so it also catches an edit that had left the
    // original row behind.
    EXPECT_EQ(0, CountRows(L"select id_pay from Pay where amount = 20 or amount = 25"));
    EXPECT_EQ(1, CountRows(L"select id_pay from Pay where amount = 30"));
    EXPECT_EQ(1, CountRows(L"select id_pay from Pay where n = 44 and amount = 40.25"));

    // The remembered row (1) holds for the next opening, for another case too...
    RunOn(other, [](HWND dialog) {
        EXPECT_EQ(1, SelectedRow(List(dialog)));
        EXPECT_TRUE(Enabled(dialog, IDC_EDIT));
        win::test::ClickDone(dialog);
    });
    // ...while a case with fewer rows has none selected, and Edit and Delete are
    // disabled.
    RunOn(single, [](HWND dialog) {
        EXPECT_EQ(-1, SelectedRow(List(dialog)));
        EXPECT_FALSE(Enabled(dialog, IDC_EDIT));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE));
        win::test::ClickDone(dialog);
    });
}

TEST_F(PaysDialogTest, DeletingTheLastRowLeavesNothingSelected) {
    const LONG id = AddCase(Fixed, 500);
    AddPay(id, 10, ShortDate(2005, 1, 1));
    AddPay(id, 20, ShortDate(2005, 2, 1));
    RunOn(id, [&](HWND dialog) {
        // Position 1 is the last of the two rows, so no row can move up into it once it is
        // deleted.
        win::test::ClickListRow(List(dialog), 1);
        // Answered No: nothing happens.
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDNO; });
        win::test::Click(Item(dialog, IDC_DELETE));
        EXPECT_EQ(2u, Rows(List(dialog), 4).size());
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
        // The row is not clicked again: the answer No left it selected.
        win::test::Click(Item(dialog, IDC_DELETE));
        win::test::StopAnsweringMessageBoxes();
        EXPECT_EQ(1u, Rows(List(dialog), 4).size());
        // The remembered position 1 now lies past the end of a list of one row, so the selection
        // is dropped and not moved to the row above.
        EXPECT_EQ(-1, SelectedRow(List(dialog)));
        EXPECT_FALSE(Enabled(dialog, IDC_EDIT));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE));
        EXPECT_EQ(L"10.00", Text(dialog, IDC_PAYS_TOTAL_PAID));
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(1, CountRows(L"select id_pay from Pay"));
}

TEST_F(PaysDialogTest, CaseManagementOpensOnTheCaseAndItsActionsChangeTheAmountDue) {
    const LONG id = AddCase(Daily, 50);
    AddAction(id, true);
    RunOn(id, [](HWND dialog) {
        EXPECT_EQ(L"50.00", Text(dialog, IDC_PAYS_DUE));
        OnNextDialog([](HWND management) {
            EXPECT_EQ(L"Case management", win::test::ProgramWindowTitle());
            // Queued from inside the management dialog's actions, just before the click on Add
            // that opens the action dialog. The three dialogs are nested, and each set of actions
            // serves the next one to open.
            OnNextDialog([](HWND action) { win::test::ClickDone(action); });
            win::test::Click(GetDlgItem(management, IDC_ADD)); // a billable action of today
            win::test::ClickDone(management);
        });
        win::test::Click(Item(dialog, IDC_PAYS_ACTIONS));
        // The open Pays dialog counts again once case management closes: two billable actions at
        // 50 make 100.00.
        EXPECT_EQ(L"2", Text(dialog, IDC_PAYS_COUNT));
        EXPECT_EQ(L"100.00", Text(dialog, IDC_PAYS_DUE));
        win::test::ClickDone(dialog);
    });
}

} // namespace

namespace {

// Another program changes the case's payments while the dialog lists them: Edit and Delete act
// on the payment whose row the user chose, found again by its id; a chosen payment that is gone
// is told, nothing else is touched, and the list shows what the file holds.
TEST_F(PaysDialogTest, EditAndDeleteActOnTheChosenPaymentWhateverAnotherProgramChanged) {
    struct Case {
        const char* name;
        bool deletesTheChosen; // else inserts a payment dated before it
        int command;
        std::vector<double> amountsAfter; // in the file, in date order
    };
    // The inserted payment is dated February, so the chosen March payment moves from position 1 to
    // 2. Acting by position would hit the 7: an edit would leave 10, 25, 30, 40 and a delete 10,
    // 30, 40. In the last two cases March is already gone, and April's 40, now at position 1, must
    // stay untouched.
    const Case cases[] = {
        {"Edit after an insert", false, IDC_EDIT, {10, 7, 25, 40}},
        {"Delete after an insert", false, IDC_DELETE, {10, 7, 40}},
        {"Edit after a delete", true, IDC_EDIT, {10, 40}},
        {"Delete after a delete", true, IDC_DELETE, {10, 40}},
    };
    const std::string file = folder_.File("vadex.cdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG id = AddCase(Fixed, 100);
        const LONG january = AddPay(id, 10, L"2024-01-01", 1);
        const LONG march = AddPay(id, 30, L"2024-03-01", 3);
        AddPay(id, 40, L"2024-04-01", 4);
        std::vector<std::wstring> told;
        std::vector<std::wstring> entryShowed;
        RunOn(id, [&](HWND dialog) {
            // The choice is made before the other program writes, while position 1 is still March.
            win::test::ClickListRow(List(dialog), 1);
            ASSERT_TRUE(RunAsAnotherProgram(
                file,
                c.deletesTheChosen
                    ? "delete from Pay where id_pay = " + std::to_string(march) + ";\n"
                    : CopyRowStatement("Pay", "id_pay", january,
                                       "id_pay = 1000, amount = 7, pay_date = '2024-02-01'")));
            // Only Edit opens an entry dialog, so nothing is queued for Delete.
            if (c.command == IDC_EDIT)
                OnNextDialog([&](HWND entry) {
                    entryShowed.push_back(Text(entry, IDC_PAY_ENTRY_NUMBER));
                    win::test::ReplaceText(GetDlgItem(entry, IDC_PAY_ENTRY_AMOUNT), L"25");
                    win::test::ClickDone(entry);
                });
            // Confirmations are answered Yes and not recorded, so told holds just the messages
            // about a payment that is gone.
            win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& box) {
                if (box.text != L"Delete?")
                    told.push_back(box.text);
                return box.text == L"Delete?" ? IDYES : IDOK;
            });
            win::test::Click(Item(dialog, c.command));
            win::test::StopAnsweringMessageBoxes();
            if (c.deletesTheChosen) {
                // For a missing payment Edit must not open the entry dialog, so its queued actions
                // are still waiting; Delete had queued none.
                EXPECT_EQ(c.command == IDC_EDIT ? 1u : 0u, win::test::PendingDialogActions());
                // Left in the queue, these actions would run on the next case's Pays dialog.
                win::test::ClearDialogActions(); // the entry awaited never opened
            }
            EXPECT_EQ(c.amountsAfter, Amounts(Rows(List(dialog), 4)));
            win::test::ClickDone(dialog);
        });
        EXPECT_EQ(c.deletesTheChosen ? 1u : 0u, told.size());
        if (!told.empty()) {
            EXPECT_NE(std::wstring::npos, told[0].find(L"payment you chose"));
        }
        // The entry dialog showed number 3, so the edit opened the March payment and not the one
        // now in its old position.
        if (c.command == IDC_EDIT && !c.deletesTheChosen)
            EXPECT_EQ(std::vector<std::wstring>{L"3"}, entryShowed);
        else
            EXPECT_TRUE(entryShowed.empty());
        std::vector<double> inFile;
        // Reads the payments again through a list of its own, so the file is compared with the
        // expected amounts apart from what the dialog displayed.
        PayList pays(db(), id);
        for (pays.Open(); !pays.IsEOF(); pays.MoveNext())
            inFile.push_back(pays.Current()->get_amount());
        pays.Close();
        EXPECT_EQ(c.amountsAfter, inFile);
    }
}

} // namespace
