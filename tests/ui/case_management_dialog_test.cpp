// The Case management dialog driven as a user: the actions by date, the counts, Add, Edit and
// Delete on the row shown, and the remembered row shared by every opening of the dialog.
#include "tests/support/another_program.h"
#include "tests/ui/case_dialogs_fixture.h"
#include "ui/action_dialog.h"
#include "ui/case_management_dialog.h"
#include "ui/resources.h"

#include <functional>

namespace {

using Table = std::vector<std::vector<std::wstring>>;

class CaseManagementTest : public CaseDialogsTest {
protected:
    void SetUp() override {
        CaseDialogsTest::SetUp();
        client_ = AddCase(L"Smith");
    }
    // Runs the dialog on the case with the given user actions, which must end it.
    void RunOn(LONG idClient, std::function<void(HWND)> actions) {
        ClientRecord client(db(), idClient);
        win::test::OnNextDialog(std::move(actions));
        ShowCaseManagementDialog(nullptr, &client);
    }
    void RunOn(std::function<void(HWND)> actions) { RunOn(client_, std::move(actions)); }
    static HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_ACTION_LIST); }
    // Three actions stored out of date order: March, January (not billable), February.
    void AddThreeActions() {
        march_ = AddAction(client_, ShortDate(2005, 3, 1).c_str(), L"court");
        january_ = AddAction(client_, ShortDate(2005, 1, 1).c_str(), L"case investigation ", false);
        february_ = AddAction(client_, ShortDate(2005, 2, 1).c_str(), L"document preparation");
    }
    bool ActionExists(LONG id) {
        return CountRows(L"select id_workday from WorkDay where id_workday = " +
                         std::to_wstring(id)) == 1;
    }

    LONG client_ = 0;
    LONG march_ = 0, january_ = 0, february_ = 0;
};

TEST_F(CaseManagementTest, CaseWithoutActionsShowsAnEmptyListDisabledButtonsAndZeroCounts) {
    RunOn([](HWND dialog) {
        EXPECT_TRUE(Rows(List(dialog), 3).empty());
        EXPECT_FALSE(Enabled(dialog, IDC_EDIT));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE));
        EXPECT_TRUE(Enabled(dialog, IDC_ADD));
        EXPECT_EQ(L"0", Text(dialog, IDC_ACTION_COUNT));
        EXPECT_EQ(L"0", Text(dialog, IDC_BILLABLE_DAY_COUNT));
        // Edit with nothing to edit opens nothing.
        win::test::Click(GetDlgItem(dialog, IDC_EDIT));
        SendMessageW(dialog, WM_COMMAND, IDC_EDIT, 0);
        EXPECT_EQ(dialog, win::test::TopDialog());
        win::test::ClickDone(dialog);
    });
}

TEST_F(CaseManagementTest, ListsActionsByDateWithTheirBillableMark) {
    AddThreeActions();
    RunOn([](HWND dialog) {
        const Table expected = {
            {ShortDate(2005, 1, 1), L"case investigation ", L"no"},
            {ShortDate(2005, 2, 1), L"document preparation", L"yes"},
            {ShortDate(2005, 3, 1), L"court", L"yes"},
        };
        EXPECT_EQ(expected, Rows(List(dialog), 3));
        EXPECT_EQ(L"3", Text(dialog, IDC_ACTION_COUNT));
        EXPECT_EQ(L"2", Text(dialog, IDC_BILLABLE_DAY_COUNT));
        win::test::ClickDone(dialog);
    });
}

