// Tools > "Info about the lawyer...": the sheet runs on a record of its own,
// from the command and from the case list's menu, and OK without changes leaves
// the row as it was.
#include "app/case_list.h"
#include "app/startup.h"
#include "app/tools_commands.h"
#include "tests/ui/pays_fixture.h"
#include "ui/dialog_helpers.h"
#include "ui/resources.h"

namespace {

// Drives the lawyer sheet through scripted dialog callbacks and checks the outcome by querying
// LawyerInfo directly. Each test queues its callback with OnNextDialog before the call that opens
// the window, because the callback is what closes it again. One test compares seventeen columns
// before and after; the other edits one field and reads it back.
class ToolsLawyerTest : public MoneyDialogsTest {
protected:
    std::vector<std::wstring> LawyerRow() {
        std::vector<std::wstring> row;
        // One query per column, so a mismatch's position in the vector identifies the column in
        // this list.
        for (LPCWSTR column : {L"lname", L"fname", L"mname", L"certificate", L"reg_n", L"the_bar",
                               L"countr", L"state", L"region", L"city", L"street", L"house",
                               L"build", L"flat", L"home_phone", L"work_phone", L"mrot"})
            row.push_back(Query(std::wstring(L"select ") + column + L" from LawyerInfo"));
        return row;
    }
};

TEST_F(ToolsLawyerTest, SheetClosedWithoutChangesLeavesTheRowAsItWas) {
    {
        // The inner scope ends this record before the row is read and the command runs.
        LawyerInfoRecord lawyer(db());
        lawyer.set_lname(L"Anna");
        lawyer.set_street(L"Brivibas 1");
        lawyer.set_house(L"7");
        lawyer.set_work_phone(L"+371 000");
    }
    const std::vector<std::wstring> before = LawyerRow();
    OnNextDialog([](HWND sheet) {
        for (int page = 0; page < 3; ++page)
            win::test::SelectSheetPage(sheet, page);
        win::test::ClickDone(sheet);
    });
    EXPECT_TRUE(RunToolsCommand(nullptr, IDM_LAWYER_INFO, db()));
    EXPECT_EQ(before, LawyerRow());
}

TEST_F(ToolsLawyerTest, CaseListMenuOpensTheSheet) {
    g_database = db();
    OnNextDialog([](HWND window) {
        // Queued from inside the outer callback, so it meets the sheet opened by the menu command,
        // not the case list.
        OnNextDialog([](HWND sheet) {
            win::test::TypeText(GetDlgItem(CurrentPage(sheet), 1005), L"Maria");
            win::test::ClickDone(sheet);
        });
        win::test::ClickMenuItem(window, IDM_LAWYER_INFO);
        win::test::ProcessEvents();
        win::test::ClickMenuItem(window, IDM_EXIT);
        win::test::ProcessEvents();
    });
    RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    g_database = nullptr;
    EXPECT_EQ(L"Maria", Query(L"select lname from LawyerInfo"));
    // Only a name was typed, so mrot must still read 720 after OK.
    EXPECT_EQ(720.0, QueryReal(L"select mrot from LawyerInfo"));
}

} // namespace
