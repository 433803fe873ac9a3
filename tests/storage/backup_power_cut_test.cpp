// A backup cut by a power loss at any moment of its writing: the copy is whole or not there at
// all, and nothing else is left beside it. A restore cut so: the data is as it was or as
// restored, and the next start opens it without a word.
#include "storage/data_backup.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/power_cut_files.h"
#include "tests/support/power_cut_vfs.h"
#include "tests/support/scoped_environment.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char kContent[] = "select count(*) || ' ' || sum(length(note)) from Client";

// Runs work in a child process, which loses its power inside it or answers how many file
// operations it made; answers those, or 0 when the power was cut. A work that fails ends the
// child with 3.
std::uint64_t InAChildUntilTheCut(const std::function<std::uint64_t()>& work) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const std::uint64_t done = work();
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

// Backs the data file up with the power cut at file operation cutAfter (never when 0).
std::uint64_t BackUpUntilTheCut(const std::string& folder, const std::string& data,
                                const std::string& copy, std::uint64_t cutAfter,
                                std::uint32_t seed) {
    return InAChildUntilTheCut([&] {
        InstallPowerCutForFiles(folder, cutAfter, seed);
        Database database(ole::FromUtf8(data).c_str());
        if (!BackUpData(database, ole::FromUtf8(copy).c_str()))
            _exit(3);
        return PowerCutFileOperations();
    });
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

// Restores the backup over the data file with the SQLite file system's power cut at operation
// cutAfter.
std::uint64_t RestoreUntilTheCut(const std::string& data, const std::string& backup,
                                 std::uint64_t cutAfter, std::uint32_t seed) {
    return InAChildUntilTheCut([&] {
        InstallPowerCutVfs(cutAfter, seed);
        Database database(ole::FromUtf8(data).c_str());
        CheckedBackup checked(ole::FromUtf8(backup).c_str());
        if (checked.verdict() != CheckedBackup::Good || !checked.RestoreInto(database))
            _exit(3);
        return PowerCutVfsOperations();
    });
}

TEST(RestorePowerCut, TheDataIsAsItWasOrAsRestored) {
    TempFolder folder;
    const std::string data = folder.File("vadex.cdb");
    { Database made(ole::FromUtf8(data).c_str()); }
    adoce::CloseAllConnections();
    const auto cases = [&](const std::string& name, int count) {
        ExecFile(data, "delete from Client; with recursive n(i) as (select 1 union all select "
                       "i + 1 from n where i < " +
                           std::to_string(count) +
                           ") insert into Client (id_client, lname, note) "
                           "select i, '" +
                           name + " ' || i, hex(randomblob(90)) from n");
        return QueryFile(data, kContent);
    };
    const std::string restored = cases("Restored", 300);
    const std::string backup = folder.File("backup.cdb");
    WriteAll(backup, ReadAll(data));
    const std::string before = cases("Before", 120);
    const std::string dataBytes = ReadAll(data);
    const std::uint64_t operations =
        RestoreUntilTheCut(data, backup, std::numeric_limits<std::uint64_t>::max(), 0);
    ASSERT_GT(operations, 10u) << "a whole restore writes more than that";
    ASSERT_EQ(QueryFile(data, kContent), restored);

    std::mt19937 random(20270103);
    int asBefore = 0, asRestored = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteAll(data, dataBytes);
        // Anywhere in the restore, or around its commit at its end.
        const std::uint64_t cutAfter =
            round % 2 ? 1 + random() % (operations + 2) : operations - 3 + random() % 6;
        RestoreUntilTheCut(data, backup, cutAfter, random());
        {
            ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", folder.File("boxes.log"));
            Database next(ole::FromUtf8(data).c_str()); // as the next start meets the file
        }
        adoce::CloseAllConnections();
        EXPECT_FALSE(std::filesystem::exists(folder.File("boxes.log")))
            << ReadAll(folder.File("boxes.log"));
        // A journal the next start found cold (its header zeroed, no magic) may stay until the
        // next write; nothing else is left.
        if (std::filesystem::exists(data + "-journal")) {
            const std::string header = ReadAll(data + "-journal").substr(0, 8);
            EXPECT_TRUE(header.empty() || header == std::string(8, '\0'));
            std::filesystem::remove(data + "-journal");
        }
        EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"backup.cdb", "vadex.cdb"}));
        ASSERT_EQ(QueryFileAsItIs(data, "pragma integrity_check"), "ok") << "cut at " << cutAfter;
        const std::string content = QueryFileAsItIs(data, kContent);
        asBefore += content == before;
        asRestored += content == restored;
        EXPECT_TRUE(content == before || content == restored) << content << ", cut at " << cutAfter;
    }
    std::printf("[ power cut ] %d restores cut within %llu operations: %d as before, %d restored\n",
                asBefore + asRestored, static_cast<unsigned long long>(operations), asBefore,
                asRestored);
    EXPECT_GT(asBefore, 0);
    EXPECT_GT(asRestored, 0);
}

} // namespace
