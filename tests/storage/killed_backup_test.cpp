// A backup killed part-way leaves nothing behind: a child process (this test program, started
// again) writes backups one after another until it is killed with SIGKILL at a random moment;
// its folder then holds only whole backups, each sound, and no half-written or temporary file.
// A restore killed part-way leaves the data as it was or as restored, never a mix.
#include "platform/adoce/file_engine.h"
#include "storage/data_backup.h"
#include "storage/database.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/child_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kChildVariable[] = "LEXORA_KILLED_BACKUP_CHILD";
constexpr char kRestoringChildVariable[] = "LEXORA_KILLED_RESTORE_CHILD";

std::string BackupName(int index) {
    return "copy-" + std::to_string(index) + ".cdb";
}

void Report(int fd, const std::string& line) {
    const std::string out = line + "\n";
    if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        ::_exit(3);
}

// In the child: "<report fd> <data file> <folder>". Backs up into the folder without end,
// reporting each backup that returned.
[[noreturn]] void BackUpUntilKilled(const std::string& arguments) {
    const std::size_t first = arguments.find(' ');
    const std::size_t second = arguments.find(' ', first + 1);
    const int reports = std::atoi(arguments.substr(0, first).c_str());
    const std::string data = arguments.substr(first + 1, second - first - 1);
    const std::string folder = arguments.substr(second + 1);
    Database database(ole::FromUtf8(data).c_str());
    Report(reports, "ready");
    for (int i = 0;; ++i) {
        if (!BackUpData(database, ole::FromUtf8(folder + "/" + BackupName(i)).c_str()))
            ::_exit(4);
        Report(reports, "done");
    }
}

// In the child: "<report fd> <data file> <backup> <backup>". Restores the two backups in
// turn without end, through a page cache of a few pages so that the data file is written all
// through each restore, reporting each restore that returned.
[[noreturn]] void RestoreUntilKilled(const std::string& arguments) {
    std::vector<std::string> words;
    for (std::size_t start = 0, end; start <= arguments.size(); start = end + 1) {
        end = std::min(arguments.find(' ', start), arguments.size());
        words.push_back(arguments.substr(start, end - start));
    }
    const int reports = std::atoi(words[0].c_str());
    Database database(ole::FromUtf8(words[1]).c_str());
    sqlite3_exec(adoce::Connection::ForPath(ole::FromUtf8(words[1]))->AsFile()->Handle(),
                 "pragma cache_size = 8", nullptr, nullptr, nullptr);
    Report(reports, "ready");
    for (int i = 0;; ++i) {
        CheckedBackup backup(ole::FromUtf8(words[2 + i % 2]).c_str());
        if (backup.verdict() != CheckedBackup::Good || !backup.RestoreInto(database)) {
            Report(reports, "failed: " + ole::ToUtf8(adoce::LastErrorDescription()));
            ::_exit(4);
        }
        Report(reports, "done");
    }
}

// Starts this test again in a child that runs with "<report fd> <rest>" in the variable;
// answers the child with the read end of its reports.
pid_t StartChild(const char* variable, const std::string& rest, int& reports) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const std::string arguments = std::to_string(fds[1]) + " " + rest;
    const std::string filter = CurrentTestFilter();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::setenv(variable, arguments.c_str(), 1);
        ::execl("/proc/self/exe", "killed-backup-child", filter.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(5);
    }
    ::close(fds[1]);
    reports = fds[0];
    return child;
}

