// The "Server password" prompt driven as a user: what it shows for a server and a refused
// password, what OK, Return, Cancel and closing answer, that the field shows dots, and that the
// field holds no password once the dialog has ended.
#include "ui/server_password_dialog.h"

#include "platform/ole/ole.h"
#include "platform/win_test/test_hook.h"
#include "tests/ui/dialog_reading.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr WCHAR kCaption[] = L"Server password";
constexpr WCHAR kRefused[] = L"The password was not accepted. Enter it again.";

// The result with which the safety net ends a dialog that the test's actions left open.
constexpr INT_PTR kLeftOpen = -7;

// The passwords typed in the tests: empty, blanks around and inside, Cyrillic, quotes and
// backslashes, and characters that mean something to a connection string or a shell.
const std::wstring kPasswords[] = {
    L"",
    L"secret",
    L" ",
    L"  two  blanks  ",
    L"пароль Ёжик",
    L"O'Brien \"quoted\" C:\\dir\\",
    L"a=b; password='x' %s $HOME",
    std::wstring(200, L'x'),
};

class ServerPasswordDialogTest : public ::testing::Test, protected DialogReading {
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

    // Runs the prompt with the user's actions, then ends it with kLeftOpen should they have
    // left it open (so a failed expectation never leaves the test in its modal loop).
    static bool Run(const std::wstring& server, bool again, std::wstring& password,
                    std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions = std::move(actions)](HWND dialog) {
            actions(dialog);
            EndDialog(dialog, kLeftOpen);
        });
        return AskServerPassword(nullptr, server, again, password);
    }
    static bool Run(std::wstring& password, std::function<void(HWND)> actions) {
        return Run(L"database lexora on server db.firm (port 5432)", false, password,
                   std::move(actions));
    }

    static HWND Edit(HWND dialog) { return GetDlgItem(dialog, IDC_PASSWORD_EDIT); }
    static void Type(HWND dialog, std::wstring_view text) {
        win::test::ReplaceText(Edit(dialog), text);
    }
    static void ClickOk(HWND dialog) {
        win::test::Click(GetDlgItem(dialog, IDOK));
        win::test::ProcessEvents();
    }
};

// The ways a user answers the prompt, and whether each one takes the password.
struct Way {
    const char* name;
    std::function<void(HWND)> answer;
    bool takes;
};

const std::vector<Way>& Ways() {
    static const std::vector<Way> ways = {
        {"OK", [](HWND dialog) { win::test::Click(GetDlgItem(dialog, IDOK)); }, true},
        {"Return in the field",
         [](HWND dialog) { win::test::PressKey(VK_RETURN, GetDlgItem(dialog, IDC_PASSWORD_EDIT)); },
         true},
        {"Cancel", [](HWND dialog) { win::test::Click(GetDlgItem(dialog, IDCANCEL)); }, false},
        {"Return on Cancel",
         [](HWND dialog) {
             win::test::Focus(GetDlgItem(dialog, IDCANCEL));
             win::test::PressKey(VK_RETURN, GetDlgItem(dialog, IDCANCEL));
         },
         false},
        {"close button", [](HWND) { win::test::CloseProgramWindow(); }, false},
    };
    return ways;
}

