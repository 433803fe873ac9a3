// File > "Copy to server...", "Connect to server..." and "Use local file" through the case
// list, and the choice of the database a start opens.
#include "app/case_list.h"
#include "app/database_location.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/adoce/adoce.h"
#include "platform/files/settings.h"
#include "platform/ole/ole.h"
#include "platform/win_test/test_hook.h"
#include "storage/data_backup.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/scoped_environment.h"
#include "ui/connect_server_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/resources.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every row of every table of the program in a file, as one text per table, in key order.
std::vector<std::string> RowsOfFile(const std::string& path) {
    // Each pair is a table and the column its rows are sorted by. Without a fixed order, two files
    // holding the same rows could give different texts, since SQLite promises no row order without
    // "order by".
    static const char* const tables[][2] = {{"Client", "id_client"},
                                            {"Pay", "id_pay"},
                                            {"WorkDay", "id_workday"},
                                            {"LawyerInfo", "id_lawyer"},
                                            {"Uid", "db_version"}};
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Opened read-only and without the create flag, so looking at a file can neither change it nor
    // make a missing one.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const auto& table : tables) {
        const std::string sql = std::string("select * from ") + table[0] + " order by " + table[1];
        sqlite3_stmt* statement = nullptr;
        std::string text = table[0];
        // A table that cannot be read is marked in its text, so it differs from an empty table,
        // whose text is its name alone.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            text += " <error>";
        // After a failed prepare the statement is null and the loop is passed over. A NULL column
        // gives a null pointer, written out as the word NULL because a std::string cannot be built
        // from it.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            text += "\n";
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* value = sqlite3_column_text(statement, i);
                text += std::to_string(sqlite3_column_type(statement, i)) + ":" +
                        (value ? reinterpret_cast<const char*>(value) : "NULL") + "|";
            }
        }
        // Finalized before the next table and before the close: sqlite3_close refuses a connection
        // that still has statements. A null statement is allowed here.
        sqlite3_finalize(statement);
        rows.push_back(text);
    }
    sqlite3_close(db);
    return rows;
}

// Returns the whole text of the file, not one setting; a file that cannot be opened reads as an
// empty string.
std::string Setting(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ServerCommandsTest : public ProgramFileTest {
protected:
    // A skip returns from here before the database is opened, and the test body is then not run.
    // TearDown still runs, so it has to cope with a database that was never opened.
    void SetUp() override {
        SKIP_ON_SERVER("a copy to a server starts from a file");
        if (TestServer().empty())
            GTEST_SKIP() << "no test server (LEXORA_TEST_SERVER)";
        ProgramFileTest::SetUp();
    }
    void TearDown() override {
        win::test::StopAnsweringMessageBoxes();
        ProgramFileTest::TearDown();
    }

    // The next Connect to server dialog answers the server of database.
    static void ChooseServer(const TestDatabase& database) {
        ServerChoice choice;
        // An assertion in a helper leaves only the helper: if the location cannot be taken apart,
        // no answer is queued and the calling test goes on.
        ASSERT_TRUE(ChoiceOfConnectionString(database.Location(), choice));
        // The choice is captured by value, because the handler runs when the dialog opens, after
        // this function has returned.
        win::test::OnNextDialog([choice](HWND dialog) {
            win::test::ReplaceText(GetDlgItem(dialog, IDC_CONNECT_HOST), choice.host);
            win::test::ReplaceText(GetDlgItem(dialog, IDC_CONNECT_DATABASE), choice.database);
            win::test::ReplaceText(GetDlgItem(dialog, IDC_CONNECT_USER), choice.user);
            win::test::Click(GetDlgItem(dialog, IDOK));
        });
    }
    // The handler is queued before the dialog is run, and Exit comes after the actions so that the
    // case list closes and RunDialog can return. Answers are used in the order they are queued, so
    // one for a dialog opened from the list must be queued inside the actions; queued earlier, it
    // would be handed the case list itself.
    void RunCaseList(std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions](HWND window) {
            actions(window);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }
    // What the dialog makes of database's server: the connection string kept.
    static std::wstring ChosenFor(const TestDatabase& database) {
        // The location is taken apart and put together again as the dialog does it, so the tests
        // compare with the spelling that is kept and not with the one the test server's location
        // happens to have.
        ServerChoice choice;
        ChoiceOfConnectionString(database.Location(), choice);
        return ConnectionStringOf(choice);
    }
    static std::vector<std::wstring> Told() {
        std::vector<std::wstring> texts;
        for (const auto& box : win::test::MessageBoxesSeen())
            texts.push_back(box.text);
        return texts;
    }
    // Forgets the boxes seen so far, so that Told() afterwards holds only what the next command
    // says, even in a test that runs the list several times.
    static void AnswerOk() {
        win::test::ClearMessageBoxesSeen();
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDOK; });
    }
    // Gives three clients, each with one payment and one action that refer to its id. The Cyrillic
    // text, the apostrophe and the fractions are values that a careless copy through SQL would
    // spoil.
    void AddCases() {
        for (const wchar_t* name : {L"Ivanov", L"Петров", L"O'Brien"}) {
            ClientRecord client(g_database);
            client.set_lname(name);
            client.set_pay_type(Hourly);
            client.set_pay_agreement(12.34);
            PayRecord pay(g_database, client.Id());
            pay.set_amount(0.1);
            pay.set_pay_date(L"2026-12-31");
            WorkDayRecord action(g_database, client.Id());
            action.set_action(L"Заседание");
            action.set_hours(3);
            action.set_count(true);
        }
    }

    // Set when the fixture is built, before SetUp, so the preferences these tests write go into
    // the temporary folder. folder_ belongs to the base class and therefore already exists.
    const ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_.File("config")};
};

