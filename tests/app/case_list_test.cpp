// The case list driven as a user: the rows and their texts, Add, Edit and Delete on the
// remembered row, the buttons, the wait cursor of a refill and Exit; its size and columns.
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"
#include "platform/files/settings.h"
#include "platform/win/commctrl.h"
#include "platform/win/commdlg.h"
#include "platform/win/zoom.h"
#include "platform/win_test/test_hook.h"
#include "storage/client_list.h"
#include "storage/database.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/another_program.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::wstring>;
using Table = std::vector<Row>;

class CaseListTest : public ProgramFileTest {
protected:
    // Runs the case list with the given user actions, which end with Exit; answers the
    // window's result.
    INT_PTR RunCaseList(std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions](HWND window) {
            actions(window);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        return RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }

    LONG AddCase(LPCWSTR date, LPCWSTR lname, LPCWSTR fname = L"", LPCWSTR mname = L"",
                 bool company = false) {
        ClientRecord client(g_database);
        client.set_date_case(date);
        client.set_lname(lname);
        client.set_fname(fname);
        client.set_mname(mname);
        client.set_juvenile(company);
        return client.Id();
    }
    int CaseCount() {
        DbRecordset rows(g_database->Connection());
        if (!rows.Open(L"select id_client from Client", adOpenForwardOnly, adLockReadOnly))
            return -1;
        int count = 0;
        for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext())
            ++count;
        return count;
    }
    static std::wstring ShortDate(int year, int month, int day) {
        return ole::FormatShortDate(year, month, day);
    }
    static std::wstring Today() {
        WCHAR today[50];
        TodayShortDate(today, 50);
        return today;
    }

    static HWND List(HWND window) { return GetDlgItem(window, IDC_CASE_LIST); }
    static Table Rows(HWND window) { return win::test::ListRows(List(window), 5); }
    static int SelectedRow(HWND window) {
        return static_cast<int>(
            SendMessageW(List(window), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    static bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)); }
    static void AnswerDelete(int answer) {
        win::test::AnswerMessageBoxes([answer](const win::test::MessageBoxSeen& box) {
            EXPECT_EQ(L"Delete?", box.text);
            EXPECT_EQ(L"Confirm", box.caption);
            return answer;
        });
    }
};

TEST_F(CaseListTest, NewDatabaseShowsAnEmptyListAndEditDoesNothing) {
    const INT_PTR result = RunCaseList([](HWND window) {
        EXPECT_EQ(L"Lexora", win::test::ProgramWindowTitle());
        EXPECT_TRUE(Rows(window).empty());
        EXPECT_TRUE(Enabled(window, IDC_ADD));
        EXPECT_FALSE(Enabled(window, IDC_EDIT));
        EXPECT_FALSE(Enabled(window, IDC_DELETE));
        win::test::ClickMenuItem(window, IDC_EDIT);
        win::test::ProcessEvents();
        EXPECT_EQ(window, win::test::TopDialog());
        // The Tools and Help items are there; nothing of theirs is asked here.
    });
    EXPECT_EQ(0, result);
}

// The File menu names the open database, a line that cannot be chosen: the file's path, or on a
// server its database and host (never a password).
TEST_F(CaseListTest, TheFileMenuNamesTheOpenDatabase) {
    std::wstring line;
    bool choosable = true;
    RunCaseList([&](HWND window) {
        line = win::test::MenuItemText(window, IDM_DATABASE_SHOWN);
        choosable = win::test::MenuItemEnabled(window, IDM_DATABASE_SHOWN);
    });
    EXPECT_EQ(L"Database: " + adoce::LocationForPeople(data_.Location()), line);
    EXPECT_NE(std::wstring::npos, line.find(data_.Server() ? L"lexora_test" : L"vadex.cdb"));
    EXPECT_FALSE(choosable);
}

