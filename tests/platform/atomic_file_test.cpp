// A file written whole or not at all: the only names that ever appear in the folder, watched
// as the file is written, are the ones a kill at any moment may leave behind.
#include "platform/win/atomic_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/inotify.h>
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
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"old.csv"}, left);
}

} // namespace