// The file's data goes to an empty database on the server, checked; a backup written from the
// server then holds exactly the rows of the file.
TEST_F(ServerCommandsTest, CopyToServerThenBackUpFromTheServerHoldTheSameRows) {
    AddCases();
    const TestDatabase server = TestDatabase::OnServer();
    RunCaseList([&](HWND window) {
        ChooseServer(server);
        AnswerOk();
        win::test::ClickMenuItem(window, IDM_COPY_TO_SERVER);
    });
    ASSERT_EQ(1u, Told().size());
    EXPECT_NE(Told()[0].find(L"on the server now, checked row by row"), std::wstring::npos)
        << ole::ToUtf8(Told()[0]);
    EXPECT_EQ("3", server.Query("select count(*) from client"));
    // Ids count from 0 here: Ivanov has 0, Петров 1 and O'Brien 2, so the copy must have kept the
    // ids of the file.
    EXPECT_EQ("Петров", server.Query("select lname from client where id_client = 1"));
    EXPECT_EQ(KeptServerChoice(), ChosenFor(server)) << "the next start opens the server";
    EXPECT_EQ(Setting(folder_.File("config/lexora/lexora.conf")).find("password"),
              std::string::npos);

    const std::string copy = folder_.File("from-server.cdb");
    {
        // The block closes this connection before the two files are compared.
        Database onServer(server.Location().c_str());
        ASSERT_TRUE(onServer.Usable());
        ASSERT_TRUE(BackUpData(onServer, ole::FromUtf8(copy).c_str()));
    }
    EXPECT_EQ(RowsOfFile(data_.NarrowLocation()), RowsOfFile(copy));
}

TEST_F(ServerCommandsTest, ACopyIntoADatabaseThatIsNotEmptyIsRefused) {
    AddCases();
    const TestDatabase server = TestDatabase::OnServer();
    // One foreign table, even without rows, is enough to make the database count as not empty.
    ASSERT_TRUE(server.Exec("create table theirs (x integer)"));
    const std::vector<std::string> before = RowsOfFile(data_.NarrowLocation());
    RunCaseList([&](HWND window) {
        ChooseServer(server);
        AnswerOk();
        win::test::ClickMenuItem(window, IDM_COPY_TO_SERVER);
    });
    ASSERT_EQ(1u, Told().size());
    EXPECT_NE(Told()[0].find(L"not copied"), std::wstring::npos) << ole::ToUtf8(Told()[0]);
    EXPECT_NE(Told()[0].find(L"not empty"), std::wstring::npos) << ole::ToUtf8(Told()[0]);
    // The query fails because the refused copy did not even create its client table; the one table
    // counted next is the test's own.
    EXPECT_EQ("<error>", server.Query("select count(*) from client"));
    EXPECT_EQ("1", server.Query("select count(*) from pg_tables where schemaname = 'public'"));
    EXPECT_EQ(before, RowsOfFile(data_.NarrowLocation()));
    EXPECT_EQ(L"", KeptServerChoice());
}