TEST_F(ServerPasswordDialogTest, ShowsTheServerAndWhetherThePasswordWasRefused) {
    struct Case {
        std::wstring server;
        bool again;
        std::wstring prompt;
    };
    const Case cases[] = {
        {L"database lexora on server db.firm (port 5432)", false,
         L"The server asks for a password to open the database lexora on server db.firm (port "
         L"5432)."},
        {L"database lexora on server db.firm (port 5432)", true,
         L"The server asks for a password to open the database lexora on server db.firm (port "
         L"5432)."},
        {L"database cases on the local server", false,
         L"The server asks for a password to open the database cases on the local server."},
        {L"database «дела» on server сервер.фирма (port 6432)", true,
         L"The server asks for a password to open the database «дела» on server сервер.фирма "
         L"(port 6432)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ole::ToUtf8(c.server) + (c.again ? " again" : " first"));
        std::wstring password = L"stale";
        const bool given = Run(c.server, c.again, password, [&](HWND dialog) {
            EXPECT_EQ(kCaption, win::test::ProgramWindowTitle());
            EXPECT_EQ(c.prompt, Text(dialog, IDC_PASSWORD_PROMPT));
            EXPECT_TRUE(Visible(dialog, IDC_PASSWORD_PROMPT));
            if (c.again) {
                EXPECT_EQ(kRefused, Text(dialog, IDC_PASSWORD_AGAIN));
                EXPECT_TRUE(Visible(dialog, IDC_PASSWORD_AGAIN));
            } else {
                // Neither shown nor readable: a screen reader finds no refusal either.
                EXPECT_EQ(L"", Text(dialog, IDC_PASSWORD_AGAIN));
                EXPECT_FALSE(Visible(dialog, IDC_PASSWORD_AGAIN));
            }
            EXPECT_EQ(L"", Text(dialog, IDC_PASSWORD_EDIT));
            EXPECT_EQ(L"OK", Text(dialog, IDOK));
            EXPECT_EQ(L"Cancel", Text(dialog, IDCANCEL));
            win::test::ProcessEvents(); // the program's window made active at the first start
            EXPECT_EQ(Edit(dialog), GetFocus());
            win::test::Click(GetDlgItem(dialog, IDCANCEL));
        });
        EXPECT_FALSE(given);
        EXPECT_EQ(L"", password);
    }
    EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
}

TEST_F(ServerPasswordDialogTest, OkAndReturnAnswerExactlyWhatWasTyped) {
    for (const Way& way : Ways()) {
        if (!way.takes)
            continue;
        for (const std::wstring& typed : kPasswords) {
            SCOPED_TRACE(std::string(way.name) + ": " + ole::ToUtf8(typed));
            std::wstring password = L"from before";
            bool typedInFull = false;
            const bool given = Run(password, [&](HWND dialog) {
                Type(dialog, L"first try");
                Type(dialog, typed);
                typedInFull = Text(dialog, IDC_PASSWORD_EDIT) == typed;
                way.answer(dialog);
                win::test::ProcessEvents();
            });
            EXPECT_TRUE(typedInFull) << "the field did not take the password as typed";
            EXPECT_TRUE(given);
            EXPECT_EQ(typed, password);
        }
    }
    EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
}

TEST_F(ServerPasswordDialogTest, CancelAndClosingAnswerFalseWithNoPassword) {
    for (const Way& way : Ways()) {
        if (way.takes)
            continue;
        for (const std::wstring& typed : {std::wstring(L"secret"), std::wstring()}) {
            SCOPED_TRACE(std::string(way.name) + ": " + ole::ToUtf8(typed));
            std::wstring password = L"from before";
            bool heardAfterEnd = true;
            const bool given = Run(L"database lexora on server db.firm (port 5432)", true, password,
                                   [&](HWND dialog) {
                                       Type(dialog, typed);
                                       way.answer(dialog);
                                       win::test::ProcessEvents();
                                       // Ended already: a later OK takes nothing.
                                       Type(dialog, L"late");
                                       ClickOk(dialog);
                                       heardAfterEnd = !password.empty();
                                   });
            EXPECT_FALSE(given);
            EXPECT_FALSE(heardAfterEnd) << "OK was still heard after the dialog was left";
            EXPECT_EQ(L"", password);
        }
    }
}

// The safety net's EndDialog stands for an owner that ends the prompt without an answer.
TEST_F(ServerPasswordDialogTest, EndedWithoutAnAnswerGivesNoPassword) {
    std::wstring password = L"from before";
    EXPECT_FALSE(Run(password, [](HWND dialog) { Type(dialog, L"secret"); }));
    EXPECT_EQ(L"", password);
}

TEST_F(ServerPasswordDialogTest, TheFieldShowsDotsAndTheProgramReadsThePassword) {
    std::wstring password;
    Run(password, [](HWND dialog) {
        const auto style = static_cast<DWORD>(GetWindowLongW(Edit(dialog), GWL_STYLE));
        EXPECT_EQ(static_cast<DWORD>(ES_PASSWORD), style & ES_PASSWORD);
        for (const std::wstring& typed : kPasswords) {
            SCOPED_TRACE(ole::ToUtf8(typed));
            Type(dialog, typed);
            EXPECT_EQ(typed, Text(dialog, IDC_PASSWORD_EDIT));
            // A screen reader, like the eye, gets one mask character for each typed one.
            const std::wstring shown = win::test::ReadAsReader(Edit(dialog));
            ASSERT_EQ(typed.size(), shown.size()) << ole::ToUtf8(shown);
            if (typed.empty())
                continue;
            EXPECT_EQ(std::wstring(shown.size(), shown[0]), shown) << ole::ToUtf8(shown);
            EXPECT_EQ(std::wstring::npos, typed.find(shown[0])) << ole::ToUtf8(shown);
        }
    });
}

// Seen from the field itself: its text at the moment its window is destroyed, the last moment
// anything can read it.
class FieldWatch {
public:
    explicit FieldWatch(HWND field) {
        field_ = field;
        destroyed_ = false;
        lastText_ = L"(never read)";
        original_ = reinterpret_cast<WNDPROC>(GetWindowLongW(field, GWL_WNDPROC));
        SetWindowLongW(field, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
    }
    static bool Destroyed() { return destroyed_; }
    static std::wstring LastText() { return lastText_; }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (window == field_ && message == WM_DESTROY) {
            WCHAR text[1000] = {};
            CallWindowProcW(original_, window, WM_GETTEXT, 1000, reinterpret_cast<LPARAM>(text));
            lastText_ = text;
            destroyed_ = true;
        }
        return CallWindowProcW(original_, window, message, wParam, lParam);
    }
    static inline HWND field_ = nullptr;
    static inline WNDPROC original_ = nullptr;
    static inline bool destroyed_ = false;
    static inline std::wstring lastText_;
};

TEST_F(ServerPasswordDialogTest, TheFieldIsEmptiedBeforeTheDialogEnds) {
    std::vector<Way> ways = Ways();
    ways.push_back({"ended by its owner", [](HWND) {}, false});
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::wstring password;
        bool heldBefore = false;
        bool liveAfter = false;
        std::wstring heldAfter = L"(never read)";
        Run(password, [&](HWND dialog) {
            FieldWatch watch(Edit(dialog));
            Type(dialog, L"secret");
            heldBefore = Text(dialog, IDC_PASSWORD_EDIT) == L"secret";
            way.answer(dialog);
            win::test::ProcessEvents();
            // Ended but not yet destroyed: the field is still there to be read.
            liveAfter = IsWindow(Edit(dialog));
            heldAfter = Text(dialog, IDC_PASSWORD_EDIT);
        });
        EXPECT_TRUE(heldBefore);
        EXPECT_TRUE(liveAfter);
        // OK and Cancel empty it as they end the dialog; an owner's end leaves it to the last.
        const bool byOwner = std::string(way.name) == "ended by its owner";
        EXPECT_EQ(byOwner ? L"secret" : L"", heldAfter);
        ASSERT_TRUE(FieldWatch::Destroyed()) << "the field's window was never destroyed";
        EXPECT_EQ(L"", FieldWatch::LastText());
        EXPECT_EQ(way.takes ? L"secret" : L"", password);
    }
}

