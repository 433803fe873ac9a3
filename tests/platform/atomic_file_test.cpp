// A file written whole or not at all: the only names that ever appear in the folder, watched
// as the file is written, are the ones a kill at any moment may leave behind.
#include "platform/files/atomic_file.h"
#include "platform/files/protected_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/power_cut_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The names created in or moved into folder while write runs, in order.
template <typename Write>
std::vector<std::string> NamesAppearing(const std::string& folder, Write write) {
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watcher, 0);
    EXPECT_GE(::inotify_add_watch(watcher, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    write();
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t got; (got = ::read(watcher, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0)
                names.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watcher);
    return names;
}

// A process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A new file appears under its own name only, complete and owner-only; a kill before that
// moment leaves no name at all.
TEST(WriteWholeFile, ANewFileAppearsOnlyUnderItsOwnName) {
    TempFolder folder;
    const std::string target = folder.File("new.csv");
    std::string failure;
    bool written = false;
    const auto names = NamesAppearing(
        folder.Path(), [&] { written = win::WriteWholeFile(target, "a,b\r\n", 5, failure); });
    EXPECT_TRUE(written) << failure;
    EXPECT_EQ(std::vector<std::string>{"new.csv"}, names);
    EXPECT_EQ("a,b\r\n", ReadAll(target));
}

// A file that replaces another keeps the old one whole until the new one takes its name.
TEST(WriteWholeFile, AReplacedFileStaysWholeUntilTheNewOneTakesItsName) {
    TempFolder folder;
    const std::string target = folder.File("old.csv");
    WriteAll(target, "old");
    std::string failure;
    EXPECT_TRUE(win::WriteWholeFile(target, "new", 3, failure)) << failure;
    EXPECT_EQ("new", ReadAll(target));
    EXPECT_EQ(std::vector<std::string>{"old.csv"}, FilesIn(folder.Path()));
}

// What a writer killed between naming its replacement and renaming it left behind goes at the
// next write of that file; a write still under way in a living process, another file's
// leftover and a name that only looks alike stay.
TEST(WriteWholeFile, ALeftoverOfAKilledReplacementGoesAtTheNextWrite) {
    TempFolder folder;
    const std::string target = folder.File("old.csv");
    WriteAll(target, "old");
    const std::string dead = std::to_string(EndedProcess());
    const std::string living = std::to_string(::getppid());
    for (const std::string& name :
         {"old.csv.partial-" + dead + "-0", "old.csv.partial-" + dead + "-aB3xYz",
          "old.csv.partial-" + living + "-0", "other.csv.partial-" + dead + "-0",
          std::string("old.csv.partial-notes")})
        WriteAll(folder.File(name), "half");
    std::string failure;
    EXPECT_TRUE(win::WriteWholeFile(target, "new", 3, failure)) << failure;
    EXPECT_EQ("new", ReadAll(target));
    EXPECT_EQ(
        (std::vector<std::string>{"old.csv", "old.csv.partial-" + living + "-0",
                                  "old.csv.partial-notes", "other.csv.partial-" + dead + "-0"}),
        FilesIn(folder.Path()));
}

// Writes the file in a child process whose power is cut at file operation cutAfter (never when
// 0); answers the number of operations the whole write made (0 when it was cut).
std::uint64_t WriteUntilTheCut(const std::string& folder, const std::string& target,
                               const std::string& content, std::uint64_t cutAfter,
                               std::uint32_t seed) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        InstallPowerCutForFiles(folder, cutAfter, seed);
        std::string failure;
        if (!win::WriteWholeFile(target, content.data(), content.size(), failure))
            ::_exit(3);
        const std::uint64_t done = PowerCutFileOperations();
        ::_exit(::write(pipeFds[1], &done, sizeof done) == sizeof done ? 0 : 4);
    }
    ::close(pipeFds[1]);
    std::uint64_t done = 0;
    const bool whole = ::read(pipeFds[0], &done, sizeof done) == sizeof done;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (whole ? 0 : 9)) << status;
    return whole ? done : 0;
}