TEST_F(CaseManagementTest, AddThenOkAddsATodayBillableRowAndRaisesBothCounts) {
    AddThreeActions();
    RunOn([this](HWND dialog) {
        win::test::OnNextDialog([this](HWND action) {
            // The row is in the file before the Action dialog shows it.
            EXPECT_EQ(4, CountRows(L"select id_workday from WorkDay"));
            EXPECT_EQ(Today(), PickerDate(action, IDC_ACTION_DATE));
            EXPECT_TRUE(Checked(action, IDC_ACTION_BILLABLE));
            win::test::ClickDone(action);
        });
        win::test::Click(GetDlgItem(dialog, IDC_ADD));
        const Table rows = Rows(List(dialog), 3);
        ASSERT_EQ(4u, rows.size());
        EXPECT_EQ((std::vector<std::wstring>{Today(), L"", L"yes"}), rows.back());
        EXPECT_EQ(L"4", Text(dialog, IDC_ACTION_COUNT));
        EXPECT_EQ(L"3", Text(dialog, IDC_BILLABLE_DAY_COUNT));
        win::test::ClickDone(dialog);
    });
    ClientRecord client(db(), client_);
    EXPECT_EQ(4, client.CountActions());
    EXPECT_EQ(3, client.CountBillableDays());
}

// The earliest action stands first, whatever its place in the file, and Edit and Delete act on
// that very action.
TEST_F(CaseManagementTest, EditAndDeleteActOnTheRowShown) {
    AddThreeActions();
    RunOn([this](HWND dialog) {
        win::test::ClickListRow(List(dialog), 0);
        EXPECT_TRUE(Enabled(dialog, IDC_EDIT));
        EXPECT_TRUE(Enabled(dialog, IDC_DELETE));
        win::test::OnNextDialog([](HWND action) {
            EXPECT_EQ(ShortDate(2005, 1, 1), PickerDate(action, IDC_ACTION_DATE));
            EXPECT_EQ(L"case investigation ", Text(action, IDC_ACTION_TEXT));
            win::test::ReplaceText(GetDlgItem(action, IDC_ACTION_TEXT), L"witness hearing");
            win::test::ClickDone(action);
        });
        win::test::Click(GetDlgItem(dialog, IDC_EDIT));
        EXPECT_STREQ(L"witness hearing", WorkDayRecord(db(), client_, january_).get_action());
        EXPECT_EQ(L"witness hearing", Rows(List(dialog), 3)[0][1]);

        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen& box) {
            EXPECT_EQ(L"Delete?", box.text);
            EXPECT_EQ(L"Confirm", box.caption);
            return IDYES;
        });
        win::test::Click(GetDlgItem(dialog, IDC_DELETE));
        win::test::StopAnsweringMessageBoxes();
        EXPECT_FALSE(ActionExists(january_));
        EXPECT_TRUE(ActionExists(february_));
        EXPECT_TRUE(ActionExists(march_));
        // The remembered index stays: the row that moved into its place is selected.
        const Table rows = Rows(List(dialog), 3);
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(0, SelectedRow(List(dialog)));
        EXPECT_EQ(L"document preparation", rows[0][1]);
        EXPECT_EQ(L"2", Text(dialog, IDC_ACTION_COUNT));
        EXPECT_EQ(L"2", Text(dialog, IDC_BILLABLE_DAY_COUNT));
        win::test::ClickDone(dialog);
    });
}

TEST_F(CaseManagementTest, DeleteAnsweredNoDeletesNothing) {
    AddThreeActions();
    RunOn([this](HWND dialog) {
        win::test::ClickListRow(List(dialog), 2);
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDNO; });
        win::test::Click(GetDlgItem(dialog, IDC_DELETE));
        win::test::StopAnsweringMessageBoxes();
        EXPECT_EQ(1u, win::test::MessageBoxesSeen().size());
        EXPECT_EQ(3u, Rows(List(dialog), 3).size());
        EXPECT_TRUE(ActionExists(march_));
        win::test::ClickDone(dialog);
    });
}

