// The preferences file: where it lives, what survives a new reading, and what a damaged or
// unwritable file does.
#include "platform/files/settings.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Writes and reads preferences in a real file, inside a temporary folder that XDG_CONFIG_HOME or
// HOME points at during a test. Contents returns the raw text, so what landed on disk can be
// checked apart from what the readers report; a file that cannot be opened gives an empty string.
// The folder is made before the environment is changed, since its path is the new value.
std::string Contents(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(SettingsTest, ValuesAreInTheXdgConfigFolderAndReadBackAsWritten) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.Path());
    win::WriteSettingInt(L"window/zoom", 150);
    win::WriteSettingInt(L"window/left", -20);
    win::WriteSettingText(L"list/sort", L"Дата, по убыванию");

    EXPECT_EQ(win::SettingsFilePath(), folder.File("lexora/lexora.conf"));
    const std::string text = Contents(folder.File("lexora/lexora.conf"));
    EXPECT_NE(text.find("zoom=150"), std::string::npos) << text;
    EXPECT_EQ(win::ReadSettingInt(L"window/zoom", 100), 150);
    EXPECT_EQ(win::ReadSettingInt(L"window/left", 0), -20);
    EXPECT_EQ(win::ReadSettingText(L"list/sort", L""), L"Дата, по убыванию");

    struct stat info {};
    ASSERT_EQ(::stat(folder.File("lexora").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The file may come to hold paths of the user's files: it is the user's alone (0600), whatever
// the umask, also where an earlier write left it readable by others.
TEST(SettingsTest, TheFileIsTheUsersAloneWhateverTheUmask) {
    struct Case {
        mode_t umask;
        mode_t before; // 0: no file yet
    };
    // A umask acts only on creation: a plain create gives 0666 under 000 and 0644 under 022, and
    // even 077 does not narrow a file already at 0644.
    for (const Case& c : {Case{000, 0}, Case{022, 0}, Case{000, 0666}, Case{077, 0644}}) {
        char trace[48];
        std::snprintf(trace, sizeof trace, "umask %03o, file before %03o", c.umask, c.before);
        SCOPED_TRACE(trace);
        TempFolder folder;
        ScopedEnvironment config("XDG_CONFIG_HOME", folder.Path());
        const std::string file = folder.File("lexora/lexora.conf");
        if (c.before != 0) {
            ::mkdir(folder.File("lexora").c_str(), 0700);
            std::ofstream(file) << "[window]\nzoom=110\n";
            ::chmod(file.c_str(), c.before);
        }
        // Changed only around the two writes and restored before the ASSERT below, whose early
        // return would otherwise leave it set for later tests.
        const mode_t previous = ::umask(c.umask);
        win::WriteSettingInt(L"window/zoom", 150);
        win::WriteSettingText(L"list/sort", L"date");
        ::umask(previous);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(win::ReadSettingInt(L"window/zoom", 100), 150);
    }
}

TEST(SettingsTest, MissingAndUnreadableValuesGiveTheFallback) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.Path());
    ::mkdir(folder.File("lexora").c_str(), 0700);
    // Covers a value that is no number, an empty one, a missing key and a missing group; the
    // nonzero fallbacks tell a fallback from a failed parse read as 0.
    std::ofstream(folder.File("lexora/lexora.conf")) << "[window]\nzoom=big\nwidth=\n";

    EXPECT_EQ(win::ReadSettingInt(L"window/zoom", 100), 100);
    EXPECT_EQ(win::ReadSettingInt(L"window/width", 640), 640);
    EXPECT_EQ(win::ReadSettingInt(L"window/height", 480), 480);
    EXPECT_EQ(win::ReadSettingText(L"list/sort", L"date"), L"date");
}

TEST(SettingsTest, ARelativeConfigFolderIsIgnoredForTheHomeOne) {
    TempFolder folder;
    ScopedEnvironment home("HOME", folder.Path());
    // The XDG rules accept only absolute paths here, so the lookup falls back to .config under
    // HOME.
    ScopedEnvironment config("XDG_CONFIG_HOME", std::string("relative/config"));
    EXPECT_EQ(win::SettingsFilePath(), folder.File(".config/lexora/lexora.conf"));
}

TEST(SettingsTest, AFolderThatCannotBeMadeOnlyLosesThePreference) {
    TempFolder folder;
    // A plain file takes the folder's name, so nothing can be created beneath it, even by root,
    // whom mere permissions would not stop.
    std::ofstream(folder.File("config")) << "not a folder";
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.File("config"));
    win::WriteSettingInt(L"window/zoom", 125); // neither a crash nor an exception
    EXPECT_EQ(Contents(folder.File("config")), "not a folder");
    struct stat info {};
    EXPECT_NE(::stat(folder.File("config/lexora/lexora.conf").c_str(), &info), 0);
}

} // namespace