TEST_F(ServerPasswordDialogTest, TheLabelNamesTheFieldAndTabFollowsTheOrder) {
    std::wstring password;
    Run(password, [](HWND dialog) {
        EXPECT_EQ(L"Password:", win::test::AccessibleName(Edit(dialog)));
        const int order[] = {IDC_PASSWORD_EDIT, IDOK, IDCANCEL};
        win::test::Focus(GetDlgItem(dialog, order[0]));
        for (int id : order) {
            EXPECT_EQ(GetDlgItem(dialog, id), GetFocus()) << id;
            win::test::PressKey(VK_TAB);
        }
        EXPECT_EQ(GetDlgItem(dialog, order[0]), GetFocus()); // round to the first again
    });
}

// "Remember the password" is offered only when the caller can keep it (a secret store), unchecked;
// OK answers the user's choice with the password, Cancel neither.
TEST_F(ServerPasswordDialogTest, RememberIsOfferedOnlyWhereItCanBeKeptAndAnswersTheChoice) {
    std::wstring password;
    bool shown = true;
    Run(L"database lexora on server db.firm", false, password,
        [&](HWND dialog) { shown = IsWindowVisible(GetDlgItem(dialog, IDC_PASSWORD_REMEMBER)); });
    EXPECT_FALSE(shown) << "without a secret store";
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "checked" : "left unchecked");
        bool remember = !chosen;
        bool checkedAtFirst = true;
        win::test::OnNextDialog([&](HWND dialog) {
            HWND box = GetDlgItem(dialog, IDC_PASSWORD_REMEMBER);
            shown = IsWindowVisible(box);
            checkedAtFirst = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
            EXPECT_EQ(L"Remember the password", win::test::AccessibleName(box));
            win::test::ReplaceText(GetDlgItem(dialog, IDC_PASSWORD_EDIT), L"s3cret");
            if (chosen)
                win::test::Click(box);
            win::test::Click(GetDlgItem(dialog, IDOK));
        });
        EXPECT_TRUE(AskServerPassword(nullptr, L"database lexora on server db.firm", false,
                                      password, &remember));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(checkedAtFirst);
        EXPECT_EQ(chosen, remember);
        EXPECT_EQ(L"s3cret", password);
    }
    bool remember = true;
    win::test::OnNextDialog([](HWND dialog) {
        win::test::Click(GetDlgItem(dialog, IDC_PASSWORD_REMEMBER));
        win::test::Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_FALSE(AskServerPassword(nullptr, L"database lexora", false, password, &remember));
    EXPECT_FALSE(remember);
    EXPECT_TRUE(password.empty());
}

} // namespace
