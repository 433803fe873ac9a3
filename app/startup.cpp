#include "app/startup.h"

#include "app/backup_commands.h"
#include "app/case_list.h"
#include "app/database_errors.h"
#include "app/database_path.h"
#include "platform/files/protected_files.h"
#include "platform/files/settings.h"
#include "platform/win/idle_task.h"
#include "ui/dialog_helpers.h"

#include <cstdint>
#include <memory>

Database* g_database = nullptr;

namespace {

// Brings a running copy's window forward, with the dialog open in it ("with the windows it
// owns"); answers whether there was one.
bool BringRunningCopyForward() {
    HWND running = FindWindowW(WC_DIALOG, L"Lexora");
    if (!running)
        return false;
    SetForegroundWindow(
        reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(running) | std::uintptr_t{1}));
    return true;
}

} // namespace

void ProtectProgramFiles(const Database& database) {
    const std::string data = win::NativePath(database.Path());
    win::ProtectFile(data, "Lexora's data file");
    for (const char* journal : {"-journal", "-wal", "-shm"})
        win::ProtectFile(data + journal, "the journal of Lexora's data file");
    win::ProtectFolderFiles(win::NativePath(BackupsFolder(database).c_str()),
                            "a backup of Lexora's data");
    win::ProtectFile(win::SettingsFilePath(), "Lexora's preferences file");
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    InstallProgramDatabaseReporter();
    WCHAR path[MAX_PATH];
    BuildDatabasePath(path);
    // Opened before the single-instance test: a second copy also checks the file's version.
    auto database = std::make_unique<Database>(path);
    g_database = database.get();

    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_DATE_CLASSES};
    InitCommonControlsEx(&classes);
    g_hInst = instance;

    if (!BringRunningCopyForward()) {
        ProtectProgramFiles(*database);
        // The day's backup waits until the case list is drawn and the loop idle, so that it
        // never stands in front of the window; a list closed before that still leaves it.
        win::IdleTask backup([&database] { AutomaticBackup(*database); });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        backup.Finish();
    }

    g_database = nullptr;
    database.reset();
    return 0;
}
