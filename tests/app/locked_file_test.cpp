// A new case, payment or action asked for while another program holds the file beyond the
// wait: the user is told, no row and no id is written, no dialog opens on a record without its
// row, and the next Add, once the file is free, draws an id of its own.
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/adoce/engine.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/file_rows.h"
#include "tests/support/short_busy_wait.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/resources.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<long long> Ids(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<long long> ids;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return ids;
}

// Where the user presses Add, reached from the case list window: the list window itself, or a
// dialog opened from the case editor. `press` is run on the window that holds that Add.
struct Caller {
    const char* name;
    const char* what;    // the new record, as the message names it
    const char* counter; // its counter in Uid
    const char* table;   // and its table, keyed by that counter
    int editorButton;    // 0: Add of the case list itself
};

const Caller kCallers[] = {
    {"case", "The new case", "id_client", "Client", 0},
    {"payment", "The new payment", "id_pay", "Pay", IDC_EDITOR_PAYS},
    {"action", "The new action", "id_workday", "WorkDay", IDC_EDITOR_CASE_MANAGEMENT},
};

const char* const kHolds[] = {"begin immediate; update LawyerInfo set city = 'held'",
                              "begin exclusive"};

class LockedFileTest : public ProgramFileTest {
protected:
    void SetUp() override {
        SKIP_ON_SERVER("another program holds the file: a file's lock");
        ProgramFileTest::SetUp();
        ClientRecord existing(g_database);
        existing.set_lname(L"Smith");
        existing.set_pay_type(Fixed); // a case free of charge takes no payments
    }

    // Runs the case list; from it, opens the editor on the case and the caller's dialog when
    // it has one, and runs `atAdd` on the window that holds the caller's Add.
    void RunAt(const Caller& caller, std::function<void(HWND)> atAdd) {
        win::test::OnNextDialog([&](HWND window) {
            if (caller.editorButton == 0) {
                atAdd(window);
            } else {
                win::test::OnNextDialog([&](HWND editor) {
                    win::test::OnNextDialog([&](HWND dialog) {
                        atAdd(dialog);
                        win::test::ClickDone(dialog);
                    });
                    win::test::Click(GetDlgItem(editor, caller.editorButton));
                    win::test::ClickDone(editor);
                });
                win::test::DoubleClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
                win::test::ProcessEvents(); // the editor runs here
            }
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        // The actions refer to this call's arguments: none may outlive it.
        EXPECT_EQ(0u, win::test::PendingDialogActions()) << "a dialog never opened";
        win::test::ClearDialogActions();
    }

    // Every row a new record, its id or the dialogs' OK could touch.
    std::string Snapshot() const {
        return FileRows(path_, {"Uid", "Client", "Pay", "WorkDay", "LawyerInfo"});
    }

    const std::string path_ = folder_.File("vadex.cdb");
    const ShortBusyWait wait_; // two waits of 100 ms stand for the program's long wait
};

TEST_F(LockedFileTest, AddWhileAnotherProgramHoldsTheFileIsToldAndWritesNothing) {
    for (const Caller& caller : kCallers) {
        for (const char* hold : kHolds) {
            SCOPED_TRACE(std::string(caller.name) + " / " + hold);
            const std::string before = Snapshot();
            win::test::ClearMessageBoxesSeen();
            bool opened = false;
            RunAt(caller, [&](HWND window) {
                win::test::ProcessEvents(); // the window has read what it shows
                FileHolder holder(path_, hold);
                // A dialog on a record without its row must not open; if it does, it is left.
                win::test::OnNextDialog([&](HWND dialog) {
                    opened = true;
                    win::test::PressKey(VK_ESCAPE, dialog);
                });
                win::test::Click(GetDlgItem(window, IDC_ADD));
                win::test::ClearDialogActions();
                EXPECT_EQ(window, win::test::TopDialog());
                holder.Release();
            });
            EXPECT_FALSE(opened) << "a dialog opened on the record that was not created";
            EXPECT_EQ(before, Snapshot()) << "something was written";
            const auto boxes = win::test::MessageBoxesSeen();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(L"Not saved", boxes[0].caption);
            const std::wstring told = ole::FromUtf8(
                std::string(caller.what) + " was not saved in the database file: database is "
                                           "locked.\nAnother program is using the file: close "
                                           "it, then enter it again.");
            EXPECT_EQ(told, boxes[0].text);
        }
    }
}

// Once the file is free again, Add creates its record with a new id, in the file once.
TEST_F(LockedFileTest, AddOnceTheFileIsFreeDrawsAnIdOfItsOwn) {
    for (const Caller& caller : kCallers) {
        SCOPED_TRACE(caller.name);
        const std::string idsInUse =
            std::string("select ") + caller.counter + " from " + caller.table + " order by 1";
        const std::size_t rowsBefore = Ids(path_, idsInUse).size();
        win::test::ClearMessageBoxesSeen();
        bool opened = false;
        RunAt(caller, [&](HWND window) {
            {
                FileHolder holder(path_, kHolds[0]);
                win::test::Click(GetDlgItem(window, IDC_ADD));
            }
            win::test::OnNextDialog([&](HWND dialog) {
                opened = true;
                win::test::ClickDone(dialog);
            });
            win::test::Click(GetDlgItem(window, IDC_ADD));
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(1u, win::test::MessageBoxesSeen().size());
        const std::vector<long long> ids = Ids(path_, idsInUse);
        EXPECT_EQ(rowsBefore + 1, ids.size());
        EXPECT_EQ(ids.size(), std::set<long long>(ids.begin(), ids.end()).size());
        const std::vector<long long> counter =
            Ids(path_, std::string("select ") + caller.counter + " from Uid");
        ASSERT_EQ(1u, counter.size());
        EXPECT_EQ(ids.back(), counter[0]) << "the new row has the id last drawn";
    }
}

} // namespace
