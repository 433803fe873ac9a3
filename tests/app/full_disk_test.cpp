// The file commands on a full disk (a file-size limit, which refuses a write past it as a full
// disk does): each says so, leaves no file behind, half or whole, and changes no data. Each
// command runs in a child, this test program started again, as the limit binds a whole process.
#include "app/case_list.h"
#include "app/startup.h"
#include "platform/adoce/engine.h"
#include "platform/win/commdlg.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/child_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "ui/dialog_helpers.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// In the child: what to run, as "<command> <limit in bytes>", and the files it works on.
constexpr char kChildCommand[] = "LEXORA_FULL_DISK_COMMAND";
constexpr char kChildData[] = "LEXORA_FULL_DISK_DATA";
constexpr char kChildTarget[] = "LEXORA_FULL_DISK_TARGET";
constexpr char kChildReport[] = "LEXORA_FULL_DISK_REPORT";

// In the child: opens the data, limits the size of every file it writes, and runs the command
// from the case list with its first row chosen, answering the file dialog with the target and
// every question with Yes; writes what the message boxes said to the report.
[[noreturn]] void RunCommandOnAFullDisk() {
    unsigned command = 0;
    unsigned long long limit = 0;
    std::sscanf(std::getenv(kChildCommand), "%u %llu", &command, &limit);
    const std::string target = std::getenv(kChildTarget);
    {
        Database database(ole::FromUtf8(std::getenv(kChildData)).c_str());
        g_database = &database;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        win::test::AnswerFileDialogs(
            [target](const win::test::FileDialogSeen&) { return ole::WidePathFromNative(target); });
        win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen& box) {
            return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        win::test::OnNextDialog([command](HWND window) {
            win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
            win::test::ClickMenuItem(window, command);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        g_database = nullptr;
    }
    adoce::Connection::CloseAll();
    std::ofstream report(std::getenv(kChildReport), std::ios::binary);
    for (const auto& box : win::test::MessageBoxesSeen())
        report << ole::ToUtf8(box.caption + L": " + box.text) << "\n--\n";
    report.close();
    ExitRemovingTempFolders(report ? 0 : 6);
}

// Runs the command in a child as above; answers what its message boxes said.
std::string RunChild(unsigned command, unsigned long long limit, const std::string& data,
                     const std::string& target, const std::string& report) {
    const std::string filter = CurrentTestFilter();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kChildCommand, (std::to_string(command) + " " + std::to_string(limit)).c_str(), 1);
        ::setenv(kChildData, data.c_str(), 1);
        ::setenv(kChildTarget, target.c_str(), 1);
        ::setenv(kChildReport, report.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl("/proc/self/exe", "full-disk-child", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(5);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return ReadAll(report);
}

// n cases with long texts, so that every file made of them outgrows a small limit.
void AddCases(const std::string& data, int n, const std::string& name) {
    ExecFile(data, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                       std::to_string(n) + ") insert into Client select i, 1, '" + name +
                       "' || i, '', '', hex(randomblob(200)), 0, 0, '2024-01-01', 0, "
                       "'2024-01-01', '2024-01-01', '', '', '', 4, 10, 0, 0, '2024-01-01', 0.25, "
                       "30, 0, '2024-01-01', 0, '2024-01-01' from n");
}

const char kNames[] = "select count(*) || ' ' || min(lname) || ' ' || max(lname) from Client";

TEST(FullDisk, EachFileCommandSaysSoAndLeavesNothingBehind) {
    if (std::getenv(kChildCommand))
        RunCommandOnAFullDisk();

    struct Case {
        const char* name;
        unsigned command;
        const char* said; // the start of the message
        const char* nothingLeft;
        unsigned long long limit; // the file size the disk takes
    };
    const Case cases[] = {
        {"back up", IDM_BACK_UP, "Back up: The backup could not be written to\n",
         "No file was left behind.", 4096},
        // A backup is written a part at a time: the first parts fit, a later one does not.
        {"back up, full part-way", IDM_BACK_UP, "Back up: The backup could not be written to\n",
         "No file was left behind.", 32768},
        {"export", IDM_EXPORT, "Export: The cases could not be exported to\n",
         "No file was left behind.", 4096},
        {"account", IDM_ACCOUNT, "Account: The account could not be written to\n",
         "No file was left behind.", 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string data = folder.File("vadex.cdb");
        { Database created(ole::FromUtf8(data).c_str()); }
        AddCases(data, 200, "Case ");
        const std::string before = ReadAll(data);
        ASSERT_GT(before.size(), 2 * c.limit);
        fs::create_directory(folder.File("out"));
        const std::string target = folder.File("out/file");
        const std::string said =
            RunChild(c.command, c.limit, data, target, folder.File("boxes.txt"));
        EXPECT_EQ(0u, said.rfind(std::string(c.said) + target + "\n\n", 0)) << said;
        EXPECT_NE(std::string::npos, said.find(c.nothingLeft)) << said;
        // The reason is the copy's write, not the data's read.
        if (c.command == IDM_BACK_UP) {
            EXPECT_NE(std::string::npos, said.find("\n\ncannot write " + target + ": " +
                                                   std::strerror(EFBIG) + "\n\n"))
                << said;
        }
        EXPECT_EQ(std::vector<std::string>{}, FilesIn(folder.File("out")));
        EXPECT_TRUE(before == ReadAll(data)) << "the data file changed";
    }
}

// A restore whose backup does not fit: the current data is backed up first (it fits), then
// the data file cannot grow to the backup's size; the restore is undone whole, and said so.
TEST(FullDisk, ARestoreThatDoesNotFitLeavesTheDataAsItWas) {
    if (std::getenv(kChildCommand))
        RunCommandOnAFullDisk();

    TempFolder folder;
    const std::string data = folder.File("vadex.cdb");
    { Database created(ole::FromUtf8(data).c_str()); }
    AddCases(data, 3, "Current ");
    const std::string backup = folder.File("big.cdb");
    { Database created(ole::FromUtf8(backup).c_str()); }
    AddCases(backup, 2000, "Restored ");
    const auto dataSize = fs::file_size(data);
    ASSERT_LT(dataSize * 4, fs::file_size(backup));

    const std::string said =
        RunChild(IDM_RESTORE, dataSize * 2, data, backup, folder.File("boxes.txt"));
    EXPECT_NE(std::string::npos, said.find("Restore: Replace all cases")) << said;
    EXPECT_NE(std::string::npos, said.find("Restore: Nothing was restored from\n" + backup))
        << said;
    EXPECT_NE(std::string::npos, said.find("The data is unchanged.")) << said;
    EXPECT_EQ("3 Current 1 Current 3", QueryFile(data, kNames));
    EXPECT_EQ("ok", QueryFile(data, "pragma integrity_check"));
    EXPECT_EQ("2000 Restored 1 Restored 999", QueryFile(backup, kNames));
    // The data as it was before the restore is kept among the backups.
    const std::vector<std::string> kept = FilesIn(folder.File("backups"));
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ("3 Current 1 Current 3", QueryFile(folder.File("backups/" + kept[0]), kNames));
}

// Add on a full disk: the new case is told as not saved because the disk is full, the case list
// goes on, and the data is as it was.
TEST(FullDisk, AddSaysTheDiskIsFull) {
    if (std::getenv(kChildCommand))
        RunCommandOnAFullDisk();

    TempFolder folder;
    const std::string data = folder.File("vadex.cdb");
    { Database created(ole::FromUtf8(data).c_str()); }
    AddCases(data, 3, "Case ");
    const std::string before = ReadAll(data);
    const std::string said =
        RunChild(IDC_ADD, 1024, data, folder.File("unused"), folder.File("boxes.txt"));
    EXPECT_EQ("Not saved: The new case was not saved in the database file: disk I/O error (the "
              "disk is full or the file may not grow).\nFree some disk space, then enter it "
              "again.\n--\n",
              said);
    EXPECT_TRUE(before == ReadAll(data)) << "the data file changed";
}

} // namespace
