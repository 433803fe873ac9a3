// The Tools and Help commands: the lawyer sheet and the statistics on records
// of their own, the statistics computed afresh by each command, the help page
// found beside the program whatever the current folder, and the About box.
#include "app/case_list.h"
#include "app/startup.h"
#include "app/tools_commands.h"
#include "model/case_statistics.h"
#include "platform/adoce/adoce.h"
#include "platform/win/zoom.h"
#include "tests/ui/pays_fixture.h"
#include "ui/dialog_helpers.h"
#include "ui/pay_entry_dialog.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"
#include "ui/shell_open.h"
#include "ui/statistics_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace {

class ToolsCommandsTest : public MoneyDialogsTest {
protected:
    void SetUp() override {
        MoneyDialogsTest::SetUp();
        win::test::CaptureShellOpen([this](const std::wstring& url) {
            opened_.push_back(url);
            return true;
        });
    }
    // The USD received figure the Statistics command shows.
    std::wstring StatisticsReceived() {
        std::wstring received;
        // The action must be queued first, as RunToolsCommand returns only after the window has
        // closed.
        OnNextDialog([&](HWND dialog) {
            received = Text(dialog, IDC_STATISTICS_USD_RECEIVED);
            // Counting may show the wait cursor, but it must be gone once the figures are on view.
            EXPECT_FALSE(win::test::WaitCursorShown());
            win::test::ClickDone(dialog);
        });
        EXPECT_TRUE(RunToolsCommand(nullptr, IDM_STATISTICS, db()));
        return received;
    }

    // The addresses handed to the opener, in order; empty when nothing was opened.
    std::vector<std::wstring> opened_;
};

TEST_F(ToolsCommandsTest, StatisticsAreComputedAfreshByEachCommand) {
    const LONG id = AddCase(Fixed, 500);
    AddPay(id, 100, ShortDate(2005, 1, 1));
    EXPECT_EQ(L"100.00", StatisticsReceived());
    // The second figure is 100 + 50.25 = 150.25. A total kept from the first command would still
    // read 100.00.
    AddPay(id, 50.25, ShortDate(2005, 2, 1));
    EXPECT_EQ(L"150.25", StatisticsReceived());
}

// Sums over no rows must appear as 0.00, not as blanks; the three counts have no decimals.
TEST_F(ToolsCommandsTest, StatisticsOfANewDatabaseAreZero) {
    OnNextDialog([](HWND dialog) {
        for (int id : {IDC_STATISTICS_CASES, IDC_STATISTICS_PERSONS, IDC_STATISTICS_COMPANIES})
            EXPECT_EQ(L"0", Text(dialog, id));
        for (int id :
             {IDC_STATISTICS_USD_RECEIVED, IDC_STATISTICS_USD_DUE, IDC_STATISTICS_USD_REMAINING,
              IDC_STATISTICS_EURO_RECEIVED, IDC_STATISTICS_EURO_DUE, IDC_STATISTICS_EURO_REMAINING})
            EXPECT_EQ(L"0.00", Text(dialog, id));
        win::test::ClickDone(dialog);
    });
    RunToolsCommand(nullptr, IDM_STATISTICS, db());
}

