#include "app/backup_commands.h"

#include "app/database_location.h"

#include "platform/adoce/adoce.h"
#include "storage/data_backup.h"
#include "ui/backups_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/file_choice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The dialog reads pairs of label and pattern split by NULs; the literal's own terminator after
// the last \0 makes the double NUL that ends the list.
constexpr WCHAR kBackupFilter[] = L"Lexora backups (*.cdb)\0*.cdb\0All files (*)\0*\0";

// The names of the backups the program writes by itself begin so.
constexpr char kAutomaticPrefix[] = "vadex-auto-";
constexpr char kBeforeRestorePrefix[] = "vadex-before-restore-";

// Zero-padded fields from year down to second, such as 2031-04-09-080503, make the order of the
// names the order of time, which AutomaticBackup's sort relies on.
std::wstring NowForName() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR text[32];
    std::swprintf(text, 32, L"%04u-%02u-%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    return text;
}

void Tell(HWND window, const std::wstring& text, LPCWSTR caption, UINT icon) {
    MessageBoxW(window, text.c_str(), caption, icon);
}

// The data file's folder, as the system writes paths; for a server's data, the folder the local
// file is kept in.
std::wstring DataFolder(const Database& database) {
    const std::wstring data =
        adoce::IsServerLocation(database.Path()) ? LocalDatabaseLocation() : database.Path();
    const std::size_t slash = data.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : data.substr(0, slash);
}

// A path as the user reads it: the system's '\' separators as the native '/'.
std::wstring Shown(const std::wstring& path) {
    return ole::WidePathFromNative(win::NativePath(path.c_str()));
}

std::wstring RefusalText(const CheckedBackup& backup) {
    switch (backup.verdict()) {
    case CheckedBackup::Missing:
        return L"There is no such file.";
    case CheckedBackup::Unreadable:
        return L"The file cannot be read.";
    case CheckedBackup::NotADatabase:
        return L"The file is not a Lexora backup: it is not a database.";
    case CheckedBackup::Damaged:
        return L"The file is damaged: its integrity check failed.";
    case CheckedBackup::Foreign:
        return L"The file is not a Lexora backup: it does not hold Lexora's tables (" +
               backup.Difference() + L").";
    case CheckedBackup::ForeignValues:
        return L"The file is not a Lexora backup: it holds values that Lexora does not write (" +
               backup.Difference() + L").";
    case CheckedBackup::NewerVersion:
        return L"The file was written by a newer version of Lexora, whose data this version "
               L"cannot read.";
    case CheckedBackup::OlderVersion:
        return L"The file holds data of an older version that this version cannot read.";
    case CheckedBackup::Good:
        break;
    }
    return L"";
}

// When the file was last written, in the user's short date format and hours and minutes;
// empty when that cannot be read.
std::wstring WrittenAt(LPCWSTR path) {
    struct stat info {};
    struct tm local {};
    if (::stat(win::NativePath(path).c_str(), &info) != 0 || !::localtime_r(&info.st_mtime, &local))
        return L"";
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(local.tm_year + 1900);
    time.wMonth = static_cast<WORD>(local.tm_mon + 1);
    time.wDay = static_cast<WORD>(local.tm_mday);
    WCHAR date[64] = L"";
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 64) == 0)
        return L"";
    WCHAR text[100];
    std::swprintf(text, 100, L"%ls %02d:%02d", date, local.tm_hour, local.tm_min);
    return text;
}

std::wstring CasesText(long cases) {
    return std::to_wstring(cases) + (cases == 1 ? L" case" : L" cases");
}

// Where the backups go, or empty with the reason in problem. A symbolic link there is refused:
// backups written through it, and old ones deleted, would be in a folder the user never chose.
std::wstring UsableBackupsFolder(const Database& database, std::wstring& problem) {
    const std::wstring folder = BackupsFolder(database);
    struct stat info {};
    if (::lstat(win::NativePath(folder.c_str()).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        problem = L"The backups folder " + Shown(folder) +
                  L" is a symbolic link. Lexora writes no backup through it and deletes none "
                  L"there: make it a folder of its own.";
        return L"";
    }
    return folder;
}

// The files of the folder whose names start with prefix and end in .cdb, oldest first (their
// names carry the time they were written).
std::vector<std::filesystem::path> BackupsNamed(const std::wstring& folder, const char* prefix) {
    namespace fs = std::filesystem;
    std::vector<fs::path> backups;
    std::error_code error;
    for (fs::directory_iterator it(win::NativePath(folder.c_str()), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && it->path().extension() == ".cdb")
            backups.push_back(it->path());
    }
    std::sort(backups.begin(), backups.end());
    return backups;
}

// Keeps the newest of the backups, as many as the user chose, and deletes the others.
void KeepNewest(const std::vector<std::filesystem::path>& backups) {
    const std::size_t kept = static_cast<std::size_t>(KeptBackups());
    std::error_code error;
    for (std::size_t i = 0; i + kept < backups.size(); ++i)
        std::filesystem::remove(backups[i], error);
}

// Whether one of the backups was written within the last day. One dated ahead of the clock
// (written while the clock was set ahead) tells nothing of how old its data is.
bool OneWrittenWithinADay(const std::vector<std::filesystem::path>& backups) {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::path& backup : backups) {
        std::error_code error;
        const auto written = fs::last_write_time(backup, error);
        if (!error && written <= now && now - written < std::chrono::hours(24))
            return true;
    }
    return false;
}

