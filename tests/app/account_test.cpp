// "Account..." from Tools in the case list, the client editor and the Pays dialog: the PDF, read
// back with poppler's pdftotext, holds the lawyer, the client, the case, the arrangement with its
// billable days or hours, the amount due, the payments and what is still to pay, dated today.
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "platform/adoce/engine.h"
#include "platform/win/commdlg.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/unprivileged.h"
#include "ui/client_account.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text of the PDF as poppler lays it out (a table row stays on one line); empty when
// pdftotext failed.
std::string PdfText(const std::string& pdf) {
    std::string text;
    FILE* out = ::popen(("pdftotext -layout -enc UTF-8 '" + pdf + "' - 2>&1").c_str(), "r");
    if (!out)
        return text;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, got);
    return ::pclose(out) == 0 ? text : "pdftotext failed: " + text;
}

// The line of text that holds label, with the blanks of the layout squeezed to one.
std::string LineWith(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(label) == std::string::npos)
            continue;
        std::string squeezed;
        for (const char c : line)
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' '))
                squeezed += c;
        while (!squeezed.empty() && squeezed.back() == ' ')
            squeezed.pop_back();
        return squeezed;
    }
    return "<no line with " + label + ">";
}

std::string Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return ole::ToUtf8(ole::FormatShortDate(now.wYear, now.wMonth, now.wDay));
}

std::string Date(int year, int month, int day) {
    return ole::ToUtf8(ole::FormatShortDate(year, month, day));
}