TEST_F(ToolsCommandsTest, HelpOpensThePageBesideTheProgramWhateverTheCurrentFolder) {
    WCHAR program[MAX_PATH];
    // The program here is the test itself, so the page is expected beside the test's binary. 0
    // would mean the call failed.
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring folder = program;
    // Cuts after the last backslash and keeps it, so "help\help.htm" can be added directly.
    folder.erase(folder.rfind(L'\\') + 1);

    char previous[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    // The command runs from an unrelated folder, so a path relative to the current folder would
    // show up as wrong. The old folder is restored before the results are checked, so that a
    // failed check cannot leave later tests in the wrong place.
    ASSERT_EQ(0, chdir(folder_.Path().c_str()));
    const bool handled = RunToolsCommand(nullptr, IDM_HELP_CONTENTS, db());
    ASSERT_EQ(0, chdir(previous));

    EXPECT_TRUE(handled);
    // The 20 extra characters hold the 13 of "help\help.htm" and the closing zero after a long
    // folder.
    WCHAR page[MAX_PATH + 20];
    HelpPagePath(page, MAX_PATH + 20);
    EXPECT_EQ(folder + L"help\\help.htm", page);
    ASSERT_EQ(1u, opened_.size());
    std::wstring native = folder + L"help/help.htm";
    for (WCHAR& c : native)
        if (c == L'\\')
            c = L'/';
    // Compares only the end of the address, from five characters before "/help/". For
    // /build/tests/help/help.htm that is "tests/help/help.htm", enough to tell the folder without
    // rebuilding the whole address.
    EXPECT_NE(std::wstring::npos, opened_[0].find(native.substr(native.find(L"/help/") - 5)))
        << "opened " << std::string(opened_[0].begin(), opened_[0].end());
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(0u, opened_[0].rfind(L"file://", 0));
}

// A page in a folder whose name holds a backslash is opened there, not in a folder the
// backslash would split off.
TEST_F(ToolsCommandsTest, APageInAFolderNamedWithABackslashOpensThere) {
    // The doubled backslash is one character in the name: on Linux it is an ordinary letter of a
    // single folder, not a separator.
    const std::string folder = folder_.File("we\\ird");
    std::filesystem::create_directories(folder + "/help");
    std::ofstream(folder + "/help/help.htm") << "<html></html>";
    // The native name is converted before the separators are added, so that the name's own
    // backslash can be told from them.
    const std::wstring page = ole::WidePathFromNative(folder) + L"\\help\\help.htm";
    OpenWithShell(nullptr, page.c_str());
    ASSERT_EQ(1u, opened_.size());
    // %5C is the backslash in an address. Had it been taken for a separator, the address would
    // hold /we/ird/ instead.
    EXPECT_NE(std::wstring::npos, opened_[0].find(L"/we%5Cird/help/help.htm"))
        << std::string(opened_[0].begin(), opened_[0].end());
}

TEST_F(ToolsCommandsTest, TheBuiltProgramHasItsHelpPageBesideIt) {
    const char* binary = std::getenv("LEXORA_BINARY");
    // This test fails without the variable, as there is then no built program to look beside.
    ASSERT_NE(nullptr, binary) << "the test runs under ctest, which names the program";
    std::string page = binary;
    page.erase(page.rfind('/') + 1);
    page += "help/help.htm";
    std::ifstream file(page);
    ASSERT_TRUE(file.good()) << page;
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The title and the data file's name show that the page is the program's own help, not an
    // empty or foreign file.
    EXPECT_NE(std::string::npos, text.find("<title>Lexora help</title>"));
    EXPECT_NE(std::string::npos, text.find("vadex.cdb"));
}

TEST_F(ToolsCommandsTest, AboutRunsTheAboutBoxAndOtherCommandsAreNotTools) {
    OnNextDialog([](HWND dialog) {
        EXPECT_EQ(L"About lexora", win::test::ProgramWindowTitle());
        win::test::ClickDone(dialog);
    });
    EXPECT_TRUE(RunToolsCommand(nullptr, IDM_ABOUT, db()));
    // For a command that is not its own RunToolsCommand answers false, and so tells its caller
    // that the command is still to be handled.
    for (WORD command : {WORD{1002}, WORD{1003}, WORD{40016}, WORD{IDOK}})
        EXPECT_FALSE(RunToolsCommand(nullptr, command, db()));
    EXPECT_TRUE(opened_.empty());
}

} // namespace