// Connect keeps a server it could reach for the next start; one it cannot reach is told and
// nothing kept; Use local file goes back.
TEST_F(ServerCommandsTest, ConnectKeepsAReachableServerAndUseLocalFileGoesBack) {
    const TestDatabase server = TestDatabase::OnServer();
    RunCaseList([&](HWND window) {
        ChooseServer(server);
        AnswerOk();
        win::test::ClickMenuItem(window, IDM_CONNECT_SERVER);
    });
    ASSERT_EQ(1u, Told().size());
    EXPECT_NE(Told()[0].find(L"when it next starts"), std::wstring::npos);
    EXPECT_NE(Told()[0].find(L"holds no cases yet"), std::wstring::npos);
    EXPECT_EQ(ChosenFor(server), KeptServerChoice());
    // The empty string is a command line that names no database. LEXORA_DATABASE would come before
    // the kept server, so this holds only while it is unset.
    EXPECT_EQ(ChosenFor(server), ChosenDatabaseLocation(L""));

    RunCaseList([&](HWND window) {
        // Only the host is replaced; the other fields stay as the dialog filled them.
        win::test::OnNextDialog([](HWND dialog) {
            win::test::ReplaceText(GetDlgItem(dialog, IDC_CONNECT_HOST), L"/no/such/folder");
            win::test::Click(GetDlgItem(dialog, IDOK));
        });
        AnswerOk();
        win::test::ClickMenuItem(window, IDM_CONNECT_SERVER);
    });
    ASSERT_EQ(1u, Told().size());
    EXPECT_NE(Told()[0].find(L"cannot connect"), std::wstring::npos) << ole::ToUtf8(Told()[0]);
    EXPECT_NE(Told()[0].find(L"/no/such/folder"), std::wstring::npos) << ole::ToUtf8(Told()[0]);
    EXPECT_EQ(ChosenFor(server), KeptServerChoice()) << "the server kept before stays";

    RunCaseList([&](HWND window) {
        AnswerOk();
        win::test::ClickMenuItem(window, IDM_USE_LOCAL_FILE);
    });
    EXPECT_EQ(L"", KeptServerChoice());
    EXPECT_EQ(LocalDatabaseLocation(), ChosenDatabaseLocation(L""));
}

// The command line comes first, then the environment, then the preferences, then the file.
TEST(DatabaseLocation, TheCommandLineThenTheEnvironmentThenThePreferencesChoose) {
    TempFolder folder;
    const ScopedEnvironment config("XDG_CONFIG_HOME", folder.File("config"));
    const ScopedEnvironment home("HOME", folder.Path());
    ASSERT_TRUE(KeepServerChoice(L"host=/kept dbname=kept"));
    // A connection string with a password in it is refused whole, and the choice kept before
    // stays.
    EXPECT_FALSE(KeepServerChoice(L"host=/x password=secret dbname=y"));
    EXPECT_EQ(L"host=/kept dbname=kept", KeptServerChoice());
    // The first row sets all three sources and the command line wins. In the third, the outer
    // quotes go and each escaped quote becomes a plain one, giving host=/q "w", with the options
    // around it ignored. In the last, --database has no value and counts as not given, so the
    // preferences decide.
    struct {
        const wchar_t* commandLine;
        const char* environment; // null: unset
        const wchar_t* chosen;
    } cases[] = {
        {L"--database \"host=/a dbname=b\"", "host=/env dbname=env", L"host=/a dbname=b"},
        {L"--database=postgresql:///x?host=/s", nullptr, L"postgresql:///x?host=/s"},
        {L"-v --database \"host=/q \\\"w\\\"\" --other", nullptr, L"host=/q \"w\""},
        {L"", "host=/env dbname=env", L"host=/env dbname=env"},
        {L"", nullptr, L"host=/kept dbname=kept"},
        {L"--database", nullptr, L"host=/kept dbname=kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ole::ToUtf8(c.commandLine));
        const ScopedEnvironment environment(
            "LEXORA_DATABASE",
            c.environment ? std::optional<std::string>(c.environment) : std::nullopt);
        EXPECT_EQ(c.chosen, ChosenDatabaseLocation(c.commandLine));
    }
    // The variable must be unset here, or one set for the test run would be chosen before the
    // local file.
    const ScopedEnvironment unset("LEXORA_DATABASE", std::nullopt);
    // Keeping an empty string takes the kept server away, which leaves the local file as the last
    // choice.
    ASSERT_TRUE(KeepServerChoice(L""));
    EXPECT_EQ(LocalDatabaseLocation(), ChosenDatabaseLocation(L""));
    EXPECT_NE(LocalDatabaseLocation().find(L"vadex.cdb"), std::wstring::npos);
    EXPECT_EQ(Setting(folder.File("config/lexora/lexora.conf")).find("secret"), std::string::npos);
}

} // namespace