// A power cut at any moment of the writing (an export's files, a copy put in place) leaves the
// file whole: the new one, or the one it was to replace, or none where there was none; a
// temporary name the cut left goes at the next write.
TEST(WriteWholeFile, APowerCutLeavesTheOldFileOrTheNewOneWhole) {
    const std::string fresh(20000, 'n');
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        std::uint64_t operations = 0;
        {
            TempFolder folder;
            operations = WriteUntilTheCut(folder.Path(), folder.File("cases.csv"), fresh, 0, 0);
        }
        ASSERT_GE(operations, 3u); // at least the write, the naming and the sync of the folder
        for (std::uint64_t cutAfter = 1; cutAfter <= operations + 1; ++cutAfter) {
            for (std::uint32_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE("cut at " + std::to_string(cutAfter) + ", seed " +
                             std::to_string(seed));
                TempFolder folder;
                const std::string target = folder.File("cases.csv");
                if (replacing)
                    WriteAll(target, std::string(5000, 'o'));
                WriteUntilTheCut(folder.Path(), target, fresh, cutAfter, seed);
                const bool there = std::filesystem::exists(target);
                const std::string now = there ? ReadAll(target) : std::string();
                EXPECT_TRUE(now == fresh || (replacing ? now == std::string(5000, 'o') : !there))
                    << now.size() << " bytes";
                std::string failure;
                EXPECT_TRUE(win::WriteWholeFile(target, "next", 4, failure)) << failure;
                EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"cases.csv"});
            }
        }
    }
}

} // namespace

// Every name of a protected file is refused (another spelling, a link, a hard link), its
// journals whether they exist or not, and the existing files of a protected folder; a new file
// beside them is written. A refused write leaves the file as it was.
TEST(WriteWholeFile, NeverWritesOverAProtectedFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("data"));
    std::filesystem::create_directory(folder.File("data/backups"));
    const std::string data = folder.File("data/vadex.cdb");
    const std::string backup = folder.File("data/backups/vadex-auto-1.cdb");
    for (const std::string& file : {data, backup}) {
        std::string failure;
        ASSERT_TRUE(win::WriteWholeFile(file, "kept", 4, failure)) << failure;
    }
    std::filesystem::create_symlink(data, folder.File("link.cdb"));
    std::filesystem::create_hard_link(data, folder.File("hard.cdb"));
    std::filesystem::create_symlink(folder.File("data"), folder.File("elsewhere"));
    win::ProtectFile(data, "the data file");
    win::ProtectFile(data + "-journal", "the journal");
    win::ProtectFolderFiles(folder.File("data/backups"), "a backup");
    struct Target {
        std::string path;
        std::string refused; // what it is, or empty when it may be written
    };
    const Target targets[] = {
        {data, "the data file"},
        {folder.File("data/../data/./vadex.cdb"), "the data file"},
        {folder.File("link.cdb"), "the data file"},
        {folder.File("hard.cdb"), "the data file"},
        {folder.File("elsewhere/vadex.cdb"), "the data file"},
        {data + "-journal", "the journal"},
        {backup, "a backup"},
        {folder.File("elsewhere/backups/vadex-auto-1.cdb"), "a backup"},
        {folder.File("data/backups/new.cdb"), ""},
        {folder.File("data/vadex.csv"), ""},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.path);
        EXPECT_EQ(target.refused, win::ProtectedFileAt(target.path));
        std::string failure;
        const bool written = win::WriteWholeFile(target.path, "new", 3, failure);
        EXPECT_EQ(target.refused.empty(), written) << failure;
        if (!written) {
            EXPECT_NE(std::string::npos, failure.find(target.refused));
        }
    }
    win::ForgetProtectedFiles();
    EXPECT_EQ("kept", ReadAll(data));
    EXPECT_EQ("kept", ReadAll(backup));
    EXPECT_FALSE(std::filesystem::exists(data + "-journal"));
    EXPECT_EQ("", win::ProtectedFileAt(data));
}