// Add creates the case before the editor opens; leaving the editor at once keeps a case with
// its defaults.
TEST_F(CaseListTest, AddAndLeaveAtOnceListsADefaultCase) {
    RunCaseList([this](HWND window) {
        win::test::OnNextDialog([this](HWND editor) {
            EXPECT_EQ(1, CaseCount());
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_ADD));
        const Table expected = {{Today(), L" ", L"", L"in work", L"gratuitous"}};
        EXPECT_EQ(expected, Rows(window));
    });
    EXPECT_EQ(1, CaseCount());
}

// The client text rule, the state and the payment text, one case per row in date order.
TEST_F(CaseListTest, RowsShowTheClientTextStateAndPayment) {
    AddCase(ShortDate(2005, 1, 1).c_str(), L"Lebedev", L"Pavel", L"Semenovich");
    AddCase(ShortDate(2005, 1, 2).c_str(), L"Рога и Копыта", L"Limited liability", L"x", true);
    AddCase(ShortDate(2005, 1, 3).c_str(), L"Lebedev");
    AddCase(ShortDate(2005, 1, 4).c_str(), L"Lebedev", L"Pavel");
    AddCase(ShortDate(2005, 1, 5).c_str(), L"Lebedev", L"", L"Semenovich");
    AddCase(ShortDate(2005, 1, 6).c_str(), L"Acme", L"Short", L"", true);
    const LONG wage = AddCase(ShortDate(2005, 1, 7).c_str(), L"Wage");
    const LONG fixed = AddCase(ShortDate(2005, 1, 8).c_str(), L"Fixed");
    const LONG partly = AddCase(ShortDate(2005, 1, 9).c_str(), L"Partly");
    {
        ClientRecord(g_database, wage).set_pay_type(MinimumWagePercent);
        ClientRecord client(g_database, fixed);
        client.set_pay_type(Fixed);
        client.set_pay_agreement(300);
        client.set_status(false);
        ClientRecord partial(g_database, partly);
        partial.set_pay_type(Fixed);
        partial.set_pay_agreement(300);
        PayRecord(g_database, partly).set_amount(100);
    }
    RunCaseList([](HWND window) {
        const Table rows = Rows(window);
        ASSERT_EQ(9u, rows.size());
        const std::vector<std::wstring> clients = {L"Lebedev P. S.", L"Limited li Рога и Копыта",
                                                   L"Lebedev ",      L"Lebedev P. ",
                                                   L"Lebedev ",      L"Short Acme",
                                                   L"Wage ",         L"Fixed ",
                                                   L"Partly "};
        const std::vector<std::wstring> payments = {
            L"gratuitous", L"gratuitous", L"gratuitous", L"gratuitous",    L"gratuitous",
            L"gratuitous", L"",           L"not paid",   L"partiable paid"};
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ShortDate(2005, 1, static_cast<int>(i) + 1), rows[i][0]);
            EXPECT_EQ(clients[i], rows[i][1]);
            EXPECT_EQ(i == 7 ? L"" : L"in work", rows[i][3]);
            EXPECT_EQ(payments[i], rows[i][4]);
        }
    });
}

TEST_F(CaseListTest, DeletingRowTwoOfFourSelectsTheFormerRowThree) {
    for (int day = 1; day <= 4; ++day)
        AddCase(ShortDate(2005, 2, day).c_str(), (L"Case" + std::to_wstring(day)).c_str());
    RunCaseList([this](HWND window) {
        win::test::ClickListRow(List(window), 1);
        AnswerDelete(IDYES);
        win::test::Click(GetDlgItem(window, IDC_DELETE));
        const Table rows = Rows(window);
        ASSERT_EQ(3u, rows.size());
        EXPECT_EQ(L"Case1 ", rows[0][1]);
        EXPECT_EQ(L"Case3 ", rows[1][1]);
        EXPECT_EQ(L"Case4 ", rows[2][1]);
        EXPECT_EQ(1, SelectedRow(window));
        EXPECT_TRUE(Enabled(window, IDC_EDIT));
        EXPECT_TRUE(Enabled(window, IDC_DELETE));
        EXPECT_EQ(3, CaseCount());
    });
}

