// The "Connect to server" dialog: the libpq connection strings written for a choice and read
// back from one, and the dialog driven as a user: how it opens, what Connect and Cancel answer,
// and the entries it refuses while staying open.
#include "ui/connect_server_dialog.h"

#include "platform/ole/ole.h"
#include "platform/win_test/test_hook.h"
#include "tests/ui/dialog_reading.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The five fields of a choice, in their order, for comparing and printing.
std::vector<std::wstring> Fields(const ServerChoice& choice) {
    return {choice.host, choice.port, choice.database, choice.user, choice.tlsMode};
}

// ---- Connection strings ----------------------------------------------------------------------

TEST(ConnectServerString, WritesTheFieldsGivenQuotedAsLibpqReadsThem) {
    struct Case {
        ServerChoice choice;
        std::wstring written;
    };
    const Case cases[] = {
        // Nothing chosen: only the TLS mode, libpq's default standing for an empty one.
        {{L"", L"", L"", L"", L""}, L"sslmode=prefer"},
        {{L"", L"", L"lexora", L"", L"prefer"}, L"dbname=lexora sslmode=prefer"},
        {{L"db.example.org", L"5433", L"cases", L"anna", L"verify-full"},
         L"host=db.example.org port=5433 dbname=cases user=anna sslmode=verify-full"},
        {{L"/var/run/postgresql", L"", L"lexora", L"", L"disable"},
         L"host=/var/run/postgresql dbname=lexora sslmode=disable"},
        {{L"10.0.0.5", L"", L"", L"anna", L""}, L"host=10.0.0.5 user=anna sslmode=prefer"},
        // Blanks around a value are dropped; a field of blanks only is left out.
        {{L"  10.0.0.5 ", L" 5432\t", L"\tlexora  ", L"   ", L" require "},
         L"host=10.0.0.5 port=5432 dbname=lexora sslmode=require"},
        // Blanks inside, single quotes and backslashes are quoted and escaped.
        {{L"/home/anna/my sockets", L"", L"case files", L"anna", L"allow"},
         L"host='/home/anna/my sockets' dbname='case files' user=anna sslmode=allow"},
        {{L"", L"", L"lexora", L"O'Brien", L"verify-ca"},
         L"dbname=lexora user='O\\'Brien' sslmode=verify-ca"},
        {{L"", L"", L"C:\\data", L"", L"require"}, L"dbname='C:\\\\data' sslmode=require"},
        {{L"", L"", L"a'b\\c d", L"", L"prefer"}, L"dbname='a\\'b\\\\c d' sslmode=prefer"},
        {{L"", L"", L"two\twords", L"", L"prefer"}, L"dbname='two\twords' sslmode=prefer"},
        // "=" and other characters need no quotes.
        {{L"", L"", L"a=b", L"анна", L"prefer"}, L"dbname=a=b user=анна sslmode=prefer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ole::ToUtf8(c.written));
        EXPECT_EQ(c.written, ConnectionStringOf(c.choice));
    }
}

TEST(ConnectServerString, ReadsBackEveryChoiceItWrote) {
    const ServerChoice choices[] = {
        {L"db.example.org", L"5433", L"cases", L"anna", L"verify-full"},
        {L"", L"", L"lexora", L"", L"disable"},
        {L"/home/anna/my sockets", L"", L"case files", L"O'Brien", L"allow"},
        {L"", L"1", L"C:\\data\\", L"\\", L"require"},
        {L"", L"", L"'", L"''", L"verify-ca"},
        {L"", L"", L"a'b\\c d", L"x y\tz", L"prefer"},
        {L"host", L"", L"dbname=x", L"sslmode=disable", L"prefer"},
    };
    for (const ServerChoice& choice : choices) {
        const std::wstring text = ConnectionStringOf(choice);
        SCOPED_TRACE(ole::ToUtf8(text));
        ServerChoice read{L"stale", L"stale", L"stale", L"stale", L"stale"};
        ASSERT_TRUE(ChoiceOfConnectionString(text, read));
        EXPECT_EQ(Fields(choice), Fields(read));
    }
}

TEST(ConnectServerString, ReadsStringsWrittenByHandAsLibpqDoes) {
    struct Case {
        std::wstring text;
        ServerChoice read;
    };
    const Case cases[] = {
        {L"", {}},
        {L"  \t ", {}},
        // Blanks around "=" and between settings; fields not named stay empty.
        {L"  host = db   port=5432\tdbname =  'my db' ", {L"db", L"5432", L"my db", L"", L""}},
        // Unknown keywords (a password among them) are passed over.
        {L"dbname=x application_name=lexora password=secret sslmode=require",
         {L"", L"", L"x", L"", L"require"}},
        // The last of a repeated keyword counts.
        {L"user=a user=b", {L"", L"", L"", L"b", L""}},
        // A backslash takes the next character as it is, in quotes or not.
        {L"dbname=a\\ b user=\\'x", {L"", L"", L"a b", L"'x", L""}},
        {L"dbname=''", {}},
        {L"host='/tmp' port='5432'", {L"/tmp", L"5432", L"", L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ole::ToUtf8(c.text));
        ServerChoice read{L"stale", L"stale", L"stale", L"stale", L"stale"};
        ASSERT_TRUE(ChoiceOfConnectionString(c.text, read));
        EXPECT_EQ(Fields(c.read), Fields(read));
    }
}

TEST(ConnectServerString, RefusesAStringLibpqCannotReadAndKeepsTheChoice) {
    const std::wstring refused[] = {
        L"dbname='lexora",             // unterminated quote
        L"dbname=x user='anna",        // the same after a good setting
        L"dbname='a\\'",               // the closing quote escaped
        L"host",                       // no "="
        L"host db",                    // no "=" after the keyword
        L"dbname=x host",              // a keyword left without "=" at the end
        L"=lexora",                    // no keyword
        L"postgresql://db/lexora",     // the URI form
        L" postgres://anna@db:5433/x", // the same, short scheme
    };
    const ServerChoice before{L"db", L"5433", L"cases", L"anna", L"require"};
    for (const std::wstring& text : refused) {
        SCOPED_TRACE(ole::ToUtf8(text));
        ServerChoice choice = before;
        EXPECT_FALSE(ChoiceOfConnectionString(text, choice));
        EXPECT_EQ(Fields(before), Fields(choice));
    }
}

// ---- The dialog ----------------------------------------------------------------------------

constexpr WCHAR kCaption[] = L"Connect to server";
constexpr WCHAR kPortMessage[] =
    L"The port must be a number from 1 to 65535. Leave it empty for the server's default port.";
constexpr WCHAR kDatabaseMessage[] = L"Enter the name of the database.";

// The result with which the safety net ends a dialog that the test's actions left open.
constexpr INT_PTR kLeftOpen = -7;

class ConnectServerDialogTest : public ::testing::Test, protected DialogReading {
protected:
    void SetUp() override {
        win::test::Reset();
        win::test::ClearMessageBoxesSeen();
    }
    void TearDown() override {
        EXPECT_EQ(0u, win::test::PendingDialogActions())
            << "a dialog the test waited for never opened";
        win::test::Reset();
    }

    // Runs the dialog on choice with the user's actions, then ends it with kLeftOpen should
    // they have left it open (so a failed expectation never leaves the test in its modal loop).
    static bool Run(ServerChoice& choice, std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions = std::move(actions)](HWND dialog) {
            actions(dialog);
            EndDialog(dialog, kLeftOpen);
        });
        return ShowConnectServerDialog(nullptr, choice);
    }

    static void Type(HWND dialog, int id, std::wstring_view text) {
        win::test::ReplaceText(GetDlgItem(dialog, id), text);
    }
    static void Connect(HWND dialog) {
        win::test::Click(GetDlgItem(dialog, IDOK));
        win::test::ProcessEvents();
    }
    static int TlsSelection(HWND dialog) {
        return static_cast<int>(SendDlgItemMessageW(dialog, IDC_CONNECT_TLS, CB_GETCURSEL, 0, 0));
    }
    static std::vector<std::wstring> TlsItems(HWND dialog) {
        std::vector<std::wstring> items;
        const auto count = SendDlgItemMessageW(dialog, IDC_CONNECT_TLS, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            WCHAR item[50] = {};
            SendDlgItemMessageW(dialog, IDC_CONNECT_TLS, CB_GETLBTEXT, i,
                                reinterpret_cast<LPARAM>(item));
            items.push_back(item);
        }
        return items;
    }
    // The fields' texts and the TLS list's item, in the dialog's order.
    static std::vector<std::wstring> Shown(HWND dialog) {
        return {Text(dialog, IDC_CONNECT_HOST), Text(dialog, IDC_CONNECT_PORT),
                Text(dialog, IDC_CONNECT_DATABASE), Text(dialog, IDC_CONNECT_USER),
                Text(dialog, IDC_CONNECT_TLS)};
    }
    // The message boxes shown so far, as "caption|text".
    static std::vector<std::wstring> MessagesSeen() {
        std::vector<std::wstring> seen;
        for (const win::test::MessageBoxSeen& box : win::test::MessageBoxesSeen())
            seen.push_back(box.caption + L"|" + box.text);
        return seen;
    }
};