// The backups folder when it is there as a folder (the automatic backup makes it), else the
// data file's own folder: the restore's file dialog opens there.
std::wstring RestoreStartFolder(const Database& database) {
    const std::wstring backups = DataFolder(database) + L"\\backups";
    struct stat info {};
    if (::lstat(win::NativePath(backups.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return backups;
    return DataFolder(database);
}

// Backs the current data up into the backups folder before a restore, keeping the newest such
// copies only; the copy's path, or empty with the reason in problem.
std::wstring KeepCurrentData(Database& database, std::wstring& problem) {
    const std::wstring folder = UsableBackupsFolder(database, problem);
    if (folder.empty())
        return L"";
    const std::wstring copy =
        folder + L"\\" + ole::FromUtf8(kBeforeRestorePrefix) + NowForName() + L".cdb";
    if (!BackUpData(database, copy.c_str())) {
        problem = adoce::LastErrorDescription();
        return L"";
    }
    KeepNewest(BackupsNamed(folder, kBeforeRestorePrefix));
    return copy;
}

} // namespace

std::wstring BackupsFolder(const Database& database) {
    const std::wstring folder = DataFolder(database) + L"\\backups";
    const std::string native = win::NativePath(folder.c_str());
    if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST)
        return folder; // writing into it then fails and says why
    return folder;
}

void BackUpCommand(HWND window, Database& database) {
    WCHAR file[kChosenPathChars];
    DatedFileName(L"vadex", L"cdb", file);
    if (!AskForFile(window, true, L"Back up", kBackupFilter, L"cdb", file))
        return;
    bool written;
    {
        // The inner block ends the wait cursor before a message box opens.
        WaitCursor wait;
        written = BackUpData(database, file);
    }
    if (!written)
        Tell(window,
             L"The backup could not be written to\n" + std::wstring(file) + L"\n\n" +
                 adoce::LastErrorDescription() + L"\n\nNo file was left behind.",
             L"Back up", MB_ICONHAND);
    else
        Tell(window, L"The data was backed up to\n" + std::wstring(file), L"Back up",
             MB_ICONASTERISK);
}

bool RestoreCommand(HWND window, Database& database) {
    WCHAR file[kChosenPathChars] = L"";
    const std::wstring start = RestoreStartFolder(database);
    if (!AskForFile(window, false, L"Restore", kBackupFilter, nullptr, file, start.c_str()))
        return false;

    std::wstring refusal;
    std::wstring kept;
    {
        WaitCursor wait;
        CheckedBackup backup(file);
        refusal = RefusalText(backup);
        if (refusal.empty()) {
            const std::wstring written = WrittenAt(file);
            const std::wstring question =
                L"Replace all cases, payments, actions and the lawyer's particulars with "
                L"those of the backup\n" +
                std::wstring(file) + L"\n(" +
                (written.empty() ? L"" : L"written " + written + L", ") +
                CasesText(backup.Cases()) +
                L")?\n\nThe current data is backed up first into the backups folder beside it.";
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            if (MessageBoxW(window, question.c_str(), L"Restore",
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return false;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            std::wstring problem;
            kept = KeepCurrentData(database, problem);
            if (kept.empty())
                refusal = L"The current data could not be backed up first:\n" + problem;
            else if (!backup.RestoreInto(database))
                refusal = L"The backup could not be read into the data file:\n" +
                          adoce::LastErrorDescription();
        }
    }
    if (!refusal.empty()) {
        Tell(window,
             L"Nothing was restored from\n" + std::wstring(file) + L"\n\n" + refusal +
                 L"\n\nThe data is unchanged.",
             L"Restore", MB_ICONHAND);
        return false;
    }
    Tell(window,
         L"The data was restored from\n" + std::wstring(file) +
             L"\n\nThe data it replaced was kept in\n" + Shown(kept),
         L"Restore", MB_ICONASTERISK);
    return true;
}

void AutomaticBackup(Database& database) {
    std::wstring problem;
    const std::wstring folder = UsableBackupsFolder(database, problem);
    if (folder.empty()) {
        Tell(nullptr,
             L"No automatic backup was written.\n\n" + problem +
                 L"\n\nLexora goes on; your data is unchanged.",
             L"Lexora", MB_ICONEXCLAMATION);
        return;
    }
    std::vector<std::filesystem::path> backups = BackupsNamed(folder, kAutomaticPrefix);
    if (OneWrittenWithinADay(backups))
        return;
    const std::wstring target =
        folder + L"\\" + ole::FromUtf8(kAutomaticPrefix) + NowForName() + L".cdb";
    bool written;
    {
        WaitCursor wait; // the case list is on the screen by now
        written = BackUpData(database, target.c_str());
    }
    if (!written) {
        Tell(nullptr,
             L"The automatic backup could not be written to\n" + Shown(target) + L"\n\n" +
                 adoce::LastErrorDescription() + L"\n\nLexora goes on; your data is unchanged.",
             L"Lexora", MB_ICONEXCLAMATION);
        return;
    }
    backups.push_back(win::NativePath(target.c_str()));
    std::sort(backups.begin(), backups.end());
    KeepNewest(backups);
}