TEST_F(CaseListTest, DeletingTheOnlyCaseLeavesAnEmptyListWithDisabledButtons) {
    AddCase(ShortDate(2005, 2, 1).c_str(), L"Only");
    RunCaseList([this](HWND window) {
        win::test::ClickListRow(List(window), 0);
        AnswerDelete(IDYES);
        win::test::ClickMenuItem(window, IDC_DELETE);
        win::test::ProcessEvents();
        EXPECT_TRUE(Rows(window).empty());
        EXPECT_FALSE(Enabled(window, IDC_EDIT));
        EXPECT_FALSE(Enabled(window, IDC_DELETE));
        EXPECT_EQ(0, CaseCount());
    });
}

TEST_F(CaseListTest, DeleteAnsweredNoKeepsTheCase) {
    AddCase(ShortDate(2005, 2, 1).c_str(), L"Kept");
    RunCaseList([this](HWND window) {
        win::test::ClickListRow(List(window), 0);
        AnswerDelete(IDNO);
        win::test::Click(GetDlgItem(window, IDC_DELETE));
        EXPECT_EQ(1u, win::test::MessageBoxesSeen().size());
        EXPECT_EQ(1u, Rows(window).size());
        EXPECT_EQ(1, CaseCount());
    });
}

// A tap beside the rows clears the selection and disables the buttons, but File > Delete still
// asks and deletes the case of the remembered row.
TEST_F(CaseListTest, FileDeleteWithoutASelectionDeletesTheRememberedRow) {
    for (int day = 1; day <= 3; ++day)
        AddCase(ShortDate(2005, 3, day).c_str(), (L"Case" + std::to_wstring(day)).c_str());
    RunCaseList([this](HWND window) {
        win::test::ClickListRow(List(window), 2);
        win::test::ClickListRow(List(window), -1);
        EXPECT_EQ(-1, SelectedRow(window));
        EXPECT_FALSE(Enabled(window, IDC_EDIT));
        EXPECT_FALSE(Enabled(window, IDC_DELETE));
        AnswerDelete(IDYES);
        win::test::ClickMenuItem(window, IDC_DELETE);
        win::test::ProcessEvents();
        EXPECT_EQ(1u, win::test::MessageBoxesSeen().size());
        const Table rows = Rows(window);
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(L"Case1 ", rows[0][1]);
        EXPECT_EQ(L"Case2 ", rows[1][1]);
        // The remembered row lies past the last case now: nothing selected.
        EXPECT_EQ(-1, SelectedRow(window));
    });
}