TEST_F(CaseManagementTest, ClearingBillableShowsNoAndLowersOnlyTheDayCount) {
    AddThreeActions();
    RunOn([](HWND dialog) {
        win::test::ClickListRow(List(dialog), 2); // March, billable
        win::test::OnNextDialog([](HWND action) {
            win::test::Click(GetDlgItem(action, IDC_ACTION_BILLABLE));
            win::test::ClickDone(action);
        });
        win::test::Click(GetDlgItem(dialog, IDC_EDIT));
        EXPECT_EQ(L"no", Rows(List(dialog), 3)[2][2]);
        EXPECT_EQ(L"3", Text(dialog, IDC_ACTION_COUNT));
        EXPECT_EQ(L"1", Text(dialog, IDC_BILLABLE_DAY_COUNT));
        win::test::ClickDone(dialog);
    });
    EXPECT_FALSE(WorkDayRecord(db(), client_, march_).get_count());
}

TEST_F(CaseManagementTest, DoubleTapOnARowEditsThatRow) {
    AddThreeActions();
    RunOn([](HWND dialog) {
        bool opened = false;
        win::test::OnNextDialog([&opened](HWND action) {
            opened = true;
            EXPECT_EQ(ShortDate(2005, 2, 1), PickerDate(action, IDC_ACTION_DATE));
            win::test::ClickDone(action);
        });
        win::test::DoubleClickListRow(List(dialog), 1);
        win::test::ProcessEvents(); // the posted Edit command
        EXPECT_TRUE(opened);
        win::test::ClickDone(dialog);
    });
}

// The remembered row belongs to the process: the next opening, for this or another case,
// selects the row at the same index when there is one.
TEST_F(CaseManagementTest, RememberedRowIsKeptAcrossOpeningsAndCases) {
    AddThreeActions();
    RunOn([](HWND dialog) {
        win::test::ClickListRow(List(dialog), 1);
        win::test::ClickDone(dialog);
    });
    RunOn([](HWND dialog) {
        EXPECT_EQ(1, SelectedRow(List(dialog)));
        EXPECT_TRUE(Enabled(dialog, IDC_EDIT));
        win::test::ClickDone(dialog);
    });

    const LONG other = AddCase(L"Jones");
    AddAction(other, ShortDate(2006, 1, 1).c_str(), L"court");
    AddAction(other, ShortDate(2006, 1, 2).c_str(), L"court");
    RunOn(other, [](HWND dialog) {
        EXPECT_EQ(1, SelectedRow(List(dialog)));
        win::test::ClickDone(dialog);
    });
    // A case with fewer rows selects nothing and leaves Edit and Delete disabled.
    const LONG short_ = AddCase(L"Brown");
    AddAction(short_, ShortDate(2006, 1, 1).c_str(), L"court");
    RunOn(short_, [](HWND dialog) {
        EXPECT_EQ(0, SelectedCount(List(dialog)));
        EXPECT_FALSE(Enabled(dialog, IDC_EDIT));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE));
        win::test::ClickDone(dialog);
    });
}

TEST_F(CaseManagementTest, DeletingTheLastRowLeavesNothingSelected) {
    AddThreeActions();
    RunOn([](HWND dialog) {
        win::test::ClickListRow(List(dialog), 2);
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
        win::test::Click(GetDlgItem(dialog, IDC_DELETE));
        win::test::StopAnsweringMessageBoxes();
        EXPECT_EQ(2u, Rows(List(dialog), 3).size());
        EXPECT_EQ(0, SelectedCount(List(dialog)));
        EXPECT_FALSE(Enabled(dialog, IDC_EDIT));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE));
        win::test::ClickDone(dialog);
    });
    EXPECT_FALSE(ActionExists(march_));
}

// The list reports its selection to the dialog, which remembers the row and updates the
// buttons; a tap below the rows clears the selection but not the remembered row.
TEST_F(CaseManagementTest, TapBelowTheRowsDisablesTheButtonsButKeepsTheRememberedRow) {
    AddThreeActions();
    RunOn([this](HWND dialog) {
        win::test::ClickListRow(List(dialog), 1);
        win::test::ClickListRow(List(dialog), -1);
        EXPECT_EQ(0, SelectedCount(List(dialog)));
        EXPECT_FALSE(Enabled(dialog, IDC_EDIT));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE));
        // The Delete command still reaches the remembered row (February).
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
        SendMessageW(dialog, WM_COMMAND, IDC_DELETE, 0);
        win::test::StopAnsweringMessageBoxes();
        EXPECT_FALSE(ActionExists(february_));
        win::test::ClickDone(dialog);
    });
}

} // namespace

