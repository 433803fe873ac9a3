// Two Lexora processes on one database, each with its own case list window and connection: this
// test's, and a second one started as a child (this test program again, running only the peer's
// part through its own windows). On the file, and in the server run on the server; on a server
// of the test's own, as two people of different roles.
#include "app/case_list.h"
#include "app/server_commands.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/adoce/engine.h"
#include "platform/ole/ole.h"
#include "platform/win/commctrl.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/app/case_list_probe.h"
#include "tests/app/firm_server.h"
#include "tests/app/history_rows.h"
#include "tests/support/child_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/history_dialog.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace case_list_probe;

// What the peer is asked to do, where, and where it writes what it saw.
constexpr char kPeerStep[] = "LEXORA_TEST_PEER_STEP";
constexpr char kPeerLocation[] = "LEXORA_TEST_PEER_LOCATION";
constexpr char kPeerRow[] = "LEXORA_TEST_PEER_ROW";
constexpr char kPeerReport[] = "LEXORA_TEST_PEER_REPORT";

bool IsPeer() {
    return std::getenv(kPeerStep) != nullptr;
}

// The peer's part, in the child: its own case list window over the location, the step's work
// done through it, then what it saw (its buttons, its message boxes) into the report.
[[noreturn]] void RunPeer() {
    const std::string step = std::getenv(kPeerStep);
    const int row = std::atoi(std::getenv(kPeerRow) ? std::getenv(kPeerRow) : "0");
    std::string report;
    {
        Database database(ole::FromUtf8(std::getenv(kPeerLocation)).c_str());
        g_database = &database;
        win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& box) {
            report += "box: " + ole::ToUtf8(box.text) + "\n";
            return IDYES;
        });
        win::test::OnNextDialog([&](HWND window) {
            if (step == "add-earlier") {
                win::test::OnNextDialog([](HWND editor) {
                    win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Newcomer");
                    win::test::PickDate(GetDlgItem(editor, IDC_EDITOR_DATE_CASE), 2005, 6, 1);
                    win::test::ClickDone(editor);
                });
                win::test::Click(GetDlgItem(window, IDC_ADD));
            } else if (step == "edit-judge") {
                win::test::ClickListRow(List(window), row);
                win::test::OnNextDialog([](HWND editor) {
                    win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_JUDGE), L"Judge B");
                    win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_INVESTIGATOR), L"Court B");
                    win::test::ClickDone(editor);
                });
                win::test::Click(GetDlgItem(window, IDC_EDIT));
            } else if (step == "delete") {
                win::test::ClickListRow(List(window), row);
                win::test::ClickMenuItem(window, IDC_DELETE);
            } else { // "look"
                win::test::ClickListRow(List(window), row);
            }
            report += "add " + std::to_string(IsWindowEnabled(GetDlgItem(window, IDC_ADD))) +
                      ", delete " +
                      std::to_string(IsWindowEnabled(GetDlgItem(window, IDC_DELETE))) + "\n";
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        g_database = nullptr;
    }
    adoce::Connection::CloseAll();
    std::ofstream out(std::getenv(kPeerReport), std::ios::binary);
    out << report;
    out.close();
    ExitRemovingTempFolders(out ? 0 : 6);
}

// The second program, started at once; Wait lets this one's windows run until it has ended.
class Peer {
public:
    Peer(const std::string& step, const std::string& location, int row, const std::string& report)
        : report_(report) {
        const std::string filter = CurrentTestFilter();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv(kPeerStep, step.c_str(), 1);
            ::setenv(kPeerLocation, location.c_str(), 1);
            ::setenv(kPeerRow, std::to_string(row).c_str(), 1);
            ::setenv(kPeerReport, report.c_str(), 1);
            ::execl("/proc/self/exe", "lexora-peer", filter.c_str(), static_cast<char*>(nullptr));
            ::_exit(5);
        }
    }
    ~Peer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // What the peer reported; "<failed>" when it did not end well within the time.
    std::string Wait(int limitMs = 30000) {
        int status = -1;
        WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limitMs);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "<failed>";
        pid_ = -1;
        return ReadAll(report_);
    }

private:
    std::string report_;
    pid_t pid_ = -1;
};

class TwoProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (IsPeer())
            RunPeer();
        win::test::Reset();
        data_ = std::make_unique<TestDatabase>(folder_);
        database_ = std::make_unique<Database>(data_->Location().c_str());
        g_database = database_.get();
        for (int day = 0; day < kCases; ++day) {
            ClientRecord client(g_database);
            char date[16];
            std::snprintf(date, sizeof date, "2006-%02d-%02d", 1 + day / 28, 1 + day % 28);
            client.set_date_case(std::wstring(date, date + 10).c_str());
            client.set_lname((L"Case" + std::to_wstring(day)).c_str());
            ids_.push_back(client.Id());
        }
    }
    void TearDown() override {
        win::test::Reset();
        g_database = nullptr;
        database_.reset();
        adoce::Connection::CloseAll();
    }
    void RunCaseList(std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions](HWND window) {
            actions(window);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }
    std::string Report() const { return folder_.File("peer-report.txt"); }

    static constexpr int kCases = 60;
    TempFolder folder_;
    std::unique_ptr<TestDatabase> data_;
    std::unique_ptr<Database> database_;
    std::vector<LONG> ids_;
};

// A: chooses a case; B adds one earlier in the date order, in B's own window. A sees it within a
// second with the chosen case on its line, and A's Delete deletes A's case and no other.
TEST_F(TwoProgramsTest, TheOthersNewCaseShowsAndDeleteRemovesTheCaseChosen) {
    std::vector<std::wstring> asked;
    win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& box) {
        asked.push_back(box.text);
        return IDYES;
    });
    RunCaseList([&](HWND window) {
        SendMessageW(List(window), LVM_ENSUREVISIBLE, kCases - 1, FALSE);
        SendMessageW(List(window), LVM_ENSUREVISIBLE, 20, FALSE);
        win::test::ProcessEvents();
        win::test::ClickListRow(List(window), 30);
        win::test::ProcessEvents();
        const int top = Top(window);
        ASSERT_EQ(30, Selected(window));
        const std::wstring name = Client(window, 30);

        Peer peer("add-earlier", data_->NarrowLocation(), 0, Report());
        const std::string peerSaw = peer.Wait();
        EXPECT_EQ(std::string::npos, peerSaw.find("box:")) << peerSaw;
        EXPECT_NE(std::string::npos, peerSaw.find("add 1")) << peerSaw;
        const double took = WaitFor([&] { return Count(window) == kCases + 1; }, 3000);
        ASSERT_EQ(kCases + 1, Count(window));
        EXPECT_LT(took, 1000.0) << "shown within a second of the other's save";
        EXPECT_EQ(L"Newcomer", Client(window, 0).substr(0, 8));
        EXPECT_EQ(31, Selected(window)) << "the chosen case, one row further down";
        EXPECT_EQ(name, Client(window, Selected(window)));
        EXPECT_EQ(top + 1, Top(window)) << "on the same line of the screen";

        win::test::ClickMenuItem(window, IDC_DELETE);
        win::test::ProcessEvents();
        EXPECT_EQ(kCases, Count(window));
        EXPECT_EQ(L"Newcomer", Client(window, 0).substr(0, 8));
    });
    EXPECT_EQ("0", data_->Query("select count(*) from client where id_client = " +
                                std::to_string(ids_[30])));
    EXPECT_EQ(std::to_string(kCases), data_->Query("select count(*) from client"));
    EXPECT_EQ("1", data_->Query("select count(*) from client where lname = 'Newcomer'"));
}

