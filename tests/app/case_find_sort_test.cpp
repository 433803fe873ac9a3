// The case list sorted by a column header and narrowed by its find field, driven as a user:
// the orders (the payment by what it means), Edit and Delete on the case shown on the chosen
// row, the selection following its case, Cyrillic found whatever its case, Escape.
#include "app/case_list.h"
#include "app/case_order.h"
#include "app/kept_case_order.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "model/pay_record.h"
#include "platform/adoce/engine.h"
#include "platform/files/settings.h"
#include "platform/ole/ole.h"
#include "platform/win/commctrl.h"
#include "platform/win_test/test_hook.h"
#include "storage/client_list.h"
#include "storage/database.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/another_program.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Row = std::vector<std::wstring>;
using Names = std::vector<std::wstring>;

// Six cases in date order: every payment status, in work or not, Latin and Cyrillic names in
// both cases of letters.
struct Case {
    LPCWSTR lname;
    LPCWSTR act;
    bool inWork;
    LONG payType;
    double paid; // of 300 due for a fixed fee
};
const Case kCases[] = {
    {L"Borisov", L"theft", true, Fixed, 300},
    {L"anna", L"Fraud", false, Fixed, 0},
    {L"Яковлев", L"Кража", true, Gratuitous, 0},
    {L"Абрамов", L"Appeal", true, MinimumWagePercent, 0},
    {L"Carter", L"contract", false, Fixed, 100},
    {L"Delta", L"arbitration", true, Fixed, 400},
};

class CaseFindSortTest : public ProgramFileTest {
protected:
    void SetUp() override {
        ForgetSort();
        ProgramFileTest::SetUp();
        int day = 1;
        for (const Case& c : kCases) {
            ClientRecord client(g_database);
            client.set_date_case(ole::FormatShortDate(2006, 3, day++).c_str());
            client.set_lname(c.lname);
            client.set_act(c.act);
            client.set_status(c.inWork);
            client.set_pay_type(c.payType);
            client.set_pay_agreement(300);
            if (c.paid > 0)
                PayRecord(g_database, client.Id()).set_amount(c.paid);
        }
    }
    void TearDown() override {
        ProgramFileTest::TearDown();
        ForgetSort(); // the other tests of this program see the date order
    }
    static void ForgetSort() {
        win::WriteSettingInt(L"caseList/sortColumn", 0);
        win::WriteSettingInt(L"caseList/sortDown", 0);
    }

    void RunCaseList(std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions](HWND window) {
            actions(window);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }

    static HWND List(HWND window) { return GetDlgItem(window, IDC_CASE_LIST); }
    static std::vector<Row> Rows(HWND window) { return win::test::ListRows(List(window), 5); }
    // The last names of the rows: the client column's text up to its first blank.
    static Names Shown(HWND window) {
        Names names;
        for (const Row& row : Rows(window))
            names.push_back(row[1].substr(0, row[1].find(L' ')));
        return names;
    }
    static int SelectedRow(HWND window) {
        return static_cast<int>(
            SendMessageW(List(window), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    static std::wstring SelectedName(HWND window) {
        const int row = SelectedRow(window);
        return row < 0 ? L"" : Shown(window)[static_cast<std::size_t>(row)];
    }
    // Edit through the button; answers the last name the editor showed.
    static std::wstring EditSelected(HWND window, LPCWSTR rename = nullptr) {
        std::wstring seen;
        win::test::OnNextDialog([&](HWND editor) {
            WCHAR text[50] = {};
            GetDlgItemTextW(editor, IDC_EDITOR_LNAME, text, 50);
            seen = text;
            if (rename)
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), rename);
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_EDIT));
        win::test::ProcessEvents();
        return seen;
    }
    static Names NamesInFile() {
        Names names;
        ClientList cases(g_database);
        cases.Open();
        for (; !cases.IsEOF(); cases.MoveNext())
            names.push_back(cases.Current()->get_lname());
        cases.Close();
        return names;
    }
    static void OpenFind(HWND window) {
        win::test::PressKey('F', List(window), false, true);
        win::test::ProcessEvents();
    }
    static void AnswerDeleteYes() {
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
    }
};

const Names kByDate = {L"Borisov", L"anna", L"Яковлев", L"Абрамов", L"Carter", L"Delta"};

// Each header tapped once, and twice for the other way round; the arrow follows. The rows keep
// all their texts; equal keys keep the date order.
TEST_F(CaseFindSortTest, HeaderTapsSortByEachColumnAndTurnTheOrderRound) {
    struct Sorting {
        int column;
        int taps;
        Names expected;
    };
    const std::vector<Sorting> table = {
        {0, 1, {L"Delta", L"Carter", L"Абрамов", L"Яковлев", L"anna", L"Borisov"}},
        {0, 2, kByDate},
        {1, 1, {L"anna", L"Borisov", L"Carter", L"Delta", L"Абрамов", L"Яковлев"}},
        {1, 2, {L"Яковлев", L"Абрамов", L"Delta", L"Carter", L"Borisov", L"anna"}},
        {2, 1, {L"Абрамов", L"Delta", L"Carter", L"anna", L"Borisov", L"Яковлев"}},
        {3, 1, {L"Borisov", L"Яковлев", L"Абрамов", L"Delta", L"anna", L"Carter"}},
        // Not paid, partly paid, paid, overpaid, free, no status (minimum wage).
        {4, 1, {L"anna", L"Carter", L"Borisov", L"Delta", L"Яковлев", L"Абрамов"}},
        {4, 2, {L"Абрамов", L"Яковлев", L"Delta", L"Borisov", L"Carter", L"anna"}},
    };
    for (const Sorting& sorting : table) {
        ForgetSort();
        SCOPED_TRACE(testing::Message()
                     << "column " << sorting.column << ", taps " << sorting.taps);
        RunCaseList([&](HWND window) {
            EXPECT_EQ(kByDate, Shown(window));
            const std::vector<Row> listed = Rows(window);
            for (int tap = 0; tap < sorting.taps; ++tap)
                win::test::ClickListHeader(List(window), sorting.column);
            EXPECT_EQ(sorting.expected, Shown(window));
            for (const Row& row : Rows(window)) {
                const auto same = std::find_if(listed.begin(), listed.end(),
                                               [&](const Row& r) { return r[1] == row[1]; });
                ASSERT_NE(listed.end(), same);
                EXPECT_EQ(*same, row);
            }
            const bool down = sorting.column == 0 ? sorting.taps % 2 == 1 : sorting.taps % 2 == 0;
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(column == sorting.column ? (down ? -1 : 1) : 0,
                          win::test::ListSortArrow(List(window), column))
                    << "column " << column;
        });
    }
}

// After a sort, Edit, double tap, Return and Delete reach the case on the chosen row; the
// edited case stays selected where the refill puts it.
TEST_F(CaseFindSortTest, EditAndDeleteActOnTheCaseOnTheChosenRowOfASortedList) {
    RunCaseList([this](HWND window) {
        win::test::ClickListHeader(List(window), 1);
        win::test::ClickListRow(List(window), 0);
        EXPECT_EQ(L"anna", EditSelected(window, L"Zed"));
        EXPECT_EQ((Names{L"Borisov", L"Carter", L"Delta", L"Zed", L"Абрамов", L"Яковлев"}),
                  Shown(window));
        EXPECT_EQ(L"Zed", SelectedName(window));

        win::test::OnNextDialog([](HWND editor) {
            WCHAR text[50] = {};
            GetDlgItemTextW(editor, IDC_EDITOR_LNAME, text, 50);
            EXPECT_STREQ(L"Абрамов", text);
            win::test::ClickDone(editor);
        });
        win::test::DoubleClickListRow(List(window), 4);
        win::test::ProcessEvents();
        EXPECT_EQ(L"Абрамов", SelectedName(window));

        win::test::ClickListRow(List(window), 1);
        AnswerDeleteYes();
        win::test::Click(GetDlgItem(window, IDC_DELETE));
        EXPECT_EQ((Names{L"Borisov", L"Zed", L"Яковлев", L"Абрамов", L"Delta"}), NamesInFile());
        // The case that moved into the deleted case's row is selected, as in the date order.
        EXPECT_EQ((Names{L"Borisov", L"Delta", L"Zed", L"Абрамов", L"Яковлев"}), Shown(window));
        EXPECT_EQ(1, SelectedRow(window));
    });
}

// Ctrl+F shows the named find field with the focus; typing narrows the rows to the cases whose
// client text, case text or names hold the text, Cyrillic in either case; Edit and Delete act
// on the row chosen there; Escape empties and hides the field and brings every row back.
TEST_F(CaseFindSortTest, FindNarrowsTheRowsCyrillicIncludedAndEscapeBringsThemBack) {
    {
        ClientRecord named(g_database);
        named.set_date_case(ole::FormatShortDate(2006, 4, 1).c_str());
        named.set_lname(L"Lebedev");
        named.set_fname(L"Pavel");
        named.set_mname(L"Семёнович");
    }
    RunCaseList([this](HWND window) {
        HWND list = List(window);
        EXPECT_FALSE(win::test::ListFindShown(list));
        OpenFind(window);
        ASSERT_TRUE(win::test::ListFindShown(list));
        EXPECT_TRUE(win::test::ListFindFocused(list));
        EXPECT_EQ(L"Find", win::test::ListFindName(list));
        EXPECT_EQ(L"Find", win::test::ListFindPlaceholder(list)) << "shown while it is empty";

        struct Finding {
            std::wstring typed;
            Names expected;
        };
        const std::vector<Finding> table = {
            {L"ЯКОВ", {L"Яковлев"}},        // client text, upper case typed
            {L"кРАЖ", {L"Яковлев"}},        // case text
            {L"СЕМЁН", {L"Lebedev"}},       // a middle name the row shows as "S."
            {L"pav", {L"Lebedev"}},         // a first name
            {L"AR", {L"Carter", L"Delta"}}, // "Carter", "arbitration"
            {L"a", {L"anna", L"Абрамов", L"Carter", L"Delta", L"Lebedev"}}, // Latin a only
            {L"nothing like it", {}},
        };
        for (const Finding& finding : table) {
            SCOPED_TRACE(testing::Message() << finding.typed.size() << " characters typed");
            win::test::PressKey('A', nullptr, false, true); // select all, typed over
            win::test::TypeKeys(finding.typed);
            EXPECT_EQ(finding.typed, win::test::ListFindText(list));
            EXPECT_EQ(finding.expected, Shown(window));
            EXPECT_EQ(finding.expected.empty() ? L"no case found" : L"",
                      win::test::ListEmptyText(list));
        }
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_EDIT)));

