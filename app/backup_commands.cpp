/*
 * Writes the user's data to a file of their choice, puts a chosen backup in place of the current
 * data, and makes a dated copy at start. The three commands share the backups folder, the
 * time-stamped names and BackUpData, which does the writing. A restore runs in a fixed order:
 * check the file, ask the user, copy the current data, then replace it. The outcome is told in
 * message boxes, except that a cancelled dialog and a successful automatic backup stay silent.
 */
#include "app/backup_commands.h"

#include "platform/adoce/adoce.h"
#include "storage/data_backup.h"
#include "ui/backups_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/file_choice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The dialog reads pairs of label and pattern split by NULs; the literal's own terminator after
// the last \0 makes the double NUL that ends the list.
constexpr WCHAR kBackupFilter[] = L"Lexora backups (*.cdb)\0*.cdb\0All files (*)\0*\0";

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

// An empty text means the backup may be restored: RestoreCommand tests the text, not the verdict,
// so each verdict that must stop a restore needs words here.
std::wstring RefusalText(CheckedBackup::Verdict verdict) {
    switch (verdict) {
    case CheckedBackup::Missing:
        return L"There is no such file.";
    case CheckedBackup::Unreadable:
        return L"The file cannot be read.";
    case CheckedBackup::NotADatabase:
        return L"The file is not a Lexora backup: it is not a database.";
    case CheckedBackup::Damaged:
        return L"The file is damaged: its integrity check failed.";
    case CheckedBackup::Foreign:
        return L"The file is not a Lexora backup: it does not hold Lexora's tables.";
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

} // namespace

std::wstring BackupsFolder(const Database& database) {
    std::wstring folder = database.Path();
    const std::size_t slash = folder.find_last_of(L"\\/");
    // C:\data\cases.cdb gives C:\data\backups; a bare file name gives the relative folder backups.
    folder = slash == std::wstring::npos ? L"backups" : folder.substr(0, slash + 1) + L"backups";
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
    if (!AskForFile(window, false, L"Restore", kBackupFilter, nullptr, file))
        return false;

    std::wstring refusal;
    {
        WaitCursor wait;
        // The object that was checked stays alive through the question and the safety copy, and is
        // the one restored from.
        CheckedBackup backup(file);
        refusal = RefusalText(backup.verdict());
        if (refusal.empty()) {
            const std::wstring question =
                L"Replace all cases, payments, actions and the lawyer's particulars with "
                L"those of the backup\n" +
                std::wstring(file) +
                L"?\n\nThe current data is backed up first into the backups folder beside it.";
            // The wait cursor is still in force here, so the arrow is shown while the user
            // answers.
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            if (MessageBoxW(window, question.c_str(), L"Restore",
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return false;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            const std::wstring safety =
                BackupsFolder(database) + L"\\vadex-before-restore-" + NowForName() + L".cdb";
            // The order matters: when the safety copy fails, RestoreInto is not called.
            if (!BackUpData(database, safety.c_str()))
                refusal = L"The current data could not be backed up first:\n" +
                          adoce::LastErrorDescription();
            else if (!backup.RestoreInto(database))
                refusal = L"The backup could not be read into the data file:\n" +
                          adoce::LastErrorDescription();
            else
                return true;
        }
    }
    // Reached by a refused file, a failed safety copy or a failed restore; cancelling has already
    // returned without a message.
    Tell(window,
         L"Nothing was restored from\n" + std::wstring(file) + L"\n\n" + refusal +
             L"\n\nThe data is unchanged.",
         L"Restore", MB_ICONHAND);
    return false;
}

void AutomaticBackup(Database& database) {
    namespace fs = std::filesystem;
    const std::size_t kept = static_cast<std::size_t>(KeptBackups());
    const std::wstring folder = BackupsFolder(database);
    const fs::path native = win::NativePath(folder.c_str());
    std::vector<fs::path> backups;
    std::error_code error;
    for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The prefix keeps the copies taken before a restore out of both the age test and the
        // removal below.
        if (name.rfind("vadex-auto-", 0) == 0 && it->path().extension() == ".cdb")
            backups.push_back(it->path());
    }
    std::sort(backups.begin(), backups.end()); // the names carry the time
    if (!backups.empty()) {
        // The name picks the newest backup, but its age comes from the file's write time; if that
        // cannot be read, a new backup is written.
        const auto written = fs::last_write_time(backups.back(), error);
        if (!error && fs::file_time_type::clock::now() - written < std::chrono::hours(24))
            return;
    }
    const std::wstring target = folder + L"\\vadex-auto-" + NowForName() + L".cdb";
    if (!BackUpData(database, target.c_str())) {
        Tell(nullptr,
             L"The automatic backup could not be written to\n" + target + L"\n\n" +
                 adoce::LastErrorDescription() + L"\n\nLexora goes on; your data is unchanged.",
             L"Lexora", MB_ICONEXCLAMATION);
        // Leaving here keeps the old backups when no new one could be written.
        return;
    }
    backups.push_back(win::NativePath(target.c_str()));
    // Oldest go first: with 12 files and 10 kept, indexes 0 and 1 are removed. Adding to i, rather
    // than subtracting from size(), avoids unsigned wrap when there are fewer files than kept.
    for (std::size_t i = 0; i + kept < backups.size(); ++i)
        fs::remove(backups[i], error);
}