// Another program changes the file while the list shows it: Edit, Delete and Account act on the
// case whose row the user chose, found again by its id, never on whatever stands at that place
// in the file now; a chosen case that is gone is told (nothing else is touched) and the list
// shows what the file holds.
TEST_F(CaseListTest, CommandsActOnTheChosenCaseWhateverAnotherProgramChanged) {
    enum Outside { InsertsAnEarlierCase, DeletesTheChosenCase };
    struct Case {
        const char* name;
        Outside outside;
        int command;
        std::vector<std::wstring> inFile; // last names in the file afterwards, in date order
        std::vector<std::wstring> shown;  // and in the list
    };
    const std::vector<std::wstring> before = {L"Early", L"Selected", L"Late"};
    const std::vector<std::wstring> inserted = {L"Early", L"Outsider", L"Selected", L"Late"};
    const std::vector<std::wstring> deleted = {L"Early", L"Late"};
    const Case cases[] = {
        {"Edit after an insert",
         InsertsAnEarlierCase,
         IDC_EDIT,
         {L"Early", L"Outsider", L"Selected (edited)", L"Late"},
         {L"Early", L"Outsider", L"Selected (edited)", L"Late"}},
        {"Delete after an insert",
         InsertsAnEarlierCase,
         IDC_DELETE,
         {L"Early", L"Outsider", L"Late"},
         {L"Early", L"Outsider", L"Late"}},
        {"Account after an insert", InsertsAnEarlierCase, IDM_ACCOUNT, inserted, before},
        {"Edit after a delete", DeletesTheChosenCase, IDC_EDIT, deleted, deleted},
        {"Delete after a delete", DeletesTheChosenCase, IDC_DELETE, deleted, deleted},
        {"Account after a delete", DeletesTheChosenCase, IDM_ACCOUNT, deleted, deleted},
    };
    const std::string file = data_.NarrowLocation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunAsAnotherProgram(file, "delete from Client;\n"));
        const LONG early = AddCase(L"2024-01-01", L"Early");
        const LONG selected = AddCase(L"2024-03-01", L"Selected");
        AddCase(L"2024-04-01", L"Late");
        const bool gone = c.outside == DeletesTheChosenCase;
        std::vector<std::wstring> editorShowed;
        std::vector<std::wstring> accountProposed;
        RunCaseList([&](HWND window) {
            win::test::ClickListRow(List(window), 1);
            ASSERT_TRUE(RunAsAnotherProgram(
                file,
                gone ? "delete from Client where id_client = " + std::to_string(selected) + ";\n"
                     : CopyRowStatement("Client", "id_client", early,
                                        "id_client = 1000, lname = 'Outsider', "
                                        "date_case = '2024-02-01'")));
            if (c.command == IDC_EDIT) // an editor opened in error ends too
                win::test::OnNextDialog([&](HWND editor) {
                    WCHAR text[50] = {};
                    GetDlgItemTextW(editor, IDC_EDITOR_LNAME, text, 50);
                    editorShowed.push_back(text);
                    win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME),
                                           L"Selected (edited)");
                    win::test::ClickDone(editor);
                });
            win::test::AnswerFileDialogs([&](const win::test::FileDialogSeen& seen) {
                accountProposed.push_back(seen.proposed);
                return std::wstring(); // cancelled
            });
            win::test::ClearMessageBoxesSeen();
            win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen& box) {
                return box.text == L"Delete?" ? IDYES : IDOK;
            });
            win::test::ClickMenuItem(window, c.command);
            win::test::ProcessEvents();
            win::test::StopAnsweringFileDialogs();
            win::test::StopAnsweringMessageBoxes();
            std::vector<std::wstring> told;
            for (const auto& box : win::test::MessageBoxesSeen())
                if (box.text != L"Delete?")
                    told.push_back(box.text);
            if (gone) {
                ASSERT_EQ(1u, told.size());
                EXPECT_NE(std::wstring::npos, told[0].find(L"another program deleted it"));
                EXPECT_EQ(c.command == IDC_EDIT ? 1u : 0u, win::test::PendingDialogActions());
                win::test::ClearDialogActions(); // the editor awaited never opened
            } else {
                EXPECT_TRUE(told.empty());
            }
            std::vector<std::wstring> shown;
            for (const Row& row : Rows(window))
                shown.push_back(row[1]);
            std::vector<std::wstring> expected;
            for (const std::wstring& name : c.shown)
                expected.push_back(name + L" ");
            EXPECT_EQ(expected, shown);
        });
        if (c.command == IDC_EDIT && !gone)
            EXPECT_EQ(std::vector<std::wstring>{L"Selected"}, editorShowed);
        else
            EXPECT_TRUE(editorShowed.empty());
        if (c.command == IDM_ACCOUNT && !gone) {
            ASSERT_EQ(1u, accountProposed.size());
            EXPECT_NE(std::wstring::npos, accountProposed[0].find(L"account-Selected"));
        } else {
            EXPECT_TRUE(accountProposed.empty());
        }
        std::vector<std::wstring> inFile;
        ClientList list(g_database);
        for (list.Open(); !list.IsEOF(); list.MoveNext())
            inFile.push_back(list.Current()->get_lname());
        list.Close();
        EXPECT_EQ(c.inFile, inFile);
    }
}

