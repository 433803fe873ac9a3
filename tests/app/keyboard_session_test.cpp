// A whole session with the keyboard alone, from the case list to Exit: every key goes to the
// control that has the focus (or to the open menu), as the window system delivers it, and the
// file holds afterwards what was typed.
#include "app/case_list.h"
#include "app/startup.h"
#include "tests/ui/pays_fixture.h"
#include "ui/about_dialog.h"
#include "ui/action_dialog.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/pay_entry_dialog.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"
#include "ui/statistics_dialog.h"

namespace {

void Key(int virtualKey, bool shift = false) {
    win::test::PressKey(virtualKey, nullptr, shift);
}

void AltKey(int letter) {
    win::test::PressKey(letter, nullptr, false, false, true);
}

// Tab until the control has the focus; false when a round of the dialog's stops never reaches
// it.
bool TabTo(HWND control) {
    for (int stop = 0; stop < 40; ++stop) {
        if (GetFocus() == control)
            return true;
        Key(VK_TAB);
    }
    return GetFocus() == control;
}

class KeyboardSessionTest : public MoneyDialogsTest {
protected:
    void SetUp() override {
        MoneyDialogsTest::SetUp();
        g_database = db();
        win::test::CaptureShellOpen([this](const std::wstring& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        EXPECT_EQ(0u, win::test::PendingDialogActions())
            << "a dialog the keys should have opened never opened";
        g_database = nullptr;
        MoneyDialogsTest::TearDown();
    }

    // A menu item by the menu's and the item's letters; its command runs once the menu closed.
    static void Menu(int menuLetter, int itemLetter) {
        AltKey(menuLetter);
        Key(itemLetter);
        win::test::ProcessEvents();
    }

    static void EditTheNewCase(HWND editor) {
        ASSERT_TRUE(TabTo(GetDlgItem(editor, IDC_EDITOR_LNAME)));
        win::test::TypeKeys(L"Keyboard");

        OnNextDialog([](HWND) {
            win::test::TypeKeys(L"Phone 555\nSecond line"); // Return makes the new line
            Key(VK_ESCAPE);                                 // and Escape is OK
        });
        ASSERT_TRUE(TabTo(GetDlgItem(editor, IDC_EDITOR_NOTES)));
        Key(VK_RETURN);

        OnNextDialog([](HWND) {
            OnNextDialog([](HWND action) {
                ASSERT_TRUE(TabTo(GetDlgItem(action, IDC_ACTION_TEXT)));
                win::test::TypeKeys(L"Hearing");
                Key(VK_ESCAPE);
            });
            Key(VK_INSERT); // the action list has the focus: Insert adds
            Key(VK_ESCAPE);
        });
        ASSERT_TRUE(TabTo(GetDlgItem(editor, IDC_EDITOR_CASE_MANAGEMENT)));
        Key(VK_RETURN);

        OnNextDialog([](HWND pays) {
            // A new case is free of charge, which greys the payments: the first arrangement,
            // fixed, by Home in the closed list, and its sum.
            ASSERT_TRUE(TabTo(GetDlgItem(pays, IDC_PAYS_PAY_TYPE)));
            Key(VK_HOME);
            ASSERT_TRUE(TabTo(GetDlgItem(pays, IDC_PAYS_RATE)));
            win::test::TypeKeys(L"400");
            OnNextDialog([](HWND entry) {
                ASSERT_TRUE(TabTo(GetDlgItem(entry, IDC_PAY_ENTRY_AMOUNT)));
                win::test::TypeKeys(L"250");
                Key(VK_ESCAPE);
            });
            ASSERT_TRUE(TabTo(GetDlgItem(pays, IDC_PAYS_LIST)));
            win::test::PressKey('N', nullptr, false, true); // Ctrl+N adds a payment
            Key(VK_ESCAPE);
        });
        ASSERT_TRUE(TabTo(GetDlgItem(editor, IDC_EDITOR_PAYS)));
        Key(VK_RETURN);
        Key(VK_ESCAPE);
    }

    std::vector<std::wstring> opened_;
};

TEST_F(KeyboardSessionTest, FromStartToExitWithTheKeyboardAlone) {
    OnNextDialog([this](HWND window) {
        OnNextDialog(EditTheNewCase);
        Key(VK_INSERT); // the case list has the focus at the start
        win::test::ProcessEvents();

        OnNextDialog([](HWND statistics) {
            EXPECT_EQ(L"1", Text(statistics, IDC_STATISTICS_CASES));
            Key(VK_ESCAPE);
        });
        Menu('T', 'S');
        OnNextDialog([](HWND) { Key(VK_ESCAPE); }); // the lawyer sheet
        Menu('T', 'I');
        OnNextDialog([](HWND about) {
            ASSERT_TRUE(TabTo(GetDlgItem(about, IDC_ABOUT_WEB_LINK)));
            Key(VK_RETURN);
            Key(VK_ESCAPE);
        });
        Menu('H', 'A');
        Menu('H', 'H');
        EXPECT_EQ(0u, win::test::PendingDialogActions());
        Menu('F', 'X');
        ASSERT_EQ(2u, opened_.size());
        EXPECT_EQ(0u, opened_[0].rfind(L"http", 0)) << "the About box's web link";
        EXPECT_NE(std::wstring::npos, opened_[1].find(L"/help/help.htm"));
        (void)window;
    });
    RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);

    // The note's line break is stored as the device stores it, in two characters.
    EXPECT_EQ(L"Phone 555\r\nSecond line",
              Query(L"select note from Client where lname = 'Keyboard'"));
    EXPECT_EQ(L"400", Query(L"select pay_agreement from Client where lname = 'Keyboard'"));
    EXPECT_EQ(1, CountRows(L"select id_workday from WorkDay where action = 'Hearing'"));
    EXPECT_EQ(1, CountRows(L"select id_pay from Pay where amount = 250"));
    EXPECT_EQ(1, CountRows(L"select id_pay from Pay"));
}

} // namespace
