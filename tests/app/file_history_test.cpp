// Tools > History on a data file: the case's changes the program made, newest first with the
// user's login, and an old value put back (kept in the history in turn).
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/adoce/engine.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/app/history_rows.h"
#include "tests/storage/storage_fixture.h"
#include "ui/dialog_helpers.h"
#include "ui/history_dialog.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::wstring Login() {
    const passwd* entry = getpwuid(geteuid());
    const std::string name = entry ? entry->pw_name : "";
    return std::wstring(name.begin(), name.end());
}

class FileHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.File("vadex.cdb");
        database_ = std::make_unique<Database>(folder_.WideFile("vadex.cdb").c_str());
        g_database = database_.get();
    }
    void TearDown() override {
        g_database = nullptr;
        database_.reset();
        adoce::Connection::CloseAll();
    }

    // Opens the case list, chooses its first case and Tools > History; the history's rows as
    // "user|field|before|after", and, when putBackRow >= 0, that row put back (answering Yes).
    std::vector<std::wstring> History(int putBackRow, bool* putBackEnabled = nullptr) {
        std::vector<std::wstring> rows;
        win::test::OnNextDialog([&](HWND window) {
            win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
            win::test::OnNextDialog([&](HWND history) {
                HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
                rows = HistoryRows(history);
                if (putBackRow >= 0) {
                    win::test::ClickListRow(list, putBackRow);
                    HWND putBack = GetDlgItem(history, IDC_HISTORY_PUT_BACK);
                    if (putBackEnabled)
                        *putBackEnabled = IsWindowEnabled(putBack);
                    win::test::AnswerMessageBoxes(
                        [](const win::test::MessageBoxSeen&) { return IDYES; });
                    win::test::Click(putBack);
                    win::test::StopAnsweringMessageBoxes();
                }
                win::test::Click(GetDlgItem(history, IDOK));
            });
            win::test::ClickMenuItem(window, IDM_HISTORY);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        return rows;
    }

    TempFolder folder_;
    std::string path_;
    std::unique_ptr<Database> database_;
};

TEST_F(FileHistoryTest, ShowsTheCasesChangesNewestFirstAndPutsAnOldValueBack) {
    LONG id = -1;
    {
        ClientRecord client(database_.get());
        client.set_lname(L"Ivanov");
        client.set_judge(L"Petrova");
        client.set_pay_agreement(1500.25);
        id = client.Id();
    }
    {
        ClientRecord client(database_.get(), id);
        client.set_judge(L"Sidorova");
        client.set_pay_agreement(99);
    }
    const std::wstring user = Login();
    std::vector<std::wstring> rows = History(-1);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], user + L"|pay_agreement|1500.25|99");
    EXPECT_EQ(rows[1], user + L"|judge|Petrova|Sidorova");
    EXPECT_NE(std::find(rows.begin(), rows.end(), user + L"|lname||Ivanov"), rows.end());

    bool enabled = false;
    History(0, &enabled); // 99 back to 1500.25
    EXPECT_TRUE(enabled);
    EXPECT_EQ(QueryFile(path_, "select pay_agreement || ' ' || typeof(pay_agreement) || ' ' || "
                               "judge from Client where id_client = " +
                                   std::to_string(id)),
              "1500.25 real Sidorova");
    rows = History(2); // Petrova back, from the entry below the put-back
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], user + L"|pay_agreement|99|1500.25") << "the put-back is kept in turn";
    EXPECT_EQ(QueryFile(path_, "select judge from Client where id_client = " + std::to_string(id)),
              "Petrova");
    rows = History(-1);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], user + L"|judge|Sidorova|Petrova");
}

// A file the program has only read has no history yet: the dialog says there is none, and
// nothing is written to the file.
TEST_F(FileHistoryTest, AFileNeverWrittenShowsNoChanges) {
    database_.reset();
    adoce::Connection::CloseAll();
    ExecFile(path_, "insert into Client (id_client, lname, date_case) values (1, 'Made "
                    "elsewhere', '2024-01-01')");
    database_ = std::make_unique<Database>(folder_.WideFile("vadex.cdb").c_str());
    g_database = database_.get();
    const std::vector<std::wstring> rows = History(-1);
    EXPECT_LE(rows.size(), 1u); // at most the "no changes kept" line
    EXPECT_EQ(QueryFile(path_, "select count(*) from sqlite_master where name = "
                               "'lexora_history'"),
              "0");
}

} // namespace