// A double tap (or Enter) on a row opens the editor on that row's case; the list shows the
// edit when the editor returns.
TEST_F(CaseListTest, DoubleTapAndEnterEditTheRowsCase) {
    AddCase(ShortDate(2005, 4, 1).c_str(), L"First");
    AddCase(ShortDate(2005, 4, 2).c_str(), L"Second");
    RunCaseList([](HWND window) {
        win::test::OnNextDialog([](HWND editor) {
            WCHAR text[50] = {};
            GetDlgItemTextW(editor, IDC_EDITOR_LNAME, text, 50);
            EXPECT_STREQ(L"Second", text);
            win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Changed");
            win::test::ClickDone(editor);
        });
        win::test::DoubleClickListRow(List(window), 1);
        win::test::ProcessEvents();
        EXPECT_EQ(L"Changed ", Rows(window)[1][1]);
        EXPECT_EQ(1, SelectedRow(window));

        win::test::ClickListRow(List(window), 0);
        win::test::OnNextDialog([](HWND editor) {
            WCHAR text[50] = {};
            GetDlgItemTextW(editor, IDC_EDITOR_LNAME, text, 50);
            EXPECT_STREQ(L"First", text);
            win::test::ClickDone(editor);
        });
        win::test::PressKey(VK_RETURN, List(window));
        win::test::ProcessEvents();
    });
}

// An edit that changes the case date moves the case; the remembered row stays where it was.
TEST_F(CaseListTest, EditRefillsInDateOrder) {
    AddCase(ShortDate(2005, 5, 1).c_str(), L"Early");
    AddCase(ShortDate(2005, 5, 2).c_str(), L"Late");
    RunCaseList([](HWND window) {
        win::test::ClickListRow(List(window), 0);
        win::test::OnNextDialog([](HWND editor) {
            win::test::PickDate(GetDlgItem(editor, 1021), 2005, 6, 1);
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_EDIT));
        const Table rows = Rows(window);
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(L"Late ", rows[0][1]);
        EXPECT_EQ(L"Early ", rows[1][1]);
        EXPECT_EQ(ShortDate(2005, 6, 1), rows[1][0]);
        EXPECT_EQ(0, SelectedRow(window));
    });
}

