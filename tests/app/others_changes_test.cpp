// Another program's (or user's) changes appear in the case list within a second, unasked: the
// chosen case stays selected on its line of the screen, and nothing is refilled under an open
// dialog of the list. On the file and, in the server run, on the server.
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "platform/adoce/adoce.h"
#include "platform/ole/ole.h"
#include "platform/win/commctrl.h"
#include "platform/win_test/test_hook.h"
#include "tests/app/case_list_probe.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/another_program.h"
#include "ui/case_management_dialog.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace case_list_probe;

class OthersChangesTest : public ProgramFileTest {
protected:
    void SetUp() override {
        ProgramFileTest::SetUp();
        for (int day = 0; day < kCases; ++day) {
            ClientRecord client(g_database);
            char date[16];
            std::snprintf(date, sizeof date, "2006-%02d-%02d", 1 + day / 28, 1 + day % 28);
            client.set_date_case(std::wstring(date, date + 10).c_str());
            client.set_lname((L"Case" + std::to_wstring(day)).c_str());
            ids_.push_back(client.Id());
        }
    }
    // Scrolls the list to top and chooses the row.
    static void Choose(HWND window, int top, int row) {
        SendMessageW(List(window), LVM_ENSUREVISIBLE, kCases - 1, FALSE);
        SendMessageW(List(window), LVM_ENSUREVISIBLE, top, FALSE);
        win::test::ProcessEvents();
        win::test::ClickListRow(List(window), row);
        win::test::ProcessEvents();
    }
    void RunCaseList(std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions](HWND window) {
            actions(window);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }
    std::string Earlier(const std::string& lname) const {
        return CopyRowStatement("Client", "id_client", ids_[0],
                                "id_client = 1000, date_case = '2005-06-01', lname = '" + lname +
                                    "'");
    }

    static constexpr int kCases = 60;
    std::vector<LONG> ids_;
};

TEST_F(OthersChangesTest, ANewCaseAppearsWithinASecondAndTheChosenCaseStaysOnItsLine) {
    RunCaseList([&](HWND window) {
        Choose(window, 20, 30);
        const int top = Top(window);
        const int chosen = Selected(window);
        ASSERT_EQ(30, chosen);
        ASSERT_GT(chosen, top);
        const std::wstring name = Client(window, chosen);
        ASSERT_TRUE(RunAsAnotherProgram(data_.NarrowLocation(), Earlier("Newcomer")));
        const double took = WaitFor([&] { return Count(window) == kCases + 1; }, 3000);
        ASSERT_EQ(kCases + 1, Count(window));
        EXPECT_LT(took, 1000.0) << "shown within a second";
        EXPECT_EQ(L"Newcomer", Client(window, 0).substr(0, 8));
        EXPECT_EQ(chosen + 1, Selected(window)) << "the chosen case, one row further down";
        EXPECT_EQ(name, Client(window, Selected(window)));
        EXPECT_EQ(top + 1, Top(window)) << "on the same line of the screen";
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_EDIT)));
    });
}

TEST_F(OthersChangesTest, TheChosenCaseDeletedElsewhereLeavesNoSelection) {
    RunCaseList([&](HWND window) {
        Choose(window, 0, 3);
        ASSERT_EQ(3, Selected(window));
        ASSERT_TRUE(RunAsAnotherProgram(
            data_.NarrowLocation(),
            "delete from Client where id_client = " + std::to_string(ids_[3]) + ";\n"));
        WaitFor([&] { return Count(window) == kCases - 1; }, 3000);
        ASSERT_EQ(kCases - 1, Count(window));
        EXPECT_EQ(-1, Selected(window));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_EDIT)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_DELETE)));
    });
}

// Under the editor the list stays as it is; once the editor is closed, the change shows.
TEST_F(OthersChangesTest, NothingIsRefilledUnderAnOpenEditor) {
    RunCaseList([&](HWND window) {
        Choose(window, 0, 2);
        int underTheEditor = -1;
        win::test::OnNextDialog([&](HWND editor) {
            WaitFor([] { return false; }, 1200);
            underTheEditor = Count(window);
            win::test::ClickDone(editor);
        });
        // The change comes just before the editor opens (a file another program writes is
        // held by the open editor's reads).
        ASSERT_TRUE(RunAsAnotherProgram(data_.NarrowLocation(), Earlier("Meanwhile")));
        win::test::Click(GetDlgItem(window, IDC_EDIT));
        EXPECT_EQ(kCases, underTheEditor);
        WaitFor([&] { return Count(window) == kCases + 1; }, 3000);
        EXPECT_EQ(kCases + 1, Count(window));
    });
}