TEST_F(ConnectServerDialogTest, OpensFilledFromTheChoice) {
    struct Case {
        ServerChoice choice;
        std::vector<std::wstring> shown;
        int tls;
    };
    const Case cases[] = {
        {{L"db.example.org", L"5433", L"cases", L"anna", L"verify-ca"},
         {L"db.example.org", L"5433", L"cases", L"anna", L"verify-ca"},
         4},
        {{L"/var/run/postgresql", L"", L"lexora", L"", L"disable"},
         {L"/var/run/postgresql", L"", L"lexora", L"", L"disable"},
         0},
        // Nothing chosen before: the program's database and libpq's default TLS mode.
        {{}, {L"", L"", L"lexora", L"", L"prefer"}, 2},
        // A choice without a database keeps it empty; an empty or unknown mode shows "prefer".
        {{L"db", L"", L"", L"", L""}, {L"db", L"", L"", L"", L"prefer"}, 2},
        {{L"", L"", L"x", L"", L"VERIFY-FULL"}, {L"", L"", L"x", L"", L"prefer"}, 2},
        {{L"", L"", L"x", L"", L"verify-full"}, {L"", L"", L"x", L"", L"verify-full"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ole::ToUtf8(c.choice.host + L"/" + c.choice.database + L"/" + c.choice.tlsMode));
        ServerChoice choice = c.choice;
        const bool connected = Run(choice, [&](HWND dialog) {
            EXPECT_EQ(kCaption, win::test::ProgramWindowTitle());
            EXPECT_EQ(c.shown, Shown(dialog));
            EXPECT_EQ(c.tls, TlsSelection(dialog));
            const std::vector<std::wstring> modes = {L"disable", L"allow",     L"prefer",
                                                     L"require", L"verify-ca", L"verify-full"};
            EXPECT_EQ(modes, TlsItems(dialog));
            EXPECT_EQ(L"Connect", Text(dialog, IDOK));
            EXPECT_EQ(L"Cancel", Text(dialog, IDCANCEL));
            win::test::ProcessEvents(); // the program's window made active at the first start
            EXPECT_EQ(GetDlgItem(dialog, IDC_CONNECT_HOST), GetFocus());
            win::test::Click(GetDlgItem(dialog, IDCANCEL));
        });
        EXPECT_FALSE(connected);
        EXPECT_EQ(Fields(c.choice), Fields(choice));
    }
}

TEST_F(ConnectServerDialogTest, ConnectAnswersWhatWasEnteredWithoutSurroundingBlanks) {
    ServerChoice choice{L"old.example.org", L"5432", L"old", L"anna", L"disable"};
    const bool connected = Run(choice, [](HWND dialog) {
        Type(dialog, IDC_CONNECT_HOST, L"  /home/anna/my sockets ");
        Type(dialog, IDC_CONNECT_PORT, L" 6432");
        Type(dialog, IDC_CONNECT_DATABASE, L"case files ");
        Type(dialog, IDC_CONNECT_USER, L"   ");
        win::test::ChooseComboItem(GetDlgItem(dialog, IDC_CONNECT_TLS), 5);
        Connect(dialog);
    });
    EXPECT_TRUE(connected);
    const std::vector<std::wstring> entered = {L"/home/anna/my sockets", L"6432", L"case files",
                                               L"", L"verify-full"};
    EXPECT_EQ(entered, Fields(choice));
    EXPECT_TRUE(MessagesSeen().empty());
}

TEST_F(ConnectServerDialogTest, AFreshChoiceConnectsToTheProgramsDatabase) {
    ServerChoice choice;
    EXPECT_TRUE(Run(choice, Connect));
    const std::vector<std::wstring> entered = {L"", L"", L"lexora", L"", L"prefer"};
    EXPECT_EQ(entered, Fields(choice));
}

TEST_F(ConnectServerDialogTest, PortsFrom1To65535OrNoneAreTaken) {
    const std::wstring ports[] = {L"", L"1", L"5432", L"65535", L"05432"};
    for (const std::wstring& port : ports) {
        SCOPED_TRACE(ole::ToUtf8(port));
        ServerChoice choice{L"db", L"999", L"lexora", L"", L"prefer"};
        const bool connected = Run(choice, [&](HWND dialog) {
            Type(dialog, IDC_CONNECT_PORT, port);
            Connect(dialog);
        });
        EXPECT_TRUE(connected);
        EXPECT_EQ(port, choice.port);
    }
    EXPECT_TRUE(MessagesSeen().empty());
}

// Cancel, and the window's close button, end the dialog without taking what was typed.
TEST_F(ConnectServerDialogTest, CancelLeavesTheChoiceAsItWas) {
    const std::function<void(HWND)> leave[] = {
        [](HWND dialog) { win::test::Click(GetDlgItem(dialog, IDCANCEL)); },
        [](HWND) { win::test::CloseProgramWindow(); },
        [](HWND dialog) { win::test::PressKey(VK_RETURN, GetDlgItem(dialog, IDCANCEL)); },
    };
    const ServerChoice before{L"db.example.org", L"5433", L"cases", L"anna", L"verify-ca"};
    int way = 0;
    for (const auto& leaving : leave) {
        SCOPED_TRACE(way++);
        ServerChoice choice = before;
        bool endedByCancel = false;
        const bool connected = Run(choice, [&](HWND dialog) {
            Type(dialog, IDC_CONNECT_HOST, L"other.example.org");
            Type(dialog, IDC_CONNECT_DATABASE, L"");
            win::test::ChooseComboItem(GetDlgItem(dialog, IDC_CONNECT_TLS), 0);
            win::test::Focus(GetDlgItem(dialog, IDCANCEL));
            leaving(dialog);
            win::test::ProcessEvents();
            // Ended already: the safety net's result no longer counts, Connect does nothing.
            Connect(dialog);
            endedByCancel = MessagesSeen().empty();
        });
        EXPECT_FALSE(connected);
        EXPECT_TRUE(endedByCancel) << "Connect was still heard after the dialog was left";
        EXPECT_EQ(Fields(before), Fields(choice));
    }
}

TEST_F(ConnectServerDialogTest, ReturnInAFieldConnects) {
    ServerChoice choice{L"", L"", L"lexora", L"", L"prefer"};
    const bool connected = Run(choice, [](HWND dialog) {
        Type(dialog, IDC_CONNECT_USER, L"anna");
        win::test::PressKey(VK_RETURN, GetDlgItem(dialog, IDC_CONNECT_USER));
    });
    EXPECT_TRUE(connected);
    EXPECT_EQ(L"anna", choice.user);
}

TEST_F(ConnectServerDialogTest, AWrongPortOrNoDatabaseIsToldAndKeepsTheDialogOpen) {
    struct Case {
        std::wstring port;
        std::wstring database;
        LPCWSTR message;
        int field;
    };
    const Case cases[] = {
        {L"70000", L"lexora", kPortMessage, IDC_CONNECT_PORT},
        {L"65536", L"lexora", kPortMessage, IDC_CONNECT_PORT},
        {L"0", L"lexora", kPortMessage, IDC_CONNECT_PORT},
        {L"000", L"lexora", kPortMessage, IDC_CONNECT_PORT},
        {L"99999999999999999999", L"lexora", kPortMessage, IDC_CONNECT_PORT},
        {L"5432", L"", kDatabaseMessage, IDC_CONNECT_DATABASE},
        {L"", L"   ", kDatabaseMessage, IDC_CONNECT_DATABASE},
        // Both wrong: the first in the tab order is told.
        {L"70000", L"", kPortMessage, IDC_CONNECT_PORT},
    };
    const ServerChoice before{L"db", L"5433", L"cases", L"anna", L"require"};
    for (const Case& c : cases) {
        SCOPED_TRACE(ole::ToUtf8(c.port + L"/" + c.database));
        win::test::ClearMessageBoxesSeen();
        ServerChoice choice = before;
        const bool connected = Run(choice, [&](HWND dialog) {
            Type(dialog, IDC_CONNECT_HOST, L"other");
            Type(dialog, IDC_CONNECT_PORT, c.port);
            Type(dialog, IDC_CONNECT_DATABASE, c.database);
            win::test::Focus(GetDlgItem(dialog, IDC_CONNECT_HOST));
            Connect(dialog);
            EXPECT_EQ(std::vector<std::wstring>{std::wstring(kCaption) + L"|" + c.message},
                      MessagesSeen());
            const auto boxes = win::test::MessageBoxesSeen();
            if (!boxes.empty()) {
                EXPECT_EQ(MB_ICONWARNING, boxes[0].type);
                EXPECT_EQ(dialog, boxes[0].owner);
            }
            EXPECT_TRUE(IsWindow(dialog));
            const std::vector<std::wstring> typed = {L"other", c.port, c.database, L"anna",
                                                     L"require"};
            EXPECT_EQ(typed, Shown(dialog));
            EXPECT_EQ(GetDlgItem(dialog, c.field), GetFocus());
        });
        // Left open by the refusal, ended by the safety net: nothing taken.
        EXPECT_FALSE(connected);
        EXPECT_EQ(Fields(before), Fields(choice));
    }
}

// A port read from a connection string edited by hand can hold anything: Connect refuses it
// as it would a typed one.
TEST_F(ConnectServerDialogTest, APortThatIsNoNumberIsRefusedAsItOpened) {
    for (const std::wstring port : {L"80a", L"-5432", L"+5432", L"54 32", L"５４３２"}) {
        SCOPED_TRACE(ole::ToUtf8(port));
        win::test::ClearMessageBoxesSeen();
        ServerChoice choice{L"db", port, L"lexora", L"", L"prefer"};
        const bool connected = Run(choice, [&](HWND dialog) {
            EXPECT_EQ(port, Text(dialog, IDC_CONNECT_PORT));
            Connect(dialog);
            EXPECT_EQ(std::vector<std::wstring>{std::wstring(kCaption) + L"|" + kPortMessage},
                      MessagesSeen());
            EXPECT_EQ(GetDlgItem(dialog, IDC_CONNECT_PORT), GetFocus());
        });
        EXPECT_FALSE(connected);
        EXPECT_EQ(port, choice.port);
    }
}

TEST_F(ConnectServerDialogTest, ARefusedConnectCanBeCorrectedAndConnects) {
    ServerChoice choice{L"db", L"", L"lexora", L"", L"prefer"};
    const bool connected = Run(choice, [&](HWND dialog) {
        Type(dialog, IDC_CONNECT_PORT, L"70000");
        Type(dialog, IDC_CONNECT_DATABASE, L"");
        Connect(dialog);
        Type(dialog, IDC_CONNECT_PORT, L"7000");
        Connect(dialog);
        Type(dialog, IDC_CONNECT_DATABASE, L"cases");
        Connect(dialog);
    });
    EXPECT_TRUE(connected);
    const std::vector<std::wstring> told = {std::wstring(kCaption) + L"|" + kPortMessage,
                                            std::wstring(kCaption) + L"|" + kDatabaseMessage};
    EXPECT_EQ(told, MessagesSeen());
    const std::vector<std::wstring> entered = {L"db", L"7000", L"cases", L"", L"prefer"};
    EXPECT_EQ(entered, Fields(choice));
}

TEST_F(ConnectServerDialogTest, LabelsNameTheFieldsAndTabFollowsTheirOrder) {
    ServerChoice choice;
    Run(choice, [](HWND dialog) {
        const std::pair<int, std::wstring> named[] = {{IDC_CONNECT_HOST, L"Host:"},
                                                      {IDC_CONNECT_PORT, L"Port:"},
                                                      {IDC_CONNECT_DATABASE, L"Database:"},
                                                      {IDC_CONNECT_USER, L"User:"},
                                                      {IDC_CONNECT_TLS, L"TLS:"}};
        for (const auto& [id, name] : named)
            EXPECT_EQ(name, win::test::AccessibleName(GetDlgItem(dialog, id))) << id;
        EXPECT_EQ(L"Connect", win::test::AccessibleName(GetDlgItem(dialog, IDOK)));
        EXPECT_EQ(L"Cancel", win::test::AccessibleName(GetDlgItem(dialog, IDCANCEL)));

        const int order[] = {IDC_CONNECT_HOST, IDC_CONNECT_PORT, IDC_CONNECT_DATABASE,
                             IDC_CONNECT_USER, IDC_CONNECT_TLS,  IDOK,
                             IDCANCEL};
        win::test::Focus(GetDlgItem(dialog, order[0]));
        for (int id : order) {
            EXPECT_EQ(GetDlgItem(dialog, id), GetFocus()) << id;
            win::test::PressKey(VK_TAB);
        }
        EXPECT_EQ(GetDlgItem(dialog, order[0]), GetFocus()); // round to the first again
    });
}

} // namespace