// Forty cases of every kind: each arrangement, person and company with and without first and
// middle names, in work or not, unpaid, partly paid, paid to the cent (0.1 + the rest) and
// overpaid, with actions that count and actions that do not. The list shows every case's row
// in date order, and a row selected anywhere in the list is the case Edit opens and the row
// the refill selects again, as the list has always done.
TEST_F(CaseListTest, EveryKindOfCaseListsItsRowAndSelectsLikeAnyRow) {
    constexpr int kCases = 40;
    struct Expected {
        int order; // place of the case date
        Row row;
        std::wstring lname;
    };
    std::vector<Expected> expected;
    for (int i = 0; i < kCases; ++i) {
        const int order = i * 17 % kCases; // distinct dates, not in the order of making
        const std::wstring date = ShortDate(2004, 1 + order / 28, 1 + order % 28);
        const bool company = (i / 5) % 2 == 1;
        const std::wstring lname = L"Name" + std::to_wstring(i);
        const std::wstring fname = i % 3 == 0 ? L"" : L"Firstnamelong";
        const std::wstring mname = i % 4 == 1 ? L"" : L"Middle";
        const LONG id = AddCase(date.c_str(), lname.c_str(), fname.c_str(), mname.c_str(), company);
        const LONG payType = i % 5;
        const int paid = (i / 10) % 4; // none, half, exactly, more than due
        double due = 0;
        {
            ClientRecord client(g_database, id);
            client.set_pay_type(payType);
            client.set_currency(i % 2);
            client.set_status(i % 6 != 0);
            const double agreement[] = {10, 300, 50, 100, 70};
            client.set_pay_agreement(agreement[payType]);
            // Hours 2 and 3, the second action not billable: the status counts both.
            WorkDayRecord(g_database, id).set_hours(2);
            WorkDayRecord second(g_database, id);
            second.set_hours(3);
            second.set_count(false);
            due = payType == Fixed ? 300 : payType == Hourly ? 250 : payType == Daily ? 200 : 0;
        }
        if (paid == 1)
            PayRecord(g_database, id).set_amount(due / 2);
        if (paid == 2) {
            PayRecord(g_database, id).set_amount(0.1);
            PayRecord(g_database, id).set_amount(due - 0.1);
        }
        if (paid == 3)
            PayRecord(g_database, id).set_amount(due + 50);
        std::wstring client = company ? fname.substr(0, 10) + L" " + lname : lname + L" ";
        if (!company && !fname.empty()) {
            client += L"F. ";
            if (!mname.empty())
                client += L"M.";
        }
        const LPCWSTR statusTexts[] = {L"not paid", L"partiable paid", L"paid", L"overpaid"};
        const std::wstring payment = payType == MinimumWagePercent ? L""
                                     : payType == Gratuitous       ? L"gratuitous"
                                     : due == 0 && paid != 0       ? L"overpaid"
                                                                   : statusTexts[paid];
        expected.push_back(
            {order, {date, client, L"", i % 6 != 0 ? L"in work" : L"", payment}, lname});
    }
    std::sort(expected.begin(), expected.end(),
              [](const Expected& a, const Expected& b) { return a.order < b.order; });
    Table rows;
    for (const Expected& e : expected)
        rows.push_back(e.row);

    RunCaseList([&](HWND window) {
        EXPECT_EQ(rows, Rows(window));
        // A row out of sight, then a row at the top: each is selected, then edited and selected
        // again after the refill.
        for (int row : {kCases - 3, 2}) {
            SCOPED_TRACE(row);
            win::test::ClickListRow(List(window), row);
            EXPECT_EQ(row, SelectedRow(window));
            EXPECT_TRUE(Enabled(window, IDC_EDIT));
            std::wstring edited;
            win::test::OnNextDialog([&](HWND editor) {
                WCHAR text[50] = {};
                GetDlgItemTextW(editor, IDC_EDITOR_LNAME, text, 50);
                edited = text;
                win::test::ClickDone(editor);
            });
            win::test::PressKey(VK_RETURN, List(window));
            win::test::ProcessEvents();
            EXPECT_EQ(expected[static_cast<std::size_t>(row)].lname, edited);
            EXPECT_EQ(row, SelectedRow(window));
            EXPECT_EQ(rows, Rows(window));
        }
        // Deleting row 2 selects the case that moves into its place.
        AnswerDelete(IDYES);
        win::test::Click(GetDlgItem(window, IDC_DELETE));
        rows.erase(rows.begin() + 2);
        EXPECT_EQ(rows, Rows(window));
        EXPECT_EQ(2, SelectedRow(window));
    });
}

