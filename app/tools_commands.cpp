/*
 * Carries out the Tools and Help menu commands of the case list. RunToolsCommand picks the action
 * by menu id and answers false for an id it does not know, so that the caller can try it
 * elsewhere. The record or the figures behind a dialog belong to the function that shows it and
 * last only for that call.
 */
#include "app/tools_commands.h"

#include "model/case_statistics.h"
#include "model/lawyer_info_record.h"
#include "platform/adoce/adoce.h"
#include "platform/ole/ole.h"
#include "platform/win/zoom.h"
#include "ui/about_dialog.h"
#include "ui/backups_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/lawyer_info_sheet.h"
#include "ui/shell_open.h"
#include "ui/statistics_dialog.h"

#include <cwchar>
#include <memory>

namespace {

// The open database as About names it: the server's database and host, or the file's path.
std::wstring OpenDatabaseForPeople(const Database* database) {
    // Without a database About still gets a valid, empty text.
    const LPCWSTR location = database ? database->Path() : nullptr;
    if (!location)
        return L"";
    if (adoce::IsServerLocation(location))
        return adoce::LocationForPeople(location);
    return L"the file " + ole::WidePathFromNative(win::NativePath(location));
}

} // namespace

bool RunToolsCommand(HWND window, WORD command, Database* database) {
    switch (command) {
    case IDM_LAWYER_INFO:
        ShowLawyerInfoCommand(window, database);
        return true;
    case IDM_STATISTICS:
        ShowStatisticsCommand(window, database);
        return true;
    case IDM_HELP_CONTENTS:
        OpenHelpCommand(window);
        return true;
    case IDM_ABOUT:
        ShowAboutDialog(window, OpenDatabaseForPeople(database).c_str());
        return true;
    case IDM_BACKUPS:
        ShowBackupsDialog(window);
        return true;
    case IDM_ZOOM_IN:
        win::ZoomIn();
        return true;
    case IDM_ZOOM_OUT:
        win::ZoomOut();
        return true;
    case IDM_ZOOM_ACTUAL:
        win::ZoomToActualSize();
        return true;
    default:
        return false;
    }
}

void ShowLawyerInfoCommand(HWND window, Database* database) {
    LawyerInfoRecord lawyer(database);
    ShowLawyerInfoSheet(window, &lawyer);
}

void ShowStatisticsCommand(HWND window, Database* database) {
    // Declared outside the block so that the figures outlive the wait cursor and are there for the
    // dialog.
    std::unique_ptr<CaseStatistics> statistics;
    {
        WaitCursor wait;
        statistics = std::make_unique<CaseStatistics>(database);
    }
    ShowStatisticsDialog(window, statistics.get());
}

// From C:\Lexora\lexora.exe this makes C:\Lexora\help\help.htm; size counts characters, not bytes.
void HelpPagePath(LPWSTR path, int size) {
    WCHAR program[MAX_PATH];
    // If the program's path cannot be had, the text stays empty and the page's path is a relative
    // one.
    program[0] = 0;
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    WCHAR* lastSeparator = std::wcsrchr(program, L'\\');
    if (lastSeparator)
        lastSeparator[1] = 0; // keeps the separator
    else
        program[0] = 0;
    std::swprintf(path, size, L"%ls%ls", program, L"help\\help.htm");
}

void OpenHelpCommand(HWND window) {
    // A folder of up to 259 characters, the 13 of help\help.htm and the final zero make 273, which
    // fits.
    WCHAR page[MAX_PATH + 20];
    HelpPagePath(page, MAX_PATH + 20);
    OpenWithShell(window, page);
}
