// The case list while its server is away: the rows it showed stay, a new case is told as not
// saved, and once the server is back the list and Add work as before.
#include "app/case_list_model.h"
#include "app/server_commands.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"
#include "platform/ole/ole.h"
#include "platform/win/wincred.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/storage/recording_reporter.h"
#include "tests/support/own_cluster.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"
#include "ui/server_password_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::wstring> Clients(CaseListModel& model) {
    std::vector<std::wstring> clients;
    for (std::size_t row = 0; row < model.Rows(); ++row) {
        const CaseRowTexts* texts = model.ShownRow(static_cast<int>(row));
        clients.push_back(texts ? texts->client : L"<none>");
    }
    return clients;
}

TEST(ServerAway, TheListKeepsItsRowsAndANewCaseIsToldNotSaved) {
    if (TestServer().empty())
        GTEST_SKIP() << "no test server (LEXORA_TEST_SERVER)";
    const std::string folder = "/tmp/lexora-pg-away-" + std::to_string(::getpid());
    const std::string location = RunCluster("start", folder);
    ASSERT_NE("<failed>", location);
    {
        Database database(ole::FromUtf8(location).c_str());
        ASSERT_TRUE(database.Usable());
        for (const wchar_t* name : {L"Ivanov", L"Petrov"})
            ClientRecord(&database).set_lname(name);
        CaseListModel model(&database);
        model.Refill(std::nullopt);
        const std::vector<std::wstring> shown = Clients(model);
        ASSERT_EQ(2u, shown.size());

        ASSERT_EQ("", RunCluster("halt", folder));
        {
            RecordingReporter reporter;
            model.Refill(std::nullopt);
            EXPECT_EQ(shown, Clients(model)) << "the rows it showed stay";
            ClientRecord added(&database);
            EXPECT_FALSE(added.Created());
            ASSERT_FALSE(reporter.unsaved.empty());
            EXPECT_TRUE(reporter.unsaved[0].error.onServer);
            EXPECT_TRUE(reporter.fatal.empty()) << "a server away ends nothing";
        }
        // The list does not wait for the server at every row: a second refill answers at once.
        const auto start = std::chrono::steady_clock::now();
        model.Refill(std::nullopt);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

        ASSERT_EQ("", RunCluster("resume", folder));
        std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the pause between attempts
        ClientRecord(&database).set_lname(L"Sidorov");
        model.Refill(std::nullopt);
        EXPECT_EQ(3u, Clients(model).size());
    }
    adoce::Connection::CloseAll();
    RunCluster("stop", folder);
}

// A cluster of the test's own whose role anna logs in with a password, and no password file.
class ServerPasswordTest : public OwnClusterTest {
protected:
    ServerPasswordTest() : OwnClusterTest("pass") {}
    void SetUp() override {
        OwnClusterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        location_ = superuser_;
        location_.replace(location_.find("user=lexora"), 11, "user=anna");
    }
    void TearDown() override {
        adoce::SetPasswordPrompt(nullptr);
        OwnClusterTest::TearDown();
    }
    bool Psql(const std::string& sql) const { return OwnClusterTest::Psql(superuser_, sql); }

    TempFolder home_;
    const ScopedEnvironment noPasswordFile_{"PGPASSFILE", home_.File("none")};
    std::string location_; // anna's
};