// On a server, the refill that another user's change brings costs two round trips until its
// rows are on the screen (the list's cases, then the rows shown, read together), and Edit on a
// row shown a few more until the editor is shown (its case's twelve actions read together).
TEST_F(OthersChangesTest, OnAServerARefillAndAnEditorCostAFewRoundTrips) {
    if (!data_.Server())
        GTEST_SKIP() << "round trips are a server's";
    for (int action = 0; action < 12; ++action) // the editor reads each of them
        WorkDayRecord(g_database, ids_[2]).set_action(L"Court hearing");
    RunCaseList([&](HWND window) {
        Choose(window, 0, 2);
        ASSERT_TRUE(RunAsAnotherProgram(data_.NarrowLocation(), Earlier("Newcomer")));
        std::int64_t before = adoce::ServerRoundTrips();
        WaitFor([&] { return Count(window) == kCases + 1; }, 3000);
        ASSERT_EQ(kCases + 1, Count(window));
        EXPECT_EQ(L"Newcomer", Client(window, 0).substr(0, 8));
        EXPECT_LE(adoce::ServerRoundTrips() - before, 2);
        std::int64_t toEditor = -1;
        win::test::OnNextDialog([&](HWND editor) {
            toEditor = adoce::ServerRoundTrips() - before;
            win::test::ClickDone(editor);
        });
        before = adoce::ServerRoundTrips();
        win::test::Click(GetDlgItem(window, IDC_EDIT));
        EXPECT_GE(toEditor, 0);
        EXPECT_LE(toEditor, 10);
    });
}

// Two users edit the same case: B (another program) changes the judge and the court
// while A's editor is open, and A changes the judge and the last name. A's OK asks about the
// judge alone, showing both values, keeps the one A chooses, keeps B's court, and saves A's last
// name. On a file, B's write waits until A's editor waits for its user.
TEST_F(OthersChangesTest, TheSecondOkShowsBothJudgesAndKeepsWhatOnlyOneChanged) {
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "A keeps his" : "A keeps B's");
        const LONG id = ids_[5];
        {
            ClientRecord client(g_database, id);
            client.set_judge(L"Before");
            client.set_investigator(L"District");
        }
        std::vector<std::wstring> asked;
        win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& box) {
            asked.push_back(box.text);
            return answer;
        });
        RunCaseList([&](HWND window) {
            Choose(window, 0, 5); // the sixth case by date
            win::test::OnNextDialog([&](HWND editor) {
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_JUDGE), L"Judge A");
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Surname A");
                EXPECT_TRUE(RunAsAnotherProgram(
                    data_.NarrowLocation(),
                    "update Client set judge = 'Judge B', investigator = 'Court B' where "
                    "id_client = " +
                        std::to_string(id) + ";\n",
                    win::test::ProcessEvents));
                WaitFor([] { return false; }, 300);
                win::test::ClickDone(editor);
            });
            win::test::Click(GetDlgItem(window, IDC_EDIT));
        });
        ClientRecord client(g_database, id);
        EXPECT_STREQ(answer == IDYES ? L"Judge A" : L"Judge B", client.get_judge());
        EXPECT_STREQ(L"Court B", client.get_investigator());
        EXPECT_STREQ(L"Surname A", client.get_lname());
        ASSERT_EQ(1u, asked.size());
        EXPECT_NE(std::wstring::npos, asked[0].find(L"Yours: \"Judge A\"\nTheirs: \"Judge B\""))
            << ole::ToUtf8(asked[0]);
    }
}