// A double tap reaches the window as the list's activation, which posts Edit; the refill runs
// under the wait cursor and gives the cursor back.
TEST_F(CaseListTest, ActivationPostsEditAndTheRefillShowsTheWaitCursor) {
    AddCase(ShortDate(2005, 7, 1).c_str(), L"Only");
    static std::vector<std::string> seen;
    static DLGPROC original = nullptr;
    seen.clear();
    RunCaseList([](HWND window) {
        original = reinterpret_cast<DLGPROC>(GetWindowLongW(window, DWL_DLGPROC));
        SetWindowLongW(window, DWL_DLGPROC,
                       reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) {
                           std::string line = win::test::DescribeMessage(m, wp, lp);
                           if (m == WM_NOTIFY)
                               line += win::test::WaitCursorShown() ? " (wait)" : "";
                           seen.push_back(line);
                           return original(w, m, wp, lp);
                       }));
        win::test::OnNextDialog([](HWND editor) { win::test::ClickDone(editor); });
        win::test::DoubleClickListRow(List(window), 0);
        win::test::ProcessEvents();
        EXPECT_FALSE(win::test::WaitCursorShown());
    });
    std::vector<std::string> kept;
    for (const std::string& line : seen)
        if (line.rfind("WM_NOTIFY 1001 LVN_ITEMACTIVATE", 0) == 0 ||
            line.rfind("WM_COMMAND 1003", 0) == 0 || line.find("(wait)") != std::string::npos)
            kept.push_back(line);
    ASSERT_GE(kept.size(), 3u) << testing::PrintToString(seen);
    EXPECT_EQ("WM_NOTIFY 1001 LVN_ITEMACTIVATE item 0", kept[0]);
    EXPECT_EQ("WM_COMMAND 1003", kept[1]);
    // The refill after the editor selects the row again under the wait cursor.
    EXPECT_NE(std::string::npos, kept[2].find("LVN_ITEMCHANGED")) << kept[2];
}

// The list's keys: Delete asks as the Delete button does, Insert and Ctrl+N add a case as Add
// does, each opening the editor of the new case.
TEST_F(CaseListTest, DeleteInsertAndCtrlNInTheListDeleteAndAddCases) {
    AddCase(ShortDate(2005, 2, 1).c_str(), L"First");
    AddCase(ShortDate(2005, 2, 2).c_str(), L"Second");
    RunCaseList([this](HWND window) {
        win::test::ClickListRow(List(window), 0);
        AnswerDelete(IDNO);
        win::test::PressKey(VK_DELETE, List(window));
        win::test::ProcessEvents();
        EXPECT_EQ(1u, win::test::MessageBoxesSeen().size());
        EXPECT_EQ(2, CaseCount());
        AnswerDelete(IDYES);
        win::test::PressKey(VK_DELETE, List(window));
        win::test::ProcessEvents();
        EXPECT_EQ(1, CaseCount());
        for (bool ctrlN : {false, true}) {
            win::test::OnNextDialog([](HWND editor) {
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Keyed");
                win::test::ClickDone(editor);
            });
            win::test::PressKey(ctrlN ? 'N' : VK_INSERT, List(window), false, ctrlN);
            win::test::ProcessEvents();
        }
        EXPECT_EQ(3, CaseCount());
        EXPECT_EQ(3u, Rows(window).size());
    });
}

// The widths of the case list's columns, in the device's pixels, and the widths they are given.
std::vector<int> ColumnWidths(HWND list) {
    std::vector<int> widths;
    for (int column = 0; column < 5; ++column)
        widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)));
    return widths;
}
const int kGivenWidths[] = {70, 90, 150, 70, 90};
constexpr int kColumns = 5;

// At a start, with more cases than the list shows (so a vertical scroll bar takes its room),
// nothing scrolls sideways, every header reads in full and no column is narrower than given.
// Made wider, the window gives every column more room, the columns ending at the list's edge;
// made narrow again, the columns are back at their widths.
TEST_F(CaseListTest, AtAStartEveryColumnAndHeaderShowsInFullAndAWiderListWidensThemAll) {
    for (int i = 0; i < 40; ++i)
        ClientRecord client(g_database);
    win::test::StartAfresh();
    RunCaseList([](HWND window) {
        HWND list = List(window);
        EXPECT_FALSE(win::test::ListScrollsSideways(list));
        for (int column = 0; column < kColumns; ++column)
            EXPECT_TRUE(win::test::ListHeaderTextFits(list, column)) << "column " << column;
        const std::vector<int> start = ColumnWidths(list);
        for (int column = 0; column < kColumns; ++column)
            EXPECT_GE(start[column], kGivenWidths[column]) << "column " << column;

        win::test::ResizeProgramWindow(240, 0);
        const std::vector<int> wider = ColumnWidths(list);
        for (int column = 0; column < kColumns; ++column)
            EXPECT_GT(wider[column], start[column]) << "column " << column;
        EXPECT_EQ(win::test::ListColumnsWidth(list), win::test::ListViewportWidth(list));
        EXPECT_FALSE(win::test::ListScrollsSideways(list));

        win::test::ResizeProgramWindow(-240, 0);
        EXPECT_EQ(start, ColumnWidths(list));
    });
}

