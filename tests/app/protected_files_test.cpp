// Export, Account and Back up write where the user says, but never over the data file they are
// made from, its journal, a backup beside it or the preferences: the file dialog refuses such a
// file before it closes and asks again, and the file stays as it was.
#include "app/backup_commands.h"
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/files/protected_files.h"
#include "platform/files/settings.h"
#include "platform/win/commdlg.h"
#include "platform/win_test/test_hook.h"
#include "tests/app/program_file_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"
#include "ui/dialog_helpers.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class ProtectedFilesTest : public ProgramFileTest {
protected:
    void TearDown() override {
        win::test::StopAnsweringFileDialogs();
        win::ForgetProtectedFiles();
        ProgramFileTest::TearDown();
    }
};

TEST_F(ProtectedFilesTest, NoCommandWritesOverTheDataItsJournalABackupOrThePreferences) {
    SKIP_ON_SERVER("the data file and its journals are a file's");
    ScopedEnvironment config("XDG_CONFIG_HOME", folder_.File("config"));
    win::WriteSettingInts({{L"test/kept", 1}});
    const std::string data = folder_.File("vadex.cdb");
    const std::string backup =
        win::NativePath(BackupsFolder(*g_database).c_str()) + "/vadex-auto-1.cdb";
    WriteAll(backup, "an older backup");
    ProtectProgramFiles(*g_database);
    {
        ClientRecord client(g_database);
        client.set_lname(L"Kept");
    }
    struct Target {
        const char* name;
        std::string path;
    };
    const Target targets[] = {
        {"the data file", data},
        {"its journal", data + "-journal"},
        {"a backup", backup},
        {"the preferences", win::SettingsFilePath()},
    };
    const int commands[] = {IDM_EXPORT, IDM_ACCOUNT, IDM_BACK_UP};
    for (const Target& target : targets) {
        for (const int command : commands) {
            SCOPED_TRACE(std::string(target.name) + ", command " + std::to_string(command));
            const bool existed = std::filesystem::exists(target.path);
            const std::string before = existed ? ReadAll(target.path) : "";
            std::vector<std::wstring> proposed;
            win::test::AnswerFileDialogs([&](const win::test::FileDialogSeen& seen) {
                proposed.push_back(seen.proposed);
                // The protected file first; Cancel when asked again.
                return proposed.size() == 1 ? ole::WidePathFromNative(target.path) : std::wstring();
            });
            win::test::ClearMessageBoxesSeen();
            win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDOK; });
            win::test::OnNextDialog([command](HWND window) {
                win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 0);
                win::test::ClickMenuItem(window, command);
                win::test::ProcessEvents();
                win::test::ClickMenuItem(window, IDM_EXIT);
            });
            RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
            // Refused in the dialog, asked again with the refused file proposed, then cancelled.
            ASSERT_EQ(2u, proposed.size());
            EXPECT_EQ(ole::WidePathFromNative(target.path), proposed[1]);
            const auto& boxes = win::test::MessageBoxesSeen();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_NE(std::wstring::npos, boxes[0].text.find(L"nothing may write over"))
                << ole::ToUtf8(boxes[0].text);
            EXPECT_EQ(existed, std::filesystem::exists(target.path));
            if (existed) {
                EXPECT_EQ(before, ReadAll(target.path));
            }
        }
    }
    // The data file is still the program's: a case is added and read back.
    ClientRecord added(g_database);
    added.set_lname(L"Added");
    EXPECT_STREQ(L"Added", ClientRecord(g_database, added.Id()).get_lname());
}

} // namespace