        win::test::PressKey(VK_ESCAPE);
        win::test::ProcessEvents();
        EXPECT_FALSE(win::test::ListFindShown(list));
        EXPECT_EQ(L"", win::test::ListFindText(list));
        EXPECT_EQ(L"", win::test::ListEmptyText(list));
        Names all = kByDate;
        all.push_back(L"Lebedev");
        EXPECT_EQ(all, Shown(window));

        // Found, chosen, edited and deleted.
        OpenFind(window);
        win::test::TypeKeys(L"ЯКОВ");
        ASSERT_EQ(Names{L"Яковлев"}, Shown(window));
        win::test::ClickListRow(list, 0);
        EXPECT_EQ(L"Яковлев", EditSelected(window));
        EXPECT_EQ(L"Яковлев", SelectedName(window));
        AnswerDeleteYes();
        win::test::Click(GetDlgItem(window, IDC_DELETE));
        EXPECT_EQ(Names{}, Shown(window));
        EXPECT_EQ(L"no case found", win::test::ListEmptyText(list));
        EXPECT_EQ((Names{L"Borisov", L"anna", L"Абрамов", L"Carter", L"Delta", L"Lebedev"}),
                  NamesInFile());
    });
}

// The chosen case stays selected through a sort, a find that hides it and the Escape that
// shows it again, and through a refill; File > Find... shows the field as Ctrl+F does.
TEST_F(CaseFindSortTest, TheSelectionFollowsItsCaseThroughSortFindAndRefill) {
    RunCaseList([this](HWND window) {
        HWND list = List(window);
        win::test::ClickListRow(list, 4);
        EXPECT_EQ(L"Carter", SelectedName(window));
        win::test::ClickListHeader(list, 4);
        EXPECT_EQ(1, SelectedRow(window));
        EXPECT_EQ(L"Carter", SelectedName(window));

        win::test::ClickMenuItem(window, IDM_FIND);
        EXPECT_TRUE(win::test::ListFindFocused(list));
        win::test::TypeKeys(L"zzz");
        EXPECT_EQ(-1, SelectedRow(window));
        win::test::PressKey(VK_ESCAPE);
        win::test::ProcessEvents();
        EXPECT_EQ(L"Carter", SelectedName(window));

        // An edit that moves the case in the order: the selection goes with it.
        win::test::ClickListHeader(list, 1);
        EXPECT_EQ(L"Carter", SelectedName(window));
        EXPECT_EQ(L"Carter", EditSelected(window, L"Aaron"));
        EXPECT_EQ(0, SelectedRow(window));
        EXPECT_EQ(L"Aaron", SelectedName(window));
    });
}