class AccountTest : public ProgramFileTest {
protected:
    void SetUp() override {
        ProgramFileTest::SetUp();
        win::test::CaptureShellOpen([this](const std::wstring& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        win::test::StopCapturingShellOpen();
        win::test::StopAnsweringFileDialogs();
        ProgramFileTest::TearDown();
    }

    LONG AddCase(LPCWSTR lname, LPCWSTR fname, LPCWSTR act, LONG payType, double rate) {
        ClientRecord client(g_database);
        client.set_date_case(ole::FormatShortDate(2024, 3, 1).c_str());
        client.set_lname(lname);
        client.set_fname(fname);
        client.set_act(act);
        client.set_pay_type(payType);
        client.set_pay_agreement(rate);
        return client.Id();
    }
    void AddAction(LONG client, bool billable, LONG hours) {
        WorkDayRecord action(g_database, client);
        action.set_count(billable);
        action.set_hours(hours);
    }
    void AddPayment(LONG client, int day, LONG number, double amount) {
        PayRecord payment(g_database, client);
        payment.set_pay_date(ole::FormatShortDate(2024, 4, day).c_str());
        payment.set_n(number);
        payment.set_amount(amount);
    }
    // An hourly case of 12.50 with 7 billable hours (and 10 that are not) and two payments.
    LONG AddHourlyCase() {
        {
            LawyerInfoRecord lawyer(g_database);
            lawyer.set_lname(L"Анна");
            lawyer.set_fname(L"Петровна");
            lawyer.set_mname(L"Орлова");
            lawyer.set_certificate(L"Cert 77/123");
            lawyer.set_street(L"Main street 5");
            lawyer.set_city(L"Springfield");
            lawyer.set_work_phone(L"+1 555 0100");
        }
        const LONG id = AddCase(L"Иванов", L"Пётр", L"<b>Lease</b> & \"deposit\"", Hourly, 12.5);
        AddAction(id, true, 3);
        AddAction(id, true, 4);
        AddAction(id, false, 10);
        AddPayment(id, 2, 17, 10.25);
        AddPayment(id, 9, 18, 20);
        return id;
    }

    // The next file dialog answers path, remembering what it proposed.
    void ChooseFile(const std::string& path) {
        win::test::AnswerFileDialogs([this, path](const win::test::FileDialogSeen& seen) {
            proposed_.push_back(seen.proposed);
            EXPECT_TRUE(seen.save);
            EXPECT_EQ(L"Account", seen.title);
            return ole::WidePathFromNative(path);
        });
    }
    // Runs the case list with the actions, which end with Exit; answers the boxes shown.
    std::vector<std::wstring> RunCaseList(std::function<void(HWND)> actions) {
        win::test::ClearMessageBoxesSeen();
        win::test::OnNextDialog([actions](HWND window) {
            actions(window);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        std::vector<std::wstring> texts;
        for (const auto& box : win::test::MessageBoxesSeen())
            texts.push_back(box.caption + L": " + box.text);
        return texts;
    }
    static void AccountOfRow(HWND window, int row) {
        win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), row);
        win::test::ClickMenuItem(window, IDM_ACCOUNT);
        win::test::ProcessEvents();
    }

    // The order a test sorts the list in is kept in the preferences: here, not for the tests
    // after it.
    ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_.File("config")};
    std::vector<std::wstring> opened_;
    std::vector<std::wstring> proposed_;
};

// Tools > "Account..." on the selected case, whatever the list's order: the figures of the Pays
// dialog's rule (billable hours only), the payments, the names with their markup characters shown
// as typed.
TEST_F(AccountTest, ToolsAccountWritesThePdfOfTheSelectedCaseAndOpensIt) {
    AddCase(L"Other", L"", L"another case", Fixed, 999);
    AddHourlyCase();
    const std::string pdf = folder_.File("account.pdf");
    ChooseFile(pdf);
    // Sorted by client, the other way round: the case is the one shown on the row chosen.
    EXPECT_TRUE(RunCaseList([](HWND window) {
                    HWND list = GetDlgItem(window, IDC_CASE_LIST);
                    win::test::ClickListHeader(list, 1);
                    win::test::ClickListHeader(list, 1);
                    ASSERT_EQ(L"Other ", win::test::ListCellText(list, 1, 1));
                    AccountOfRow(window, 0);
                }).empty());

    ASSERT_EQ(1u, proposed_.size());
    EXPECT_NE(std::wstring::npos, proposed_[0].find(L"/account-Иванов-Пётр-"))
        << ole::ToUtf8(proposed_[0]);
    EXPECT_EQ(L".pdf", proposed_[0].substr(proposed_[0].size() - 4));
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ(L"file://" + ole::WidePathFromNative(pdf), opened_[0]);
    struct stat info {};
    ASSERT_EQ(0, ::stat(pdf.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);
    EXPECT_EQ(0u, ReadAll(pdf).rfind("%PDF-", 0));

    const std::string text = PdfText(pdf);
    EXPECT_EQ("Date: " + Today(), LineWith(text, "Date: ")) << text;
    EXPECT_EQ("Анна Петровна Орлова", LineWith(text, "Анна"));
    EXPECT_EQ("Cert 77/123", LineWith(text, "Cert"));
    EXPECT_EQ("Main street 5, Springfield", LineWith(text, "Main street"));
    EXPECT_EQ("Tel.: work +1 555 0100", LineWith(text, "Tel.:"));
    EXPECT_EQ("Иванов Пётр", LineWith(text, "Иванов"));
    EXPECT_EQ("Case <b>Lease</b> & \"deposit\"", LineWith(text, "Lease"));
    EXPECT_EQ("Date " + Date(2024, 3, 1), LineWith(text, Date(2024, 3, 1)));
    EXPECT_EQ("Fee arrangement an hourly rate: 12.50 USD", LineWith(text, "Fee arrangement"));
    EXPECT_EQ("Billable hours 7", LineWith(text, "Billable"));
    EXPECT_EQ("Amount due 87.50 USD", LineWith(text, "Amount due"));
    EXPECT_EQ(Date(2024, 4, 2) + " 17 10.25 USD no", LineWith(text, Date(2024, 4, 2)));
    EXPECT_EQ(Date(2024, 4, 9) + " 18 20.00 USD no", LineWith(text, Date(2024, 4, 9)));
    EXPECT_EQ("Received: 30.25 USD", LineWith(text, "Received:"));
    EXPECT_EQ("Still to pay: 57.25 USD", LineWith(text, "Still to pay:"));
    EXPECT_EQ(std::string::npos, text.find("Other"));
}

// From the Pays dialog (its menu bar button, clicked or by Alt+A), the account states what the
// dialog shows before OK: here "daily" over a stored hourly case, with the rate just typed, in
// EURO; a free case owes nothing and an overpaid one says so.
TEST_F(AccountTest, ThePaysDialogsAccountStatesWhatTheDialogShows) {
    const LONG id = AddHourlyCase();
    const std::string daily = folder_.File("daily.pdf");
    const std::string free = folder_.File("free.pdf");
    RunCaseList([&](HWND window) {
        win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
        win::test::OnNextDialog([&](HWND editor) {
            win::test::OnNextDialog([&](HWND pays) {
                win::test::ChooseComboItem(GetDlgItem(pays, IDC_PAYS_PAY_TYPE), 2);
                win::test::ChooseComboItem(GetDlgItem(pays, IDC_PAYS_CURRENCY), 1);
                win::test::ReplaceText(GetDlgItem(pays, IDC_PAYS_RATE), L"20");
                ChooseFile(daily);
                win::test::ClickMenuBarButton(pays, IDM_ACCOUNT);
                win::test::ChooseComboItem(GetDlgItem(pays, IDC_PAYS_PAY_TYPE), 3);
                ChooseFile(free);
                // Alt+A, its mnemonic: the button shows itself pressed a moment, then acts.
                win::test::PressKey('A', nullptr, false, false, true);
                for (int wait = 0; wait < 100 && opened_.size() < 2; ++wait) {
                    ::usleep(20000);
                    win::test::ProcessEvents();
                }
                win::test::ChooseComboItem(GetDlgItem(pays, IDC_PAYS_PAY_TYPE), 1);
                win::test::ClickDone(pays);
            });
            win::test::Click(GetDlgItem(editor, IDC_EDITOR_PAYS));
            win::test::ClickDone(editor);
        });
        win::test::ClickMenuItem(window, IDC_EDIT);
        win::test::ProcessEvents();
    });
    ASSERT_EQ(2u, opened_.size());

    const std::string dailyText = PdfText(daily);
    EXPECT_EQ("Fee arrangement a daily rate: 20.00 EURO", LineWith(dailyText, "Fee arrangement"))
        << dailyText;
    EXPECT_EQ("Billable days 2", LineWith(dailyText, "Billable"));
    EXPECT_EQ("Amount due 40.00 EURO", LineWith(dailyText, "Amount due"));
    EXPECT_EQ("Still to pay: 9.75 EURO", LineWith(dailyText, "Still to pay:"));

    const std::string freeText = PdfText(free);
    EXPECT_EQ("Fee arrangement free of charge", LineWith(freeText, "Fee arrangement"));
    EXPECT_EQ("Amount due 0.00 EURO", LineWith(freeText, "Amount due"));
    EXPECT_EQ("Overpaid: 30.25 EURO", LineWith(freeText, "Overpaid:"));

    // The rate typed is stored as leaving its field would; OK stored the arrangement chosen
    // last ("hourly").
    ClientRecord client(g_database, id);
    EXPECT_EQ(20.0, client.get_pay_agreement());
    EXPECT_EQ(Hourly, client.get_pay_type());
}

// From the client editor (its menu bar button, clicked or by Alt+A), the account states the case
// as the editor shows it: names and case text typed but not yet stored are stored first, as the
// editor's "..." buttons store them before their dialogs, and the stored arrangement is used.
TEST_F(AccountTest, TheClientEditorsAccountStatesTheCaseAsTheEditorShowsIt) {
    const LONG id = AddHourlyCase();
    const std::string clicked = folder_.File("clicked.pdf");
    const std::string keyed = folder_.File("keyed.pdf");
    RunCaseList([&](HWND window) {
        win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
        win::test::OnNextDialog([&](HWND editor) {
            win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Сидоров");
            win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_ACT),
                                   L"Appeal, \"second\" <round>");
            ChooseFile(clicked);
            win::test::ClickMenuBarButton(editor, IDM_ACCOUNT);
            win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_ACT), L"Appeal heard");
            ChooseFile(keyed);
            win::test::PressKey('A', nullptr, false, false, true);
            for (int wait = 0; wait < 100 && opened_.size() < 2; ++wait) {
                ::usleep(20000);
                win::test::ProcessEvents();
            }
            win::test::ClickDone(editor);
        });
        win::test::ClickMenuItem(window, IDC_EDIT);
        win::test::ProcessEvents();
    });
    ASSERT_EQ(2u, opened_.size());
    ASSERT_EQ(2u, proposed_.size());
    EXPECT_NE(std::wstring::npos, proposed_[0].find(L"/account-Сидоров-Пётр-"))
        << ole::ToUtf8(proposed_[0]);

    const std::string text = PdfText(clicked);
    EXPECT_EQ("Сидоров Пётр", LineWith(text, "Сидоров")) << text;
    EXPECT_EQ("Case Appeal, \"second\" <round>", LineWith(text, "Appeal"));
    EXPECT_EQ("Fee arrangement an hourly rate: 12.50 USD", LineWith(text, "Fee arrangement"));
    EXPECT_EQ("Amount due 87.50 USD", LineWith(text, "Amount due"));
    EXPECT_EQ("Still to pay: 57.25 USD", LineWith(text, "Still to pay:"));
    EXPECT_EQ(std::string::npos, text.find("Иванов"));
    EXPECT_EQ("Case Appeal heard", LineWith(PdfText(keyed), "Appeal"));

    ClientRecord client(g_database, id);
    EXPECT_EQ(std::wstring(L"Сидоров"), client.get_lname());
    EXPECT_EQ(std::wstring(L"Appeal heard"), client.get_act());
}

