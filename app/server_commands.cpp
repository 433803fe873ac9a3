/*
 * Lets the user choose the database of the next start, or copies the open data file to a server.
 * The two server commands pass through AskForServer, do their work under a wait cursor and call
 * KeepServerChoice only once that work has succeeded, so a failure leaves the kept choice as it
 * was. The database open now stays in use until the program ends. AskForPassword runs the other
 * way: it is called back while a connection is being made, so it has to be installed before the
 * first one. SetUpServerCommand works without windows and answers by exit code.
 */
#include "app/server_commands.h"

#include "app/database_location.h"
#include "platform/adoce/adoce.h"
#include "platform/ole/ole.h"
#include "platform/win/wincred.h"
#include "storage/data_backup.h"
#include "storage/database.h"
#include "ui/connect_server_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/server_password_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr WCHAR kCaption[] = L"Lexora";

void Tell(HWND window, const std::wstring& text, UINT icon) {
    MessageBoxW(window, text.c_str(), kCaption, MB_OK | icon);
}

// The server the user chooses, starting from the one kept; empty when the user cancels.
std::wstring AskForServer(HWND window) {
    // One ServerChoice serves both ways: it is filled from the kept connection string, edited by
    // the dialog and turned back into a connection string.
    ServerChoice choice;
    ChoiceOfConnectionString(KeptServerChoice(), choice);
    if (!ShowConnectServerDialog(window, choice))
        return L"";
    return ConnectionStringOf(choice);
}

// A server's password in the desktop's secret store, by the login it opens.
std::wstring CredentialTarget(const std::wstring& account) {
    // Reading, writing and deleting a password must build the name here, or a refused password
    // would not be the one deleted.
    return L"Lexora server " + account;
}

// CredGetSessionTypes gives, for each credential type, the longest persistence this session
// allows. Anything below CRED_PERSIST_LOCAL_MACHINE would not outlast the session, so remembering
// is then not offered.
bool CanRememberPasswords() {
    DWORD persist[CRED_TYPE_MAXIMUM] = {};
    return CredGetSessionTypes(CRED_TYPE_MAXIMUM, persist) &&
           persist[CRED_TYPE_GENERIC] >= CRED_PERSIST_LOCAL_MACHINE;
}

// Answers false and leaves password as it was when nothing is stored for the login.
bool RememberedPassword(const std::wstring& account, std::wstring& password) {
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(CredentialTarget(account).c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return false;
    // The blob has a length and no terminating zero, so the size must be given. Its bytes are the
    // UTF-8 that RememberPassword writes.
    const std::string text(reinterpret_cast<const char*>(credential->CredentialBlob),
                           credential->CredentialBlobSize);
    password = ole::FromUtf8(text);
    // CredReadW allocated the credential; the blob is already copied out, so it can be released
    // here.
    CredFree(credential);
    return true;
}

void RememberPassword(const std::wstring& server, const std::wstring& account,
                      const std::wstring& password) {
    std::string text = ole::ToUtf8(password);
    // The credential holds only pointers to these strings, so they must live until CredWriteW has
    // returned.
    const std::wstring target = CredentialTarget(account);
    const std::wstring comment = L"Lexora: the password of the " + server;
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = const_cast<LPWSTR>(target.c_str());
    credential.Comment = const_cast<LPWSTR>(comment.c_str());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(text.data());
    credential.CredentialBlobSize = static_cast<DWORD>(text.size());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    // A failed write is only reported: the password just typed still goes back to the caller for
    // this connection.
    if (!CredWriteW(&credential, 0))
        std::fprintf(stderr, "lexora: the password could not be kept in the secret store\n");
    std::fill(text.begin(), text.end(), '\0');
}

// A password remembered for the login is given first; one refused is forgotten, and the user
// asked, with the choice to remember what is typed.
bool AskForPassword(const std::wstring& server, const std::wstring& account, bool again,
                    std::wstring& password) {
    // With again set, the stored password is deleted before the user is asked; otherwise the next
    // start would offer the refused one once more.
    if (again)
        CredDeleteW(CredentialTarget(account).c_str(), CRED_TYPE_GENERIC, 0);
    else if (RememberedPassword(account, password))
        return true;
    bool remember = false;
    // The null pointer in place of &remember tells the dialog that there is no store to remember
    // in. The callback is given no window, so the dialog has no owner.
    if (!AskServerPassword(nullptr, server, again, password,
                           CanRememberPasswords() ? &remember : nullptr))
        return false;
    // Stored before the server has tried it: if it proves wrong, the next call comes with again
    // set and deletes it.
    if (remember)
        RememberPassword(server, account, password);
    return true;
}

// The names must read on after "Lexora opens the "; a location that is not a server's is called
// the local data file.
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
        // The block ends the wait cursor before a message box is shown.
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
    // An empty database is no failure. The advice to copy first matters because the copy wants a
    // database without tables of cases, and the next start would make them.
    if (!holds)
        text += L"\n\nThat database holds no cases yet: Lexora makes its tables there. To take "
                L"the cases of the local file there instead, use File > \"Copy to server...\" "
                L"before it is first opened.";
    Tell(window, text, MB_ICONINFORMATION);
}

void UseLocalFileCommand(HWND window) {
    // An empty choice stands for no server, so nothing has to be reached or checked first.
    KeepServerChoice(L"");
    Tell(window, AtNextStart(LocalDatabaseLocation()), MB_ICONINFORMATION);
}

void CopyToServerCommand(HWND window, Database& database) {
    // Tested before the user is asked for a server, since only a data file can be the source of
    // the copy.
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
    // Reached only when the whole copy was reported as done; after a failed one the next start
    // opens the same database as before.
    KeepServerChoice(location);
    Tell(window,
         L"Every case, payment and action is on the server now, checked row by row.\n\n" +
             AtNextStart(location),
         MB_ICONINFORMATION);
}

void InstallServerPasswordPrompt() {
    // WinMain calls this before it looks for the location to open, because that check may already
    // connect to a server and need a password.
    adoce::SetPasswordPrompt(AskForPassword);
}

// Exit codes: 2 when the location is not a server's, 1 when the set-up failed, 0 when it is done.
int SetUpServerCommand(const std::wstring& location) {
    if (!adoce::IsServerLocation(location)) {
        std::fprintf(stderr, "lexora: --setup-server takes a server's connection string\n");
        return 2;
    }
    bool set = false;
    {
        Database database(location.c_str());
        // The order counts: opening the Database makes missing tables, and the roles and the
        // history are set up only if it is usable.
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