// The order chosen last, here from the keyboard (Ctrl+5: the fifth column's header), comes
// back at the next start, with its arrow; a kept value that is no order of the list gives the
// date order.
TEST_F(CaseFindSortTest, TheChosenOrderIsKeptForTheNextStart) {
    RunCaseList([](HWND window) {
        win::test::PressKey('5', List(window), false, true);
        win::test::PressKey('5', List(window), false, true);
    });
    RunCaseList([](HWND window) {
        EXPECT_EQ((Names{L"Абрамов", L"Яковлев", L"Delta", L"Borisov", L"Carter", L"anna"}),
                  Shown(window));
        EXPECT_EQ(-1, win::test::ListSortArrow(List(window), 4));
        EXPECT_EQ(0, win::test::ListSortArrow(List(window), 0));
    });
    for (const auto& [column, down] : {std::pair{7, 0}, std::pair{-1, 0}, std::pair{1, 5}}) {
        win::WriteSettingInt(L"caseList/sortColumn", column);
        win::WriteSettingInt(L"caseList/sortDown", down);
        RunCaseList([](HWND window) {
            EXPECT_EQ(kByDate, Shown(window));
            EXPECT_EQ(1, win::test::ListSortArrow(List(window), 0));
        });
    }
}

} // namespace

namespace {

// Lets the loop run as a user who pauses after the rows are drawn.
void Pause() {
    for (int i = 0; i < 40; ++i) {
        win::test::ProcessEvents();
        usleep(5000);
    }
}

// The last names of the file's cases by the client column, equal ones in date order: what a
// fresh read of the file orders.
Names ByClientInFile(const Names& byDate) {
    Names names = byDate;
    std::stable_sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return FoldCase(a + L' ') < FoldCase(b + L' ');
    });
    return names;
}

} // namespace

// What find and the order read is read while the list is idle after a refill, once the user
// has sorted or looked for something in the window: the first tap on a header then puts up no
// wait cursor. A list kept in the date order reads its rows and nothing more, so its first tap
// reads there; so does a tap at once after a refill.
TEST_F(CaseFindSortTest, TheKeysAreReadWhileTheListIsIdle) {
    RunCaseList([this](HWND window) {
        Pause();
        int shown = win::test::WaitCursorsSet();
        win::test::ClickListHeader(List(window), 1);
        EXPECT_EQ(shown + 1, win::test::WaitCursorsSet()) << "read ahead in the date order";
        EXPECT_EQ(ByClientInFile(NamesInFile()), Shown(window));

        win::test::ClickListHeader(List(window), 0); // the date order: nothing is read
        FillCaseList(List(window));
        Pause();
        shown = win::test::WaitCursorsSet();
        win::test::ClickListHeader(List(window), 1);
        EXPECT_EQ(shown, win::test::WaitCursorsSet());
        EXPECT_EQ(ByClientInFile(NamesInFile()), Shown(window));

        // A refill, and at once Ctrl+2 (the Client header), before the loop had a moment to
        // read ahead.
        win::test::ClickListHeader(List(window), 0);
        win::test::ProcessEvents();
        FillCaseList(List(window));
        shown = win::test::WaitCursorsSet();
        win::test::PressKey('2', List(window), false, true);
        EXPECT_EQ(shown + 1, win::test::WaitCursorsSet());
        EXPECT_EQ(ByClientInFile(NamesInFile()), Shown(window));
    });
}

// Once the user has sorted by payment in the window, the payment ranks are read ahead after a
// refill too, and the next tap on the Pay header waits for nothing; a payment another program
// wrote since is in the order all the same.
TEST_F(CaseFindSortTest, PaymentRanksAreReadAheadOnceTheUserSortedByPayment) {
    const Names byPayment = {L"anna", L"Carter", L"Borisov", L"Delta", L"Яковлев", L"Абрамов"};
    const std::string file = data_.NarrowLocation();
    RunCaseList([&](HWND window) {
        const auto refill = [&] {
            win::test::ClickListHeader(List(window), 0);
            win::test::ProcessEvents();
            FillCaseList(List(window));
            Pause();
        };
        win::test::ClickListHeader(List(window), 1);
        refill();
        int shown = win::test::WaitCursorsSet();
        win::test::ClickListHeader(List(window), 4);
        EXPECT_EQ(shown + 1, win::test::WaitCursorsSet()) << "ranks read before a payment order";
        EXPECT_EQ(byPayment, Shown(window));

        refill();
        shown = win::test::WaitCursorsSet();
        win::test::ClickListHeader(List(window), 4);
        EXPECT_EQ(shown, win::test::WaitCursorsSet());
        EXPECT_EQ(byPayment, Shown(window));

        refill();
        ASSERT_TRUE(RunAsAnotherProgram(file,
                                        "update Pay set amount = 300 where id_client = (select "
                                        "id_client from Client where lname = 'Carter');\n"));
        win::test::ClickListHeader(List(window), 4);
        EXPECT_EQ((Names{L"anna", L"Borisov", L"Carter", L"Delta", L"Яковлев", L"Абрамов"}),
                  Shown(window));
    });
}