// Without a chosen case nothing is asked and nothing written.
TEST_F(AccountTest, WithoutAChosenCaseTheUserIsToldToChooseOne) {
    // The remembered row lives for the whole run and may be set by a test before: with no
    // case in the list it stands for none.
    ChooseFile(folder_.File("never.pdf"));
    EXPECT_EQ(std::vector<std::wstring>{L"Account: Choose a case in the list first."},
              RunCaseList([](HWND window) {
                  win::test::ClickMenuItem(window, IDM_ACCOUNT);
                  win::test::ProcessEvents();
              }));
    EXPECT_TRUE(proposed_.empty());
    EXPECT_FALSE(fs::exists(folder_.File("never.pdf")));
}

// In the child of the test below: "<locked folder> <message log>". Makes the account of a new
// case into the locked folder, as the unprivileged user.
constexpr char kLockedChild[] = "LEXORA_ACCOUNT_LOCKED_CHILD";

[[noreturn]] void AccountIntoLockedFolder(const std::string& arguments) {
    const std::size_t space = arguments.find(' ');
    const std::string locked = arguments.substr(0, space);
    ::setenv("LEXORA_TEST_MESSAGEBOX_LOG", arguments.substr(space + 1).c_str(), 1);
    TempFolder folder;
    {
        Database database(folder.WideFile("vadex.cdb").c_str());
        ClientRecord client(&database);
        client.set_lname(L"Locked");
        LawyerInfoRecord lawyer(&database);
        const std::string target = locked + "/account.pdf";
        win::test::AnswerFileDialogs(
            [target](const win::test::FileDialogSeen&) { return ole::WidePathFromNative(target); });
        MakeClientAccount(nullptr, client, lawyer, AccountTerms{Fixed, USD});
    }
    adoce::Connection::CloseAll();
    ExitRemovingTempFolders(0);
}