// Reads reports until the given number of lines came (or the child ended); answers the lines.
int ReadReports(int reports, int wanted, std::string& seen) {
    char buffer[256];
    while (std::count(seen.begin(), seen.end(), '\n') < wanted) {
        const ssize_t n = ::read(reports, buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return static_cast<int>(std::count(seen.begin(), seen.end(), '\n'));
}

TEST(KilledBackup, LeavesOnlyWholeBackupsBehind) {
    if (const char* arguments = std::getenv(kChildVariable))
        BackUpUntilKilled(arguments);

    TempFolder folder;
    const std::string data = folder.File("vadex.cdb");
    { Database created(ole::FromUtf8(data).c_str()); }
    // Enough cases that a backup takes a while, so that the kills land inside one.
    ExecFile(data,
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
             "insert into Client select i, 1, 'Client ' || i, '', '', hex(randomblob(40)), "
             "0, 0, '2024-01-01', 0, '2024-01-01', '2024-01-01', '', '', '', 4, 0, 0, 0, "
             "'2024-01-01', 0.25, 30, 0, '2024-01-01', 0, '2024-01-01' from n");

    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> backupsBeforeKill(0, 2);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string target = folder.File("round-" + std::to_string(round));
        fs::create_directory(target);
        int reports = -1;
        const pid_t child = StartChild(kChildVariable, data + " " + target, reports);
        ASSERT_GT(child, 0);
        std::string seen;
        const int wanted = 1 + backupsBeforeKill(random);
        ReadReports(reports, wanted, seen);
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << seen;
        const int done = ReadReports(reports, 1 << 30, seen) - 1; // less "ready"
        ::close(reports);
        ASSERT_GE(done, wanted - 1) << seen;

        // Every reported backup, perhaps one more that was whole but not yet reported, and
        // nothing else.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(target))
            names.push_back(entry.path().filename().string());
        std::vector<std::string> expected;
        for (int i = 0; i < done; ++i)
            expected.push_back(BackupName(i));
        if (names.size() == expected.size() + 1)
            expected.push_back(BackupName(done));
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, names);
        for (const std::string& name : names) {
            CheckedBackup backup(ole::FromUtf8(target + "/" + name).c_str());
            EXPECT_EQ(CheckedBackup::Good, backup.verdict()) << name;
            EXPECT_EQ("20000", QueryFile(target + "/" + name, "select count(*) from Client"));
        }
    }
}

// Each kill lands inside a restore, whose data file holds restored pages by then: the next
// start applies the restore's journal to it (it is the file's own), and the data is whole, as
// it was before that restore or as restored.
TEST(KilledRestore, LeavesTheDataAsItWasOrAsRestored) {
    if (const char* arguments = std::getenv(kRestoringChildVariable))
        RestoreUntilKilled(arguments);

    TempFolder folder;
    const std::string data = folder.File("vadex.cdb");
    { Database created(ole::FromUtf8(data).c_str()); }
    const auto cases = [&](const std::string& name, const std::string& file) {
        ExecFile(data, "delete from Client; with recursive n(i) as (select 1 union all select "
                       "i + 1 from n where i < 4000) insert into Client select i, 1, '" +
                           name +
                           "' || i, '', '', hex(randomblob(40)), 0, 0, '2024-01-01', 0, "
                           "'2024-01-01', '2024-01-01', '', '', '', 4, 0, 0, 0, '2024-01-01', "
                           "0.25, 30, 0, '2024-01-01', 0, '2024-01-01' from n");
        const std::string backup = folder.File(file);
        WriteAll(backup, ReadAll(data));
        return backup;
    };
    const std::string first = cases("First ", "first.cdb");
    const std::string second = cases("Second ", "second.cdb");
    const char kContent[] = "select count(*) || ' ' || min(lname) || ' ' || max(lname) || ' ' || "
                            "count(distinct substr(lname, 1, 5)) from Client";
    const std::set<std::string> whole = {QueryFile(first, kContent), QueryFile(second, kContent)};

    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> restoresBeforeKill(0, 2);
    std::uniform_int_distribution<int> delayMicros(0, 2000);
    int landed = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int reports = -1;
        const pid_t child =
            StartChild(kRestoringChildVariable, data + " " + first + " " + second, reports);
        ASSERT_GT(child, 0);
        std::string seen;
        ReadReports(reports, 1 + restoresBeforeKill(random), seen);
        // The restore's journal is there once it writes into the data file: the kill comes then.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(data + "-journal") && std::chrono::steady_clock::now() < end)
            ::usleep(50);
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ReadReports(reports, 1 << 30, seen);
        ::close(reports);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << seen;
        landed += fs::exists(data + "-journal") ? 1 : 0;
        {
            ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", folder.File("boxes.log"));
            Database next(ole::FromUtf8(data).c_str()); // as the next start meets the file
        }
        adoce::Connection::CloseAll();
        EXPECT_FALSE(fs::exists(folder.File("boxes.log"))) << ReadAll(folder.File("boxes.log"));
        EXPECT_EQ("ok", QueryFile(data, "pragma integrity_check"));
        EXPECT_EQ(1u, whole.count(QueryFile(data, kContent))) << QueryFile(data, kContent);
    }
    EXPECT_GE(landed, 4) << "too few kills landed inside a restore's write";
}

} // namespace