namespace {

// Another program changes the case's actions while the dialog lists them: Edit and Delete act
// on the action whose row the user chose, found again by its id; a chosen action that is gone
// is told, nothing else is touched, and the list shows what the file holds.
TEST_F(CaseManagementTest, EditAndDeleteActOnTheChosenActionWhateverAnotherProgramChanged) {
    struct Case {
        const char* name;
        bool deletesTheChosen; // else inserts an action dated before it
        int command;
        std::vector<std::wstring> actionsAfter; // in the file, in date order
    };
    const Case cases[] = {
        {"Edit after an insert",
         false,
         IDC_EDIT,
         {L"case investigation ", L"outsider", L"witness hearing", L"court"}},
        {"Delete after an insert",
         false,
         IDC_DELETE,
         {L"case investigation ", L"outsider", L"court"}},
        {"Edit after a delete", true, IDC_EDIT, {L"case investigation ", L"court"}},
        {"Delete after a delete", true, IDC_DELETE, {L"case investigation ", L"court"}},
    };
    const std::string file = folder_.File("vadex.cdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunAsAnotherProgram(file, "delete from WorkDay;\n"));
        AddThreeActions(); // January, February (chosen), March
        std::vector<std::wstring> told;
        std::vector<std::wstring> dialogShowed;
        RunOn([&](HWND dialog) {
            win::test::ClickListRow(List(dialog), 1);
            ASSERT_TRUE(RunAsAnotherProgram(
                file,
                c.deletesTheChosen
                    ? "delete from WorkDay where id_workday = " + std::to_string(february_) + ";\n"
                    : CopyRowStatement("WorkDay", "id_workday", january_,
                                       "id_workday = 1000, action = 'outsider', "
                                       "workday_date = '2005-01-15'")));
            if (c.command == IDC_EDIT)
                win::test::OnNextDialog([&](HWND action) {
                    dialogShowed.push_back(Text(action, IDC_ACTION_TEXT));
                    win::test::ReplaceText(GetDlgItem(action, IDC_ACTION_TEXT), L"witness hearing");
                    win::test::ClickDone(action);
                });
            win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& box) {
                if (box.text != L"Delete?")
                    told.push_back(box.text);
                return box.text == L"Delete?" ? IDYES : IDOK;
            });
            win::test::Click(GetDlgItem(dialog, c.command));
            win::test::StopAnsweringMessageBoxes();
            if (c.deletesTheChosen) {
                EXPECT_EQ(c.command == IDC_EDIT ? 1u : 0u, win::test::PendingDialogActions());
                win::test::ClearDialogActions(); // the action awaited never opened
            }
            std::vector<std::wstring> shown;
            for (const auto& row : Rows(List(dialog), 2))
                shown.push_back(row[1]);
            EXPECT_EQ(c.actionsAfter, shown);
            win::test::ClickDone(dialog);
        });
        EXPECT_EQ(c.deletesTheChosen ? 1u : 0u, told.size());
        if (!told.empty()) {
            EXPECT_NE(std::wstring::npos, told[0].find(L"action you chose"));
        }
        if (c.command == IDC_EDIT && !c.deletesTheChosen)
            EXPECT_EQ(std::vector<std::wstring>{L"document preparation"}, dialogShowed);
        else
            EXPECT_TRUE(dialogShowed.empty());
        std::vector<std::wstring> inFile;
        ClientRecord client(db(), client_);
        WorkDayList actions(client.WorkDays());
        for (actions.Open(L"workday_date"); !actions.IsEOF(); actions.MoveNext())
            inFile.push_back(actions.Current()->get_action());
        actions.Close();
        EXPECT_EQ(c.actionsAfter, inFile);
    }
}

} // namespace
