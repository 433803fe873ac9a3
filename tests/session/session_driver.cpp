// A scripted session of the real program, for running it under a memory checker
// (scripts/valgrind-session): the program's own start-up (WinMain) with a user's actions fed
// through the window system's test hook, in a home folder of its own.
//
// The session opens the case list, adds a case and fills in the client editor, its notes, its
// fee arrangement with a payment and its actions; edits the case again; opens the lawyer's
// sheet, the statistics, the About box and the help page; adds a second case and deletes it;
// and leaves with Exit. It checks what the case list shows on the way and answers 0 only when
// every step was seen.
#include "app/case_list.h"
#include "app/startup.h"
#include "platform/win/entry.h"
#include "platform/win_test/test_hook.h"
#include "ui/action_dialog.h"
#include "ui/case_management_dialog.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/lawyer_info_sheet.h"
#include "ui/notes_dialog.h"
#include "ui/pay_entry_dialog.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"
#include "ui/statistics_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int g_failures = 0;
std::vector<std::string> g_steps;

void Check(bool holds, const std::string& what) {
    if (!holds) {
        std::fprintf(stderr, "session: %s\n", what.c_str());
        ++g_failures;
    }
}

// Queues the action for the next dialog, noting the step when it runs.
void OnNextDialog(const std::string& step, std::function<void(HWND)> action) {
    win::test::OnNextDialog([step, action](HWND dialog) {
        g_steps.push_back(step);
        action(dialog);
    });
}

