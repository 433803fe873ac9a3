// A firm's server set up by lexora --setup-server: three roles whose rights the server itself
// enforces, whoever writes (the program or psql), and a history of every change, with its user,
// that no role but the owner can change. On a cluster of the test's own (roles are the
// cluster's).
#include "app/case_list.h"
#include "app/server_commands.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"
#include "platform/ole/ole.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/app/firm_server.h"
#include "tests/app/history_rows.h"
#include "tests/storage/recording_reporter.h"
#include "tests/support/test_database.h"
#include "ui/dialog_helpers.h"
#include "ui/history_dialog.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Tests share one server per test, reached three ways: as its owner for set-up and for reading
// results, as the superuser for granting roles, and through As(user) for what a single member may
// do. Results are read back with psql, not through the program's own database layer, so a mistake
// in that layer cannot hide itself.
class ServerRolesTest : public FirmServerTest {
protected:
    ServerRolesTest() : FirmServerTest("roles") {}
    // Runs the statement through the shell and returns what psql prints. -X ignores the user's
    // psqlrc, and -At prints bare rows with their columns joined by a bar, hence expected values
    // such as "anna|Petrova". The statement stands in double quotes, so it may hold single quotes
    // but no double quote, dollar sign or backtick. Error text is dropped: a failed query gives an
    // empty string, just as one without rows does.
    static std::string PsqlValue(const std::string& location, const std::string& sql) {
        const std::string command = "psql -X -At '" + location + "' -c \"" + sql + "\" 2>/dev/null";
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            ::pclose(pipe);
        }
        // psql ends each row with a newline; without this "1\n" would not equal "1".
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }
};

TEST_F(ServerRolesTest, TheServerKeepsEachRoleToItsRightsAndKeepsTheHistory) {
    // The real program, as the owner runs it; a second run changes nothing.
    const char* binary = std::getenv("LEXORA_BINARY");
    // Set-up runs twice so that a second run on a finished server must succeed as well.
    for (int run = 0; run < 2; ++run) {
        // Under ctest the real program is run as a child; without the variable the same command is
        // called in this process.
        if (binary) {
            const std::string command = std::string(binary) + " --setup-server '" + owner_ + "'";
            EXPECT_EQ(0, std::system(command.c_str())) << run;
        } else {
            EXPECT_EQ(0, SetUpServerCommand(ole::FromUtf8(owner_))) << run;
            adoce::Connection::CloseAll();
        }
    }
    // The grants come after set-up, since a role must exist before it can be granted.
    ASSERT_TRUE(Psql(superuser_, "grant lexora_lawyer to lena; grant lexora_assistant to anna; "
                                 "grant lexora_reader to rita"));
    // Still one row after two runs: the second must not add another lawyer.
    EXPECT_EQ("1", PsqlValue(owner_, "select count(*) from lawyerinfo"));

    // The program as the assistant: adds a case and changes it; may not delete it.
    LONG id = -1;
    {
        // The block ends the record and the database before CloseAll, and before psql reads the
        // case over a connection of its own.
        Database database(ole::FromUtf8(As("anna")).c_str());
        ASSERT_TRUE(database.Usable());
        ClientRecord client(&database);
        client.set_lname(L"Ivanov");
        id = client.Id();
        // 0 is a valid case number, so -1 stands for no case.
        ASSERT_GE(id, 0);
        DbRecordset remove(database.Connection());
        EXPECT_FALSE(
            remove.Open((L"delete from Client where id_client=" + std::to_wstring(id)).c_str(),
                        adOpenForwardOnly, adLockReadOnly));
        // Read straight after the refused statement, before another database call can replace the
        // failure. The kind and onServer together show that the server refused for want of rights,
        // and not that the statement was faulty or the connection lost.
        const adoce::Error failure = adoce::LastFailure();
        EXPECT_EQ(adoce::ErrorKind::NotPermitted, failure.kind) << ole::ToUtf8(failure.text);
        EXPECT_TRUE(failure.onServer);
    }
    adoce::Connection::CloseAll();
    const std::string key = std::to_string(id);
    EXPECT_EQ("Ivanov", PsqlValue(owner_, "select lname from client where id_client = " + key));

    // Whoever writes, psql included, the server refuses what the role may not.
    const struct {
        const char* user;
        const char* sql;
        // Whether psql is expected to succeed with the statement.
        bool allowed;
    } writes[] = {
        {"rita", "insert into pay (id_pay, id_client) values (900, 0)", false},
        {"rita", "update client set judge = 'x'", false},
        {"anna", "delete from client", false},
        {"anna", "update lawyerinfo set lname = 'x'", false},
        {"anna", "update client set judge = 'Petrova'", true},
        {"anna", "insert into pay (id_pay, id_client, amount) values (900, 0, 5)", true},
        {"lena", "delete from pay where id_pay = 900", true},
        {"lena", "update lawyerinfo set lname = 'Lena'", true},
        {"lena", "delete from lexora_history", false},
        {"anna", "update lexora_history set by_user = 'nobody'", false},
        {"rita", "select count(*) from client", true},
    };
    // The order of the rows matters: anna's payment 900 is what lena then deletes, and these
    // accepted changes are what the history checks below look for.
    for (const auto& write : writes) {
        SCOPED_TRACE(std::string(write.user) + ": " + write.sql);
        EXPECT_EQ(write.allowed, Psql(As(write.user), write.sql));
    }
    // An update that matches no row succeeds too, so the value itself is checked.
    EXPECT_EQ("Lena", PsqlValue(owner_, "select lname from lawyerinfo"));

    // The history: every change with its user, newest first.
    EXPECT_EQ("anna|client|lname||Ivanov",
              PsqlValue(owner_, "select by_user, table_name, column_name, old_value, new_value "
                                "from lexora_history where column_name = 'lname' and row_id = " +
                                    key + " and new_value = 'Ivanov'"));
    // The highest id is the latest change, here anna's accepted update from the table above.
    EXPECT_EQ("anna|Petrova",
              PsqlValue(owner_, "select by_user, new_value from lexora_history where column_name "
                                "= 'judge' order by id desc limit 1"));
    // A deletion leaves the old value and no new one. The user is lena, who deleted the payment,
    // not anna, who entered it with amount 5.
    EXPECT_EQ("lena|pay|amount|5|",
              PsqlValue(owner_, "select by_user, table_name, column_name, old_value, "
                                "coalesce(new_value, '') from lexora_history where table_name = "
                                "'pay' and column_name = 'amount' order by id desc limit 1"));
}

