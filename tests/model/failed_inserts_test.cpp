// New cases, payments and actions that the file refuses: each is reported to the user in a
// message box of its own, and the program goes on.
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "tests/model/case_data_fixture.h"
#include "tests/support/file_rows.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/short_busy_wait.h"
#include "tests/support/unprivileged.h"

#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Run as the unprivileged user when the suite runs as root, for whom permissions do not bind.
TEST(FailedInserts, ANewRowTheFileRefusesIsReported) {
    TempFolder folder;
    HandToUnprivilegedUser(folder.Path());
    const std::string path = folder.File("vadex.cdb");
    const std::string log = folder.File("boxes.log");
    const pid_t child = fork();
    if (child == 0) {
        if (!BecomeUnprivilegedUser())
            _exit(3);
        const std::wstring wide = ole::FromUtf8(path);
        LONG id = 0;
        {
            Database database(wide.c_str());
            id = ClientRecord(&database).Id();
        }
        adoce::Connection::CloseAll();
        chmod(path.c_str(), 0400);
        setenv("LEXORA_TEST_MESSAGEBOX_LOG", log.c_str(), 1);
        Database database(wide.c_str());
        { ClientRecord newCase(&database); }
        { PayRecord newPayment(&database, id); }
        { WorkDayRecord newAction(&database, id); }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(log);
    std::vector<std::string> messages;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Not saved|", 0) == 0)
            messages.push_back(line);
    ASSERT_EQ(messages.size(), 3u);
    const char* const what[] = {"The new case", "The new payment", "The new action"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(messages[i].find(std::string(what[i]) + " was not saved in the database file: "
                                                          "attempt to write a readonly database"),
                  std::string::npos)
            << messages[i];
    }
}

using NewRecordsTest = CaseDataTest;

// A new record whose id cannot be drawn (another program holds the file for writing) is not
// created: the user is told, and its setters write nothing, even once the file is free, into
// the row of an existing record (each table's first row has key 0).
TEST_F(NewRecordsTest, ARecordWithoutItsIdIsToldAndWritesNothing) {
    SKIP_ON_SERVER("another program holds the file: a file's lock");
    const ShortBusyWait wait;
    const LONG id = AddCase(Fixed, 10);
    AddPay(id, 5);
    AddAction(id, true);
    const std::string path = folder_.File("vadex.cdb");
    const std::string log = folder_.File("boxes.log");
    const ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", log);
    struct Case {
        const char* what;
        std::function<std::shared_ptr<TypedRecord>()> create;
        std::function<void(TypedRecord&)> type; // what the user would enter into it
    };
    const Case cases[] = {
        {"The new case", [&] { return std::make_shared<ClientRecord>(db()); },
         [](TypedRecord& r) { static_cast<ClientRecord&>(r).set_lname(L"typed"); }},
        {"The new payment", [&] { return std::make_shared<PayRecord>(db(), id); },
         [](TypedRecord& r) { static_cast<PayRecord&>(r).set_amount(77); }},
        {"The new action", [&] { return std::make_shared<WorkDayRecord>(db(), id); },
         [](TypedRecord& r) { static_cast<WorkDayRecord&>(r).set_action(L"typed"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = FileRows(path, {"Uid", "Client", "Pay", "WorkDay"});
        std::remove(log.c_str());
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
        const std::shared_ptr<TypedRecord> record = c.create();
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_FALSE(record->Created());
        c.type(*record);
        EXPECT_EQ(before, FileRows(path, {"Uid", "Client", "Pay", "WorkDay"}));
        std::ifstream in(log);
        std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::string("Not saved|") + c.what +
                      " was not saved in the database file: database is locked.\nAnother program "
                      "is using the file: close it, then enter it again.\n",
                  shown);
    }
}

} // namespace