// A and B edit the same case's Judge, B first: A's OK shows both values and keeps the one A
// chooses, and the fields only one of them changed are kept as that one wrote them. On a file
// too: A's open editor holds B's save off no longer than it waits for its user.
TEST_F(TwoProgramsTest, TheSecondOkShowsBothJudgesAndKeepsWhatOnlyOneChanged) {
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
        std::string peerSaw;
        RunCaseList([&](HWND window) {
            win::test::ClickListRow(List(window), 5);
            win::test::OnNextDialog([&](HWND editor) {
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_JUDGE), L"Judge A");
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Surname A");
                Peer peer("edit-judge", data_->NarrowLocation(), 5, Report());
                peerSaw = peer.Wait();
                WaitFor([] { return false; }, 600); // A's editor sees the change
                win::test::ClickDone(editor);
            });
            win::test::Click(GetDlgItem(window, IDC_EDIT));
        });
        EXPECT_EQ("add 1, delete 1\n", peerSaw) << "B's save went through, unasked";
        ClientRecord client(g_database, id);
        EXPECT_STREQ(answer == IDYES ? L"Judge A" : L"Judge B", client.get_judge());
        EXPECT_STREQ(L"Court B", client.get_investigator());
        EXPECT_STREQ(L"Surname A", client.get_lname());
        ASSERT_EQ(1u, asked.size());
        EXPECT_NE(std::wstring::npos, asked[0].find(L"Yours: \"Judge A\"\nTheirs: \"Judge B\""))
            << ole::ToUtf8(asked[0]);
    }
}

// On a server of the test's own, set up for a firm: A is a lawyer, B an assistant or a reader.
class TwoRolesTest : public FirmServerTest {
protected:
    TwoRolesTest() : FirmServerTest("two-roles") {}
    void SetUp() override {
        if (IsPeer())
            RunPeer();
        FirmServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(0, SetUpServerCommand(ole::FromUtf8(owner_)));
        adoce::Connection::CloseAll();
        ASSERT_TRUE(Psql(superuser_, "grant lexora_lawyer to lena; grant lexora_assistant to "
                                     "anna; grant lexora_reader to rita"));
    }

    TempFolder folder_;
};

TEST_F(TwoRolesTest, EachIsKeptToItsRoleAndTheLawyerSeesAndPutsBackTheAssistantsChange) {
    LONG id = -1;
    {
        Database database(ole::FromUtf8(As("lena")).c_str());
        ClientRecord client(&database);
        client.set_lname(L"Ivanov");
        client.set_judge(L"Petrova");
        id = client.Id();
    }
    adoce::Connection::CloseAll();
    const std::string report = folder_.File("peer-report.txt");
    EXPECT_EQ("add 0, delete 0\n", Peer("look", As("rita"), 0, report).Wait()) << "a reader";
    EXPECT_EQ("add 1, delete 0\n", Peer("look", As("anna"), 0, report).Wait()) << "an assistant";

    Database database(ole::FromUtf8(As("lena")).c_str());
    g_database = &database;
    std::vector<std::wstring> rows;
    std::string annaSaw;
    win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
    win::test::OnNextDialog([&](HWND window) {
        annaSaw = Peer("edit-judge", As("anna"), 0, report).Wait();
        win::test::ClickListRow(List(window), 0);
        win::test::OnNextDialog([&](HWND history) {
            HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
            rows = HistoryRows(history);
            for (int row = 0; row < static_cast<int>(rows.size()); ++row)
                if (rows[row] == L"anna|judge|Petrova|Judge B")
                    win::test::ClickListRow(list, row);
            win::test::Click(GetDlgItem(history, IDC_HISTORY_PUT_BACK));
            win::test::Click(GetDlgItem(history, IDOK));
        });
        win::test::ClickMenuItem(window, IDM_HISTORY);
        win::test::ClickMenuItem(window, IDM_EXIT);
    });
    RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    win::test::StopAnsweringMessageBoxes();
    g_database = nullptr;
    EXPECT_STREQ(L"Petrova", ClientRecord(&database, id).get_judge())
        << "the lawyer's own connection reads the value put back";
    EXPECT_EQ("add 1, delete 0\n", annaSaw);
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"anna|judge|Petrova|Judge B"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"anna|investigator||Court B"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"lena|lname||Ivanov"), rows.end());
    adoce::Connection::CloseAll();

    // The assistant's Delete, sent anyway (by the menu's command), deletes nothing. (The server's
    // refusal of a write sent by another program is ServerRolesTest's.)
    EXPECT_EQ("add 1, delete 0\n", Peer("delete", As("anna"), 0, report).Wait());
    Database check(ole::FromUtf8(As("lena")).c_str());
    ClientRecord client(&check, id);
    EXPECT_STREQ(L"Ivanov", client.get_lname());
    EXPECT_STREQ(L"Petrova", client.get_judge()) << "put back by the lawyer";
    EXPECT_STREQ(L"Court B", client.get_investigator());
}

} // namespace