// The window greys what the user's role may not do: Add for a reader, Delete for an assistant,
// and the lawyer's own (Restore, the lawyer's particulars) for both, on buttons and menu items.
TEST_F(ServerRolesTest, TheCaseListGreysWhatTheRoleMayNotDo) {
    ASSERT_EQ(0, SetUpServerCommand(ole::FromUtf8(owner_)));
    // Closes the owner's connections, so that what follows starts on connections of its own.
    adoce::Connection::CloseAll();
    ASSERT_TRUE(Psql(superuser_, "grant lexora_lawyer to lena; grant lexora_assistant to anna; "
                                 "grant lexora_reader to rita"));
    // The list needs a case, as the buttons are read with row 0 chosen.
    ASSERT_TRUE(Psql(As("lena"), "insert into client (id_client, lname, date_case) values (0, "
                                 "'Ivanov', '2026-01-10'); update uid set id_client = 0"));
    const struct {
        const char* user;
        // lawyers is the expected state of both Restore and the lawyer's particulars.
        bool add, remove, lawyers;
    } roles[] = {{"lena", true, true, true},
                 {"anna", true, false, false},
                 {"rita", false, false, false},
                 {"lexora", true, true, true}};
    for (const auto& role : roles) {
        SCOPED_TRACE(role.user);
        // "lexora" is the owner, whose location the fixture already holds; the others get theirs
        // from As. The owner is expected to have all that a lawyer has.
        const std::string location = std::string(role.user) == "lexora" ? owner_ : As(role.user);
        Database database(ole::FromUtf8(location).c_str());
        ASSERT_TRUE(database.Usable());
        // The case list takes its database from this global. It is cleared again before the local
        // Database ends, so it never points at a dead object.
        g_database = &database;
        // Each value starts as the opposite of what is expected: if the window never opened and
        // the action never ran, the checks below would fail instead of passing by chance.
        bool add = !role.add, remove = !role.remove, edit = false;
        bool addItem = !role.add, removeItem = !role.remove;
        bool restore = !role.lawyers, lawyer = !role.lawyers;
        // Queued before RunDialog, which returns only once the window is closed; so the action
        // must end with Exit.
        win::test::OnNextDialog([&](HWND window) {
            win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
            // Lets the window handle the choice of a row before the states are read.
            win::test::ProcessEvents();
            add = IsWindowEnabled(GetDlgItem(window, IDC_ADD));
            remove = IsWindowEnabled(GetDlgItem(window, IDC_DELETE));
            edit = IsWindowEnabled(GetDlgItem(window, IDC_EDIT));
            // A menu item shares its command number with the button but is greyed separately, so
            // both are read.
            addItem = win::test::MenuItemEnabled(window, IDC_ADD);
            removeItem = win::test::MenuItemEnabled(window, IDC_DELETE);
            restore = win::test::MenuItemEnabled(window, IDM_RESTORE);
            lawyer = win::test::MenuItemEnabled(window, IDM_LAWYER_INFO);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        g_database = nullptr;
        EXPECT_EQ(role.add, add);
        EXPECT_EQ(role.remove, remove);
        EXPECT_TRUE(edit) << "every role may open a case";
        EXPECT_EQ(role.add, addItem);
        EXPECT_EQ(role.remove, removeItem);
        EXPECT_EQ(role.lawyers, restore) << "File > Restore...";
        EXPECT_EQ(role.lawyers, lawyer) << "Tools > Info about the lawyer...";
        // The next role must not meet a connection left by this one.
        adoce::Connection::CloseAll();
    }
}

// Tools > History... shows the chosen case's changes, newest first, with their users; a lawyer
// puts an old value back, which is kept as a change in turn; an assistant may not.
TEST_F(ServerRolesTest, HistoryShowsTheCasesChangesAndALawyerPutsAValueBack) {
    ASSERT_EQ(0, SetUpServerCommand(ole::FromUtf8(owner_)));
    adoce::Connection::CloseAll();
    ASSERT_TRUE(Psql(superuser_, "grant lexora_lawyer to lena; grant lexora_assistant to anna"));
    LONG id = -1;
    {
        Database database(ole::FromUtf8(As("anna")).c_str());
        ClientRecord client(&database);
        client.set_lname(L"Ivanov");
        // Saving the case gives two history rows by anna, lname and judge, both with an empty old
        // value.
        client.set_judge(L"Petrova");
        id = client.Id();
    }
    adoce::Connection::CloseAll();
    // The third change, made outside the program, so the window must show it as lena's all the
    // same.
    ASSERT_TRUE(Psql(As("lena"), "update client set judge = 'Sidorova' where id_client = " +
                                     std::to_string(id)));
    const struct {
        const char* user;
        bool mayPutBack;
    } roles[] = {{"anna", false}, {"lena", true}};
    // anna comes first because she may change nothing: lena then still finds Sidorova as the
    // newest change. The other way round, the value put back would be the newest row.
    for (const auto& role : roles) {
        SCOPED_TRACE(role.user);
        Database database(ole::FromUtf8(As(role.user)).c_str());
        g_database = &database;
        std::vector<std::wstring> rows;
        bool putBackEnabled = !role.mayPutBack;
        win::test::OnNextDialog([&](HWND window) {
            win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
            // The inner action is queued before the menu click that opens the history window, and
            // runs inside that window.
            win::test::OnNextDialog([&](HWND history) {
                HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
                // Read before anything is put back, so row 0 is the same for both users.
                rows = HistoryRows(history);
                win::test::ClickListRow(list, 0); // the newest: lena's judge
                putBackEnabled = IsWindowEnabled(GetDlgItem(history, IDC_HISTORY_PUT_BACK));
                if (putBackEnabled) {
                    // Putting back asks for confirmation. Boxes are answered Yes for this one
                    // click only, so that no other box is accepted unnoticed.
                    win::test::AnswerMessageBoxes(
                        [](const win::test::MessageBoxSeen&) { return IDYES; });
                    win::test::Click(GetDlgItem(history, IDC_HISTORY_PUT_BACK));
                    win::test::StopAnsweringMessageBoxes();
                }
                win::test::Click(GetDlgItem(history, IDOK));
            });
            win::test::ClickMenuItem(window, IDM_HISTORY);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        g_database = nullptr;
        EXPECT_EQ(role.mayPutBack, putBackEnabled);
        // Stops here if rows are missing, as rows[0] is read next: two changes by anna and one by
        // lena make three.
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(L"lena|judge|Petrova|Sidorova", rows[0]);
        // anna's two changes were saved together, so their order between themselves is not
        // checked.
        EXPECT_NE(std::find(rows.begin(), rows.end(), L"anna|judge||Petrova"), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), L"anna|lname||Ivanov"), rows.end());
        adoce::Connection::CloseAll();
    }
    // The judge went from Petrova to Sidorova and back.
    EXPECT_EQ("Petrova", PsqlValue(owner_, "select judge from client where id_client = " +
                                               std::to_string(id)));
    // Putting back adds a row with the values the other way round; lena's earlier change is not
    // removed.
    EXPECT_EQ("lena|Sidorova|Petrova",
              PsqlValue(owner_, "select by_user, old_value, new_value from lexora_history where "
                                "column_name = 'judge' order by id desc limit 1"));
}

} // namespace
