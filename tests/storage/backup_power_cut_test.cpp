// A backup cut by a power loss at any moment of its writing: the copy is whole or not there at
// all, and nothing else is left beside it.
#include "storage/data_backup.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/power_cut_files.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char kContent[] = "select count(*) || ' ' || sum(length(note)) from Client";

// Backs the data file up in a child process whose power is cut at file operation cutAfter
// (never when 0); answers the number of operations a whole backup made (when it was not cut).
std::uint64_t BackUpUntilTheCut(const std::string& folder, const std::string& data,
                                const std::string& copy, std::uint64_t cutAfter,
                                std::uint32_t seed) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        InstallPowerCutForFiles(folder, cutAfter, seed);
        Database database(ole::FromUtf8(data).c_str());
        if (!BackUpData(database, ole::FromUtf8(copy).c_str()))
            _exit(3);
        const std::uint64_t done = PowerCutFileOperations();
        if (::write(pipeFds[1], &done, sizeof done) != sizeof done)
            _exit(4);
        _exit(0);
    }
    close(pipeFds[1]);
    std::uint64_t done = 0;
    const bool whole = read(pipeFds[0], &done, sizeof done) == sizeof done;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (whole ? 0 : 9)) << "status " << status;
    return whole ? done : 0;
}

TEST(BackupPowerCut, TheCopyIsWholeOrNotThereAtAll) {
    TempFolder folder;
    const std::string data = folder.File("vadex.cdb");
    { Database made(ole::FromUtf8(data).c_str()); }
    adoce::CloseAllConnections();
    ExecFile(data, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                   "insert into Client (id_client, lname, note) select i, 'Client ' || i, "
                   "hex(randomblob(90)) from n");
    const std::string content = QueryFile(data, kContent);
    const std::string copy = folder.File("copy.cdb");
    const std::uint64_t operations = BackUpUntilTheCut(folder.Path(), data, copy, 0, 0);
    ASSERT_GT(operations, 10u) << "a whole backup writes more than that";

    std::mt19937 random(20261218);
    int whole = 0, absent = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(copy);
        // Anywhere in the copy, or around the naming of the file at its end.
        const std::uint64_t cutAfter =
            round % 2 ? 1 + random() % (operations + 2) : operations - 3 + random() % 6;
        BackUpUntilTheCut(folder.Path(), data, copy, cutAfter, random());
        const bool there = std::filesystem::exists(copy);
        const std::vector<std::string> left =
            there ? std::vector<std::string>{"copy.cdb", "vadex.cdb"}
                  : std::vector<std::string>{"vadex.cdb"};
        EXPECT_EQ(FilesIn(folder.Path()), left);
        if (!there) {
            ++absent;
            continue;
        }
        ++whole;
        EXPECT_EQ(QueryFileAsItIs(copy, "pragma integrity_check"), "ok") << "cut at " << cutAfter;
        EXPECT_EQ(QueryFileAsItIs(copy, kContent), content) << "cut at " << cutAfter;
    }
    std::printf("[ power cut ] %d backups cut within %llu file operations: %d copies whole, %d "
                "not there\n",
                whole + absent, static_cast<unsigned long long>(operations), whole, absent);
    EXPECT_GT(whole, 0);
    EXPECT_GT(absent, 0);
    EXPECT_EQ(QueryFile(data, kContent), content);
}

} // namespace