// The Pays and Case management lists show another user's new payment or action within a
// second, unasked, with the chosen row still chosen where it went (the new rows come first).
TEST_F(OthersChangesTest, PaysAndActionsShowAnotherUsersRowWithinASecond) {
    const LONG id = ids_[3];
    LONG firstPay = 0, firstAction = 0;
    {
        PayRecord pay(g_database, id);
        pay.set_amount(10);
        firstPay = pay.Id();
        WorkDayRecord action(g_database, id);
        action.set_action(L"Court hearing");
        firstAction = action.Id();
    }
    const struct {
        const char* name;
        int button, list;
        std::string added;
    } dialogs[] = {
        {"Pays", IDC_EDITOR_PAYS, IDC_PAYS_LIST,
         CopyRowStatement("Pay", "id_pay", firstPay,
                          "id_pay = 1000, amount = 77, pay_date = '2000-01-01'")},
        {"Case management", IDC_EDITOR_CASE_MANAGEMENT, IDC_ACTION_LIST,
         CopyRowStatement("WorkDay", "id_workday", firstAction,
                          "id_workday = 1000, workday_date = '2001-01-01'")},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        int before = -1, after = -1, chosen = -2;
        double took = 0;
        RunCaseList([&](HWND window) {
            Choose(window, 0, 3);
            win::test::OnNextDialog([&](HWND editor) {
                win::test::OnNextDialog([&](HWND lists) {
                    HWND list = GetDlgItem(lists, dialog.list);
                    before = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                    SelectListRow(list, 0, true); // the dialog may stand below the screen
                    EXPECT_TRUE(RunAsAnotherProgram(data_.NarrowLocation(), dialog.added,
                                                    win::test::ProcessEvents));
                    took = WaitFor(
                        [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > before; }, 3000);
                    after = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                    const int row = static_cast<int>(SendMessageW(
                        list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                    chosen = row < 0 ? -1 : static_cast<int>(ListRowId(list, row));
                    win::test::ClickDone(lists);
                });
                win::test::Click(GetDlgItem(editor, dialog.button));
                win::test::ClickDone(editor);
            });
            win::test::Click(GetDlgItem(window, IDC_EDIT));
        });
        EXPECT_EQ(1, before);
        EXPECT_EQ(2, after);
        EXPECT_LT(took, 1000.0) << "shown within a second";
        EXPECT_EQ(dialog.button == IDC_EDITOR_PAYS ? firstPay : firstAction, chosen)
            << "the chosen row stays chosen";
    }
}

// An editor whose case another user changes says so within a second, in a line of its own and
// not in a box in the way, naming the fields; what the user typed stays as typed.
TEST_F(OthersChangesTest, AnOpenEditorSaysAnotherUserChangedItsCase) {
    const LONG id = ids_[2];
    std::wstring line, judge;
    bool lineHidden = false, shown = false;
    RunCaseList([&](HWND window) {
        Choose(window, 0, 2);
        win::test::OnNextDialog([&](HWND editor) {
            HWND said = GetDlgItem(editor, IDC_EDITOR_CHANGED_ELSEWHERE);
            lineHidden = !IsWindowVisible(said);
            win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_JUDGE), L"Typed by A");
            EXPECT_TRUE(RunAsAnotherProgram(
                data_.NarrowLocation(),
                "update Client set investigator = 'Court B' where id_client = " +
                    std::to_string(id) + ";\n",
                win::test::ProcessEvents));
            WaitFor([&] { return IsWindowVisible(said) != FALSE; }, 3000);
            shown = IsWindowVisible(said);
            line = win::test::WindowText(said);
            judge = win::test::WindowText(GetDlgItem(editor, IDC_EDITOR_JUDGE));
            EXPECT_EQ(0u, win::test::MessageBoxesSeen().size()) << "no box in the way";
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_EDIT));
    });
    EXPECT_TRUE(lineHidden) << "nothing to say at first";
    EXPECT_TRUE(shown);
    EXPECT_EQ(L"Another user changed this case (Court). OK keeps what you typed, and asks where "
              L"you both changed a field.",
              line);
    EXPECT_EQ(L"Typed by A", judge);
    ClientRecord client(g_database, id);
    EXPECT_STREQ(L"Typed by A", client.get_judge());
    EXPECT_STREQ(L"Court B", client.get_investigator()) << "the other's change kept";
}

} // namespace