// A column the user drags keeps its width, and the others theirs; a wider window then spreads
// its room over the user's widths.
TEST_F(CaseListTest, AColumnTheUserDragsKeepsItsWidth) {
    win::test::StartAfresh();
    RunCaseList([](HWND window) {
        HWND list = List(window);
        const std::vector<int> start = ColumnWidths(list);
        win::test::DragColumnEdge(list, 2, 60);
        const std::vector<int> dragged = ColumnWidths(list);
        EXPECT_GT(dragged[2], start[2]);
        for (int column : {0, 1, 3, 4})
            EXPECT_EQ(dragged[column], start[column]) << "column " << column;
        EXPECT_TRUE(win::test::ListScrollsSideways(list)); // the user's wider column

        win::test::ResizeProgramWindow(400, 0);
        const std::vector<int> wider = ColumnWidths(list);
        for (int column = 0; column < kColumns; ++column)
            EXPECT_GE(wider[column], dragged[column]) << "column " << column;
        EXPECT_GT(wider[2] - start[2], wider[1] - start[1]);
        EXPECT_FALSE(win::test::ListScrollsSideways(list));
        win::test::ResizeProgramWindow(-400, 0);
    });
}

// A rectangle as a readable text, so that a difference shows both in full.
std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// The next start (a new window, the zoom read afresh) shows the window at the size and place
// the user left it, at the user's zoom, with the columns as the user dragged them; a place
// off every screen is not taken back, the window comes up on the screen instead.
TEST_F(CaseListTest, AfterARestartTheWindowZoomAndDraggedColumnsAreAsTheUserLeftThem) {
    win::test::KeepPreferences(true);
    win::test::StartAfresh();
    win::StartZoom();
    RECT frame{};
    std::vector<int> widths;
    int zoom = 0;
    RunCaseList([&](HWND window) {
        win::test::PressKey(win::test::VK_OEM_PLUS, List(window), false, true);
        win::test::ResizeProgramWindow(80, 60);
        win::test::DragColumnEdge(List(window), 2, 50);
        frame = win::test::ProgramWindowFrame();
        widths = ColumnWidths(List(window));
        zoom = win::Zoom();
    });
    EXPECT_NE(win::kActualSize, zoom);

    win::test::StartAfresh();
    win::StartZoom();
    EXPECT_EQ(zoom, win::Zoom());
    RunCaseList([&](HWND window) {
        EXPECT_EQ(Text(frame), Text(win::test::ProgramWindowFrame()));
        EXPECT_EQ(widths, ColumnWidths(List(window)));
    });

    win::WriteSettingInt(L"window/x", 9000);
    win::WriteSettingInt(L"window/y", -4000);
    win::test::StartAfresh();
    RunCaseList([&](HWND) {
        const RECT shown = win::test::ProgramWindowFrame();
        const RECT screen = win::test::ScreenWorkArea();
        EXPECT_GE(shown.left, screen.left) << Text(shown);
        EXPECT_GE(shown.top, screen.top) << Text(shown);
        EXPECT_LE(shown.right, screen.right) << Text(shown);
        EXPECT_LE(shown.bottom, screen.bottom) << Text(shown);
    });
    win::test::KeepPreferences(false);
    win::SetZoom(win::kActualSize);
    win::test::StartAfresh();
}

} // namespace
