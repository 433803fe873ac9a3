#include "app/startup.h"

#include "app/backup_commands.h"
#include "app/case_list.h"
#include "app/database_errors.h"
#include "app/database_location.h"
#include "app/server_commands.h"
#include "platform/adoce/adoce.h"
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

// A server that cannot be reached at start is told, with the choice of the local file instead;
// answers the location to open, or empty when the user ends the start.
std::wstring ReachableLocation(std::wstring location) {
    bool holds = false;
    if (!adoce::IsServerLocation(location) || adoce::ServerHoldsTables(location, holds))
        return location;
    const std::wstring text = L"Lexora cannot open the " + adoce::LocationForPeople(location) +
                              L":\n" + adoce::LastErrorDescription() +
                              L"\n\nOpen the local data file instead?";
    if (MessageBoxW(nullptr, text.c_str(), L"Lexora", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return L"";
    return LocalDatabaseLocation();
}

} // namespace

void ProtectProgramFiles(const Database& database) {
    if (!adoce::IsServerLocation(database.Path())) {
        const std::string data = win::NativePath(database.Path());
        win::ProtectFile(data, "Lexora's data file");
        for (const char* journal : {"-journal", "-wal", "-shm"})
            win::ProtectFile(data + journal, "the journal of Lexora's data file");
    }
    win::ProtectFolderFiles(win::NativePath(BackupsFolder(database).c_str()),
                            "a backup of Lexora's data");
    win::ProtectFile(win::SettingsFilePath(), "Lexora's preferences file");
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    InstallProgramDatabaseReporter();
    InstallServerPasswordPrompt();
    if (const std::wstring setup = CommandLineOption(commandLine, L"--setup-server");
        !setup.empty())
        return SetUpServerCommand(setup);
    const std::wstring location = ReachableLocation(ChosenDatabaseLocation(commandLine));
    if (location.empty())
        return 1;
    // Opened before the single-instance test: a second copy also checks the file's version.
    auto database = std::make_unique<Database>(location.c_str());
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