// After an edit, an add or a delete, the refill of a sorted list keeps every other case's keys
// and reads the changed case's alone; once another program has written since the keys were
// read, it reads every case again. Either way the rows are those a fresh read gives.
TEST_F(CaseFindSortTest, ARefillAfterTheUsersChangeReadsTheChangedCaseAlone) {
    const std::string file = data_.NarrowLocation();
    struct Change {
        const char* name;
        bool byAnotherProgramToo;
        std::function<void(HWND)> make;
    };
    const auto rename = [&](LPCWSTR from, LPCWSTR to) {
        EXPECT_TRUE(RunAsAnotherProgram(file, "update Client set lname = '" + ole::ToUtf8(to) +
                                                  "' where lname = '" + ole::ToUtf8(from) +
                                                  "';\n"));
    };
    // Adds a case; another program may rename one while the editor is open.
    const auto add = [&](HWND window, LPCWSTR name, bool another) {
        win::test::OnNextDialog([&, name, another](HWND editor) {
            win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), name);
            if (another)
                rename(L"Carter", L"Zoe");
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_ADD));
        win::test::ProcessEvents();
    };
    const std::vector<Change> changes = {
        {"renamed by the editor", false,
         [](HWND window) {
             win::test::ClickListRow(List(window), 4);
             EditSelected(window, L"Aaron");
         }},
        {"added", false, [&](HWND window) { add(window, L"Bella", false); }},
        {"deleted", false,
         [](HWND window) {
             win::test::ClickListRow(List(window), 0);
             AnswerDeleteYes();
             win::test::Click(GetDlgItem(window, IDC_DELETE));
         }},
        {"renamed by another program, then by the editor", true,
         [&](HWND window) {
             rename(L"Delta", L"Echo");
             win::test::ClickListRow(List(window), 2);
             EditSelected(window, L"Bravo");
         }},
        {"added while another program renames", true,
         [&](HWND window) { add(window, L"Yuri", true); }},
    };
    RunCaseList([&](HWND window) {
        win::test::ClickListHeader(List(window), 1);
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            Pause();
            ASSERT_EQ(ByClientInFile(NamesInFile()), Shown(window));
            const int slices = CaseKeyWalkSlices(window);
            change.make(window);
            EXPECT_EQ(ByClientInFile(NamesInFile()), Shown(window));
            Pause(); // the keys another program's write left unsure are read while idle
            EXPECT_EQ(ByClientInFile(NamesInFile()), Shown(window));
            if (change.byAnotherProgramToo)
                EXPECT_LT(slices, CaseKeyWalkSlices(window));
            else
                EXPECT_EQ(slices, CaseKeyWalkSlices(window));
        }
    });
}

// Opening the find field starts reading what find looks in, so that the first key finds it.
TEST_F(CaseFindSortTest, OpeningTheFindFieldReadsAheadForTheFirstKey) {
    RunCaseList([this](HWND window) {
        win::test::ClickMenuItem(window, IDM_FIND);
        Pause();
        const int shown = win::test::WaitCursorsSet();
        win::test::TypeKeys(L"z");
        EXPECT_EQ(L"z", win::test::ListFindText(List(window)));
        EXPECT_EQ(shown, win::test::WaitCursorsSet()) << "the first key waited for the read";
    });
}

// In the date order too, a tap on a header at once after an edit finds the keys read: those
// read ahead before the edit are kept, the edited case's read again.
TEST_F(CaseFindSortTest, ATapAtOnceAfterAnEditFindsTheKeysRead) {
    RunCaseList([](HWND window) {
        OpenFind(window);
        Pause();
        win::test::PressKey(VK_ESCAPE, List(window));
        win::test::ClickListRow(List(window), 1);
        EXPECT_EQ(L"anna", EditSelected(window, L"Nora"));
        const int shown = win::test::WaitCursorsSet();
        win::test::ClickListHeader(List(window), 1);
        EXPECT_EQ(shown, win::test::WaitCursorsSet()) << "the tap waited for a read";
        EXPECT_EQ(ByClientInFile(NamesInFile()), Shown(window));
    });
}