// A server that wants a password gets the one typed in the "Server password" dialog: asked
// again, saying so, when the first is refused; kept in memory only, for connecting again.
TEST_F(ServerPasswordTest, IsAskedForWhenTheServerWantsOneAndAskedAgainWhenRefused) {
    ASSERT_TRUE(Psql("create role anna login password 's3 cr''et'"));
    const std::string& location = location_;
    const std::string& folder = folder_;
    InstallServerPasswordPrompt();
    std::vector<std::wstring> asked;
    const auto answer = [&](const wchar_t* typed) {
        win::test::OnNextDialog([&asked, typed](HWND dialog) {
            win::test::ProcessEvents();
            asked.push_back(win::test::WindowText(GetDlgItem(dialog, IDC_PASSWORD_PROMPT)) + L"|" +
                            win::test::WindowText(GetDlgItem(dialog, IDC_PASSWORD_AGAIN)));
            win::test::ReplaceText(GetDlgItem(dialog, IDC_PASSWORD_EDIT), typed);
            win::test::Click(GetDlgItem(dialog, IDOK));
        });
    };
    answer(L"wrong");
    answer(L"s3 cr'et");
    bool holds = true;
    ASSERT_TRUE(adoce::ServerHoldsTables(ole::FromUtf8(location), holds))
        << ole::ToUtf8(adoce::LastErrorDescription());
    EXPECT_FALSE(holds);
    ASSERT_EQ(2u, asked.size());
    EXPECT_NE(asked[0].find(L"socket folder " + ole::FromUtf8(folder)), std::wstring::npos)
        << ole::ToUtf8(asked[0]);
    EXPECT_EQ(asked[0].back(), L'|') << "the first asking says nothing of a refusal";
    EXPECT_NE(asked[1].find(L"not accepted"), std::wstring::npos) << ole::ToUtf8(asked[1]);
    // Its connection ended, the program connects again with the password it was given.
    ASSERT_TRUE(Psql("select pg_terminate_backend(pid) from pg_stat_activity where usename = "
                     "'anna'"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(adoce::ServerHoldsTables(ole::FromUtf8(location), holds));
    EXPECT_EQ(2u, asked.size()) << "not asked again";
    EXPECT_EQ(0u, win::test::PendingDialogActions());
}

// With the desktop's secret store, "Remember the password" keeps the password there (never in a
// file of the program's): the next connection is made with it, without asking. A remembered
// password the server refuses is forgotten, and the user asked again.
TEST_F(ServerPasswordTest, ARememberedPasswordIsGivenByTheSecretStoreAndForgottenWhenRefused) {
    const char* secrets = std::getenv("LEXORA_TEST_SECRETS");
    if (!secrets || !*secrets)
        GTEST_SKIP() << "no secret service of the run's own (LEXORA_TEST_SECRETS)";
    ASSERT_TRUE(Psql("create role anna login password 'first'"));
    const std::string& location = location_;
    const std::string& folder = folder_;
    const std::wstring target = L"Lexora server anna@" + ole::FromUtf8(folder) + L":5432/postgres";
    InstallServerPasswordPrompt();
    int asked = 0;
    const auto answer = [&](const wchar_t* typed, bool remember) {
        win::test::OnNextDialog([&asked, typed, remember](HWND dialog) {
            ++asked;
            HWND box = GetDlgItem(dialog, IDC_PASSWORD_REMEMBER);
            EXPECT_TRUE(IsWindowVisible(box)) << "offered with a secret store";
            win::test::ReplaceText(GetDlgItem(dialog, IDC_PASSWORD_EDIT), typed);
            if (remember)
                win::test::Click(box);
            win::test::Click(GetDlgItem(dialog, IDOK));
        });
    };
    const auto connects = [&] {
        adoce::Connection::CloseAll(); // as a new start: no password in memory
        bool holds = true;
        return adoce::ServerHoldsTables(ole::FromUtf8(location), holds);
    };
    answer(L"first", true);
    ASSERT_TRUE(connects()) << ole::ToUtf8(adoce::LastErrorDescription());
    EXPECT_EQ(1, asked);
    PCREDENTIALW kept = nullptr;
    ASSERT_TRUE(CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &kept));
    EXPECT_EQ("first", std::string(reinterpret_cast<const char*>(kept->CredentialBlob),
                                   kept->CredentialBlobSize));
    CredFree(kept);
    ASSERT_TRUE(connects());
    EXPECT_EQ(1, asked) << "the remembered password is given without asking";
    ASSERT_TRUE(Psql("alter role anna password 'second'"));
    answer(L"second", false);
    ASSERT_TRUE(connects()) << ole::ToUtf8(adoce::LastErrorDescription());
    EXPECT_EQ(2, asked);
    EXPECT_FALSE(CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &kept)) << "forgotten";
    EXPECT_EQ(0u, win::test::PendingDialogActions());
}

} // namespace
