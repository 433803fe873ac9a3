// New cases, payments and actions that the file refuses: each is reported to the user in a
// message box of its own, and the program goes on.
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "tests/model/case_data_fixture.h"
#include "tests/support/unprivileged.h"

#include <fstream>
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

} // namespace