// Whatever changed the file since the keys were read ahead, in this program or another, the
// first tap on a header and the first key typed arrange the rows as a fresh read of the file.
TEST_F(CaseFindSortTest, RowsReadAheadAreArrangedAsAFreshReadAfterEveryChange) {
    const std::string file = data_.NarrowLocation();
    struct Change {
        const char* name;
        std::function<void(HWND)> make;
    };
    const std::vector<Change> changes = {
        {"renamed by the editor",
         [](HWND window) {
             win::test::ClickListRow(List(window), 4);
             EditSelected(window, L"Aaron");
         }},
        {"added",
         [](HWND window) {
             win::test::OnNextDialog([](HWND editor) {
                 win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Bella");
                 win::test::ClickDone(editor);
             });
             win::test::Click(GetDlgItem(window, IDC_ADD));
             win::test::ProcessEvents();
         }},
        {"deleted",
         [](HWND window) {
             win::test::ClickListRow(List(window), 0);
             AnswerDeleteYes();
             win::test::Click(GetDlgItem(window, IDC_DELETE));
         }},
        {"renamed by another program",
         [file](HWND) {
             ASSERT_TRUE(RunAsAnotherProgram(
                 file, "update Client set lname = 'Zorro' where lname = 'anna';\n"));
         }},
    };
    RunCaseList([&](HWND window) {
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            change.make(window);
            Pause();
            win::test::ClickListHeader(List(window), 1);
            EXPECT_EQ(ByClientInFile(NamesInFile()), Shown(window));
            win::test::ClickListHeader(List(window), 0); // back to the date order
            win::test::ProcessEvents();
        }
        // The find after another program's change finds what the file holds now.
        Pause();
        ASSERT_TRUE(RunAsAnotherProgram(
            file, "update Client set act = 'smuggling' where lname = 'Delta';\n"));
        OpenFind(window);
        win::test::TypeKeys(L"smug");
        EXPECT_EQ(Names{L"Delta"}, Shown(window));
    });
}

// The client order's rows are kept at the end of a run, and the next start shows that order
// (the model's tests show it is read from what was kept); a kept order the file no longer
// gives is mended once the keys are read, and after another program's change the start
// shows the file's order.
TEST_F(CaseFindSortTest, TheRowsOfTheClientOrderAreKeptForTheNextStart) {
    if (data_.Server())
        GTEST_SKIP() << "a server names no committed state of its own";
    const Names byClient = {L"anna", L"Borisov", L"Carter", L"Delta", L"Абрамов", L"Яковлев"};
    RunCaseList([&](HWND window) {
        win::test::PressKey('2', List(window), false, true);
        EXPECT_EQ(byClient, Shown(window));
        Pause(); // the keys that check the order are read while idle
    });
    std::optional<KeptCaseOrder> kept = DecodeKeptOrder(win::ReadSettingBlob("case-order"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kClientColumn, kept->column);
    EXPECT_EQ(byClient.size(), kept->sorted.size());
    RunCaseList([&](HWND window) {
        EXPECT_EQ(byClient, Shown(window));
        EXPECT_EQ(1, win::test::ListSortArrow(List(window), 1));
    });
    EXPECT_TRUE(DecodeKeptOrder(win::ReadSettingBlob("case-order")).has_value())
        << "kept by a run that showed it, checked or not";

    std::reverse(kept->sorted.begin(), kept->sorted.end());
    win::WriteSettingBlob("case-order", EncodeKeptOrder(*kept));
    RunCaseList([&](HWND window) {
        Pause();
        EXPECT_EQ(byClient, Shown(window));
    });

    ASSERT_TRUE(RunAsAnotherProgram(data_.NarrowLocation(),
                                    "update Client set lname = 'Aaron' where lname = 'Delta';\n"));
    RunCaseList([&](HWND window) {
        EXPECT_EQ((Names{L"Aaron", L"anna", L"Borisov", L"Carter", L"Абрамов", L"Яковлев"}),
                  Shown(window));
    });
    RunCaseList([&](HWND window) { win::test::PressKey('1', List(window), false, true); });
    EXPECT_EQ("", win::ReadSettingBlob("case-order")) << "the date order keeps no rows";
}
