#include "app/server_commands.h"

#include "app/database_location.h"
#include "platform/adoce/adoce.h"
#include "platform/ole/ole.h"
#include "storage/data_backup.h"
#include "storage/database.h"
#include "ui/connect_server_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/server_password_dialog.h"

#include <cstdio>
#include <string>

namespace {

constexpr WCHAR kCaption[] = L"Lexora";

void Tell(HWND window, const std::wstring& text, UINT icon) {
    MessageBoxW(window, text.c_str(), kCaption, MB_OK | icon);
}

// The server the user chooses, starting from the one kept; empty when the user cancels.
std::wstring AskForServer(HWND window) {
    ServerChoice choice;
    ChoiceOfConnectionString(KeptServerChoice(), choice);
    if (!ShowConnectServerDialog(window, choice))
        return L"";
    return ConnectionStringOf(choice);
}

bool AskForPassword(const std::wstring& server, bool again, std::wstring& password) {
    return AskServerPassword(nullptr, server, again, password);
}

std::wstring AtNextStart(const std::wstring& location) {
    const std::wstring named =
        adoce::IsServerLocation(location) ? adoce::LocationForPeople(location) : L"local data file";
    return L"Lexora opens the " + named +
           L" when it next starts: close Lexora and start it again to work there.";
}

} // namespace

void ConnectToServerCommand(HWND window) {
    const std::wstring location = AskForServer(window);
    if (location.empty())
        return;
    bool holds = false;
    bool reached;
    {
        WaitCursor wait;
        reached = adoce::ServerHoldsTables(location, holds);
    }
    if (!reached) {
        Tell(window,
             L"Lexora cannot connect to the server:\n" + adoce::LastErrorDescription() +
                 L"\n\nNothing was changed: Lexora goes on with the data it has open.",
             MB_ICONEXCLAMATION);
        return;
    }
    KeepServerChoice(location);
    std::wstring text = AtNextStart(location);
    if (!holds)
        text += L"\n\nThat database holds no cases yet: Lexora makes its tables there. To take "
                L"the cases of the local file there instead, use File > \"Copy to server...\" "
                L"before it is first opened.";
    Tell(window, text, MB_ICONINFORMATION);
}

void UseLocalFileCommand(HWND window) {
    KeepServerChoice(L"");
    Tell(window, AtNextStart(LocalDatabaseLocation()), MB_ICONINFORMATION);
}

void CopyToServerCommand(HWND window, Database& database) {
    if (adoce::IsServerLocation(database.Path())) {
        Tell(window,
             L"The data open now is on a server already. To copy the local file, open it "
             L"first (File > \"Use local file\").",
             MB_ICONEXCLAMATION);
        return;
    }
    const std::wstring location = AskForServer(window);
    if (location.empty())
        return;
    bool copied;
    {
        WaitCursor wait;
        copied = CopyDataToServer(database, location.c_str());
    }
    if (!copied) {
        Tell(window,
             L"The data was not copied to the server:\n" + adoce::LastErrorDescription() +
                 L"\n\nThe local file is unchanged.",
             MB_ICONEXCLAMATION);
        return;
    }
    KeepServerChoice(location);
    Tell(window,
         L"Every case, payment and action is on the server now, checked row by row.\n\n" +
             AtNextStart(location),
         MB_ICONINFORMATION);
}

void InstallServerPasswordPrompt() {
    adoce::SetPasswordPrompt(AskForPassword);
}

int SetUpServerCommand(const std::wstring& location) {
    if (!adoce::IsServerLocation(location)) {
        std::fprintf(stderr, "lexora: --setup-server takes a server's connection string\n");
        return 2;
    }
    bool set = false;
    {
        Database database(location.c_str());
        set = database.Usable() && adoce::SetUpServer(location);
    }
    const std::string server = ole::ToUtf8(adoce::LocationForPeople(location));
    if (!set) {
        std::fprintf(stderr, "lexora: the %s was not set up: %s\n", server.c_str(),
                     ole::ToUtf8(adoce::LastErrorDescription()).c_str());
        return 1;
    }
    std::printf("Lexora set up the %s: roles lexora_lawyer, lexora_assistant and lexora_reader, "
                "and the history of every change (lexora_history).\n"
                "Grant each person's login one role, e.g.: grant lexora_assistant to anna;\n",
                server.c_str());
    return 0;
}
