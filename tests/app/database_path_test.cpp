// Where the database file lives: the user's documents folder, found by the desktop's
// user-dirs rules and created when missing, followed by "\vadex.cdb".
#include "app/database_path.h"

#include "platform/win/windows.h"
#include "storage/database.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(DatabasePath, TheDocumentsFolderIsFoundCreatedAndFollowedByTheFileName) {
    struct Case {
        const char* name;
        const char* userDirsLine; // nullptr: no user-dirs file at all
        std::string folder;       // relative to the test's home, or absolute from "/"
    };
    const std::string longFolder = std::string(150, 'a') + "/" + std::string(150, 'b');
    const std::string longLine = "XDG_DOCUMENTS_DIR=\"$HOME/" + longFolder + "\"";
    const Case cases[] = {
        {"no user-dirs file", nullptr, "Documents"},
        {"documents under home", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "Dokumente"},
        {"nested missing folders", "XDG_DOCUMENTS_DIR=\"$HOME/a/b/Docs\"", "a/b/Docs"},
        {"absolute folder", "XDG_DOCUMENTS_DIR=\"@/elsewhere/Papers\"", "@/elsewhere/Papers"},
        {"home itself means not set", "XDG_DOCUMENTS_DIR=\"$HOME/\"", "Documents"},
        {"a relative folder is not valid", "XDG_DOCUMENTS_DIR=\"Docs\"", "Documents"},
        {"a path longer than 260 characters", longLine.c_str(), longFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string home = folder.File("home");
        const std::string config = folder.File("config");
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(config);
        std::string line = c.userDirsLine ? c.userDirsLine : "";
        if (const auto at = line.find('@'); at != std::string::npos)
            line.replace(at, 1, folder.Path());
        if (c.userDirsLine)
            std::ofstream(config + "/user-dirs.dirs") << "# written by the test\n" << line << "\n";
        std::string expected = c.folder;
        expected = expected[0] == '@' ? folder.Path() + expected.substr(1) : home + "/" + expected;

        ScopedEnvironment homeVariable("HOME", home);
        ScopedEnvironment configVariable("XDG_CONFIG_HOME", config);
        WCHAR path[MAX_PATH];
        BuildDatabasePath(path);

        EXPECT_EQ(win::NativePath(path), expected + "/vadex.cdb");
        EXPECT_TRUE(std::filesystem::is_directory(expected)) << "the folder was not created";
        EXPECT_FALSE(std::filesystem::exists(expected + "/vadex.cdb")) << "only the path is made";
    }
}

// A home folder whose name holds a backslash, or bytes that are not UTF-8 (both legal on
// Linux): the file is made in that very folder, not in one the backslash would split off.
TEST(DatabasePath, AnyHomeFolderNameHoldsTheFile) {
    for (const std::string name : {"we\\ird", "caf\xC3\xA9 \\\\share",
                                   "bad\xFF"
                                   "byte"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const std::string home = folder.File(name);
        std::filesystem::create_directories(home);
        ScopedEnvironment homeVariable("HOME", home);
        ScopedEnvironment configVariable("XDG_CONFIG_HOME", folder.File("no-config"));
        WCHAR path[MAX_PATH];
        BuildDatabasePath(path);
        EXPECT_EQ(win::NativePath(path), home + "/Documents/vadex.cdb");
        {
            Database database(path); // ends the test program when the file cannot be made
        }
        adoce::CloseAllConnections();
        EXPECT_TRUE(std::filesystem::is_regular_file(home + "/Documents/vadex.cdb"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "nothing is made beside the home folder";
    }
}

// A documents folder that cannot be made (its home is a file): no path, rather than a file at
// the root of the file system.
TEST(DatabasePath, WithoutADocumentsFolderThePathIsEmpty) {
    TempFolder folder;
    const std::string home = folder.File("home-is-a-file");
    std::ofstream(home) << "not a folder";
    ScopedEnvironment homeVariable("HOME", home);
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", folder.File("no-config"));
    WCHAR path[MAX_PATH];
    path[0] = L'x';
    BuildDatabasePath(path);
    EXPECT_STREQ(path, L"");
}

} // namespace