HWND Item(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

std::wstring Text(HWND window) {
    return win::test::WindowText(window);
}

std::wstring Cell(HWND list, int row, int column) {
    return win::test::ListCellText(list, row, column);
}

int RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The editor on a new case: names, description, court and judge, the company switch there and
// back, the date the case was begun, the notes, a fixed fee of 500 with a payment of 200, and one
// action.
void FillNewCase(HWND editor) {
    win::test::TypeText(Item(editor, IDC_EDITOR_LNAME), L"Lebedev");
    win::test::TypeText(Item(editor, IDC_EDITOR_FNAME), L"Pavel");
    win::test::TypeText(Item(editor, IDC_EDITOR_MNAME), L"Semenovich");
    win::test::TypeText(Item(editor, IDC_EDITOR_ACT), L"Contract dispute");
    win::test::TypeText(Item(editor, IDC_EDITOR_INVESTIGATOR), L"District court");
    win::test::TypeText(Item(editor, IDC_EDITOR_JUDGE), L"Ivanova");
    win::test::Click(Item(editor, IDC_EDITOR_COMPANY));
    win::test::Click(Item(editor, IDC_EDITOR_COMPANY));
    win::test::SetPickerChecked(Item(editor, IDC_EDITOR_DATE_ARRESTED), true);
    win::test::PickDate(Item(editor, IDC_EDITOR_DATE_ARRESTED), 2005, 3, 14);

    OnNextDialog("notes", [](HWND notes) {
        win::test::TypeText(Item(notes, IDC_NOTES_TEXT), L"Phone 555-0100\r\nCall after ten");
        win::test::ClickDone(notes);
    });
    win::test::Click(Item(editor, IDC_EDITOR_NOTES));

    OnNextDialog("pays", [](HWND pays) {
        win::test::ChooseComboItem(Item(pays, IDC_PAYS_PAY_TYPE), 0); // a fixed sum
        win::test::ReplaceText(Item(pays, IDC_PAYS_RATE), L"500");
        win::test::Focus(Item(pays, IDC_PAYS_LIST));
        OnNextDialog("pay entry", [](HWND entry) {
            win::test::ReplaceText(Item(entry, IDC_PAY_ENTRY_NUMBER), L"1");
            win::test::ReplaceText(Item(entry, IDC_PAY_ENTRY_AMOUNT), L"200");
            win::test::ClickDone(entry);
        });
        win::test::Click(Item(pays, IDC_ADD));
        // A double tap on the payment opens it again.
        OnNextDialog("pay entry again", [](HWND entry) { win::test::ClickDone(entry); });
        win::test::DoubleClickListRow(Item(pays, IDC_PAYS_LIST), 0);
        win::test::ProcessEvents();
        Check(Text(Item(pays, IDC_PAYS_TOTAL_PAID)) == L"200.00",
              "the Pays dialog shows " + Narrow(Text(Item(pays, IDC_PAYS_TOTAL_PAID))) +
                  " paid, not 200.00");
        win::test::ClickDone(pays);
    });
    win::test::Click(Item(editor, IDC_EDITOR_PAYS));

    OnNextDialog("case management", [](HWND management) {
        OnNextDialog("action", [](HWND action) {
            win::test::TypeText(Item(action, IDC_ACTION_TEXT), L"Hearing");
            win::test::ReplaceText(Item(action, IDC_ACTION_HOURS), L"3");
            win::test::ClickDone(action);
        });
        win::test::Click(Item(management, IDC_ADD));
        OnNextDialog("action again", [](HWND action) {
            win::test::ReplaceText(Item(action, IDC_ACTION_HOURS), L"4");
            win::test::ClickDone(action);
        });
        win::test::DoubleClickListRow(Item(management, IDC_ACTION_LIST), 0);
        win::test::ProcessEvents();
        win::test::ClickDone(management);
    });
    win::test::Click(Item(editor, IDC_EDITOR_CASE_MANAGEMENT));
    win::test::ClickDone(editor);
}

void RunSession(HWND window) {
    HWND list = Item(window, IDC_CASE_LIST);
    Check(RowCount(list) == 0, "a new database lists cases");

    OnNextDialog("editor on a new case", FillNewCase);
    win::test::Click(Item(window, IDC_ADD));
    Check(RowCount(list) == 1, "the new case is not listed");
    Check(Cell(list, 0, 1) == L"Lebedev P. S.", "the client shows as " + Narrow(Cell(list, 0, 1)));
    Check(Cell(list, 0, 4) == L"partiable paid",
          "the payment shows as " + Narrow(Cell(list, 0, 4)));

    // A double tap on the row edits the case again.
    OnNextDialog("editor on the case", [](HWND editor) {
        Check(Text(Item(editor, IDC_EDITOR_LNAME)) == L"Lebedev", "the editor opened another case");
        win::test::ReplaceText(Item(editor, IDC_EDITOR_JUDGE), L"Petrova");
        win::test::ClickDone(editor);
    });
    win::test::DoubleClickListRow(list, 0);
    win::test::ProcessEvents();

    OnNextDialog("lawyer sheet", [](HWND sheet) {
        win::test::TypeText(Item(GetParent(GetFocus()), IDC_LAWYER_LNAME), L"Anna");
        for (int page = 1; page < 3; ++page)
            win::test::SelectSheetPage(sheet, page);
        win::test::ClickDone(sheet);
    });
    win::test::ClickMenuItem(window, IDM_LAWYER_INFO);

    OnNextDialog("statistics", [](HWND statistics) {
        Check(Text(Item(statistics, IDC_STATISTICS_CASES)) == L"1", "the statistics count cases");
        Check(Text(Item(statistics, IDC_STATISTICS_USD_RECEIVED)) == L"200.00",
              "the statistics show " + Narrow(Text(Item(statistics, IDC_STATISTICS_USD_RECEIVED))) +
                  " received");
        win::test::ClickDone(statistics);
    });
    win::test::ClickMenuItem(window, IDM_STATISTICS);

    OnNextDialog("about", [](HWND about) { win::test::ClickDone(about); });
    win::test::ClickMenuItem(window, IDM_ABOUT);

    bool helpOpened = false;
    win::test::CaptureShellOpen([&](const std::wstring& url) {
        helpOpened = url.find(L"help.htm") != std::wstring::npos;
        return true;
    });
    win::test::ClickMenuItem(window, IDM_HELP_CONTENTS);
    win::test::StopCapturingShellOpen();
    Check(helpOpened, "Help did not open the help page");

    // A second case, added and left at once, then deleted from its row.
    OnNextDialog("editor on a second case", [](HWND editor) { win::test::ClickDone(editor); });
    win::test::Click(Item(window, IDC_ADD));
    Check(RowCount(list) == 2, "the second case is not listed");
    const int second = Cell(list, 0, 1) == L" " ? 0 : 1;
    win::test::ClickListRow(list, second);
    win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
    win::test::Click(Item(window, IDC_DELETE));
    win::test::StopAnsweringMessageBoxes();
    Check(RowCount(list) == 1 && Cell(list, 0, 1) == L"Lebedev P. S.",
          "Delete did not leave the first case alone");

    g_steps.push_back("exit");
    win::test::ClickMenuItem(window, IDM_EXIT);
}

int DriveSession(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    OnNextDialog("case list", RunSession);
    const int result = WinMain(instance, previous, commandLine, show);
    Check(result == 0, "the program ended with " + std::to_string(result));
    Check(win::test::PendingDialogActions() == 0, "a dialog the session waited for never opened");
    // clang-format off
    const std::vector<std::string> expected = {
        "case list",
        "editor on a new case", "notes", "pays", "pay entry", "pay entry again",
        "case management", "action", "action again",
        "editor on the case",
        "lawyer sheet", "statistics", "about",
        "editor on a second case",
        "exit"};
    // clang-format on
    Check(g_steps == expected, "the session took other steps than planned");
    for (const std::string& step : g_steps)
        std::fprintf(stderr, "session: %s\n", step.c_str());
    return g_failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // A home of its own, so that the session never meets the user's database or a running
    // copy of the program.
    std::error_code error;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("lexora-session-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "run", error);
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all, error);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int result = win::RunProgram(argc, argv, DriveSession);
    std::filesystem::remove_all(home, error);
    std::fprintf(stderr, "session: %s\n", result == 0 ? "all steps seen" : "FAILED");
    return result;
}