// A folder the user may not write: a clear message and no file, whole or half. The child that
// tries is this test program started again (a child of a program on a display may not use the
// display's connection), as the unprivileged user when the suite runs as root, for whom
// permissions do not bind.
TEST(AccountFailure, AReadOnlyFolderIsToldAndGetsNoFile) {
    if (const char* arguments = std::getenv(kLockedChild))
        AccountIntoLockedFolder(arguments);
    TempFolder folder;
    const std::string locked = folder.File("locked");
    const std::string log = folder.File("boxes.log");
    ASSERT_EQ(0, ::mkdir(locked.c_str(), 0500));
    WriteAll(log, "");
    HandToUnprivilegedUser(folder.Path());
    HandToUnprivilegedUser(locked);
    HandToUnprivilegedUser(log);
    const std::string filter = "--gtest_filter=AccountFailure.AReadOnlyFolderIsToldAndGetsNoFile";
    const pid_t child = ::fork();
    if (child == 0) {
        if (!BecomeUnprivilegedUser())
            ::_exit(3);
        ::setenv(kLockedChild, (locked + " " + log).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::execl("/proc/self/exe", "account-child", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(5);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));
    const std::string boxes = ReadAll(log);
    EXPECT_EQ(0u,
              boxes.rfind(
                  "Account|The account could not be written to\n" + locked + "/account.pdf\n\n", 0))
        << boxes;
    EXPECT_NE(std::string::npos, boxes.find("No file was left behind."));
    EXPECT_TRUE(fs::is_empty(locked));
}

} // namespace