namespace {

// The commands reached the way a user reaches them: from the case list's menus,
// and a payment entered through the case list, the client editor, the Pays and
// the Pay windows.
class CaseListMenusTest : public ToolsCommandsTest {
protected:
    // The base comes first, because db() has to be ready before the case list can find it through
    // g_database.
    void SetUp() override {
        ToolsCommandsTest::SetUp();
        g_database = db();
    }
    // Cleared before the base takes its database down, so the global does not outlive it.
    void TearDown() override {
        g_database = nullptr;
        ToolsCommandsTest::TearDown();
    }
    // Runs the case list with the given user actions.
    void RunCaseList(std::function<void(HWND)> actions) {
        // The actions must end by closing the window, or RunDialog does not return.
        OnNextDialog(std::move(actions));
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }
    // Chooses a menu item and lets its command run (menu commands arrive once the
    // menu closed).
    static void ChooseMenuItem(HWND window, UINT command) {
        win::test::ClickMenuItem(window, command);
        win::test::ProcessEvents();
    }
};

TEST_F(CaseListMenusTest, ToolsAndHelpMenusRunTheirCommands) {
    const LONG id = AddCase(Fixed, 500);
    AddPay(id, 120, ShortDate(2005, 1, 1));
    RunCaseList([](HWND window) {
        OnNextDialog([](HWND statistics) {
            EXPECT_EQ(L"120.00", Text(statistics, IDC_STATISTICS_USD_RECEIVED));
            // Remaining is the agreed price less what was received: 500 - 120 = 380.
            EXPECT_EQ(L"380.00", Text(statistics, IDC_STATISTICS_USD_REMAINING));
            win::test::ClickDone(statistics);
        });
        ChooseMenuItem(window, IDM_STATISTICS);

        // Help opens no window of the program, so no action is queued; its effect is checked in
        // opened_ after the list has closed.
        ChooseMenuItem(window, IDM_HELP_CONTENTS);

        OnNextDialog([](HWND about) {
            EXPECT_EQ(L"About lexora", win::test::ProgramWindowTitle());
            win::test::ClickDone(about);
        });
        ChooseMenuItem(window, IDM_ABOUT);
        ChooseMenuItem(window, IDM_EXIT);
    });
    ASSERT_EQ(1u, opened_.size());
    EXPECT_NE(std::wstring::npos, opened_[0].find(L"/help/help.htm"));
}

// The menus from the keyboard alone: Alt+F, Alt+T and Alt+H open File, Tools and Help with
// their items' mnemonics; a mnemonic or Return chooses, Escape closes without choosing.
TEST_F(CaseListMenusTest, TheMenusAreReachedWithTheKeyboardAlone) {
    RunCaseList([](HWND) {
        // The last argument holds Alt down, the one before it Ctrl, as the zoom keys further on
        // use it.
        const auto pressAlt = [](int letter) {
            win::test::PressKey(letter, nullptr, false, false, true);
        };
        pressAlt('F');
        // The line naming the database is no item to choose: it takes no letter.
        const std::wstring database = L"Database: " + adoce::LocationForPeople(g_database->Path());
        // The letter after & is the item's mnemonic. No two items of a menu here share one, so a
        // single key chooses at once.
        EXPECT_EQ((std::vector<std::wstring>{L"&Add", L"&Edit", L"&Delete", L"&Back up...",
                                             L"&Restore...", L"Ex&port...", L"&Find...\tCtrl+F",
                                             L"&Copy to server...", L"C&onnect to server...",
                                             L"&Use local file", database, L"E&xit"}),
                  win::test::OpenMenuItems());
        win::test::PressKey(VK_ESCAPE);
        pressAlt('T');
        EXPECT_EQ((std::vector<std::wstring>{L"&Info about the lawyer...", L"&Statistics...",
                                             L"A&ccount...", L"&Backups...", L"&History...",
                                             L"&Zoom in\tCtrl++", L"Z&oom out\tCtrl+-",
                                             L"&Actual size\tCtrl+0"}),
                  win::test::OpenMenuItems());
        // Queued before S chooses Statistics; the command itself runs in ProcessEvents, after the
        // menu has closed.
        OnNextDialog([](HWND) {
            EXPECT_EQ(L"Statistics", win::test::ProgramWindowTitle());
            win::test::PressKey(VK_ESCAPE);
        });
        win::test::PressKey('S');
        win::test::ProcessEvents();
        pressAlt('H');
        EXPECT_EQ((std::vector<std::wstring>{L"&Help contents...", L"&About..."}),
                  win::test::OpenMenuItems());
        OnNextDialog([](HWND) {
            EXPECT_EQ(L"About lexora", win::test::ProgramWindowTitle());
            win::test::PressKey(VK_ESCAPE);
        });
        win::test::PressKey(VK_DOWN); // from the first item, highlighted as the menu opened
        win::test::PressKey(VK_RETURN);
        win::test::ProcessEvents();
        // Both queued actions have run. Were one still waiting, its window never opened and the
        // checks inside it were skipped.
        EXPECT_EQ(0u, win::test::PendingDialogActions());
        // The keys the Tools menu shows zoom by one step each, as they did before it showed them.
        const int zoom = win::Zoom();
        win::test::PressKey(win::test::VK_OEM_PLUS, nullptr, false, true);
        EXPECT_GT(win::Zoom(), zoom);
        // One step out undoes one step in exactly.
        win::test::PressKey(win::test::VK_OEM_MINUS, nullptr, false, true);
        EXPECT_EQ(zoom, win::Zoom());
        // One step further, so that Ctrl+0 starts from a size other than the one the test began
        // with.
        win::test::PressKey(win::test::VK_OEM_MINUS, nullptr, false, true);
        EXPECT_LT(win::Zoom(), zoom);
        win::test::PressKey('0', nullptr, false, true);
        EXPECT_EQ(win::kActualSize, win::Zoom());
        pressAlt('F');
        win::test::PressKey('X'); // Exit
        win::test::ProcessEvents();
    });
}

TEST_F(CaseListMenusTest, PaymentEnteredThroughTheWindowsReachesTheFileAndTheList) {
    // Four windows are nested: list, editor, Pays and Pay. Each action is queued just before the
    // click that opens its window, and each click returns once that window has closed, so the
    // windows finish from the innermost outwards.
    RunCaseList([this](HWND window) {
        OnNextDialog([](HWND editor) {
            OnNextDialog([](HWND pays) {
                win::test::ChooseComboItem(GetDlgItem(pays, IDC_PAYS_PAY_TYPE),
                                           0); // fixed
                // The agreed price equals the single payment entered below, 300 of 300, which is
                // what makes the case "paid".
                win::test::ReplaceText(GetDlgItem(pays, IDC_PAYS_RATE), L"300");
                OnNextDialog([](HWND entry) {
                    win::test::ReplaceText(GetDlgItem(entry, IDC_PAY_ENTRY_AMOUNT), L"300");
                    win::test::ClickDone(entry);
                });
                win::test::Click(GetDlgItem(pays, IDC_ADD));
                win::test::ClickDone(pays);
            });
            win::test::Click(GetDlgItem(editor, 1024)); // "..." beside Payment
            // Pays has closed by now, so the editor must already show the new state, before it is
            // itself confirmed.
            EXPECT_EQ(L"paid", Text(editor, 1031));
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_ADD));
        // Read straight after the editor closes: the list must show the new case without being
        // reopened. The state of payment is the last of the five columns.
        const auto rows = Rows(GetDlgItem(window, 1001), 5);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(L"paid", rows[0][4]);
        // The first choice in the box, item 0, is stored as pay_type 1. Both tables are asked, so
        // that the list cannot show a payment the file lacks.
        EXPECT_EQ(1, CountRows(L"select id_client from Client where pay_type = 1 and "
                               L"pay_agreement = 300"));
        EXPECT_EQ(1, CountRows(L"select id_pay from Pay where amount = 300"));
        ChooseMenuItem(window, IDM_EXIT);
    });
}

} // namespace
