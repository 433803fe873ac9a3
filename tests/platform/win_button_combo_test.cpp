// Buttons, check boxes and combo boxes: user actions notify, messages change the widget.
#include "tests/platform/win_fixture.h"

namespace {

using wintest::SequenceIs;

// The static text right before each combo box serves as its label. The combo has an empty text of
// its own, so the accessible name Pay expected for 1022 depends on this order. The labels use the
// id -1 because no test looks them up.
const DialogItem kItems[] = {
    {L"Push", 1010, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 2, 2, 40, 12},
    {L"Check", 1011, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 2, 16, 60, 10},
    {L"Pay", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 31, 20, 8},
    {L"", 1022, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 30, 30, 60,
     60},
    {L"Action", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 46, 26, 8},
    {L"", 1032, WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
     30, 45, 100, 60},
};
const DialogTemplate kTemplate = {
    L"Choices", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 120, 8, L"Tahoma", kItems};

// Reads at most 199 characters plus the terminator; a longer text comes back cut, so this helper
// suits only short contents.
std::wstring TextOf(HWND control) {
    WCHAR buffer[200];
    GetWindowTextW(control, buffer, 200);
    return buffer;
}

class ButtonComboTest : public wintest::WindowTest {};

TEST_F(ButtonComboTest, ButtonsNotifyClicksAndCheckBoxesToggleOnlyForTheUser) {
    HWND dialog = Open(kTemplate);
    HWND check = GetDlgItem(dialog, 1011);
    // A state set by message is silent: the box becomes checked, yet nothing is recorded. Only a
    // click, real or simulated, notifies the dialog.
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_TRUE(SequenceIs({}));

    win::test::Click(GetDlgItem(dialog, 1010));
    // The box was checked by message above, so the automatic toggle of this click takes it from
    // checked to unchecked.
    win::test::Click(check);
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1010 BN_CLICKED", "WM_COMMAND 1011 BN_CLICKED"}));
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));

    // Unlike BM_SETCHECK, BM_CLICK acts as a user's click and notifies. The expected list holds
    // this click alone, as the two clicks compared before are no longer in the record.
    SendMessageW(GetDlgItem(dialog, 1010), BM_CLICK, 0, 0);
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1010 BN_CLICKED"}));
    EXPECT_EQ(win::test::AccessibleName(check), L"Check");
}

TEST_F(ButtonComboTest, DisabledAndHiddenButtonsTakeNoTaps) {
    HWND dialog = Open(kTemplate);
    HWND push = GetDlgItem(dialog, 1010);
    EXPECT_FALSE(EnableWindow(push, FALSE)); // was enabled
    win::test::Click(push);
    EXPECT_TRUE(SequenceIs({}));
    EXPECT_TRUE(EnableWindow(push, TRUE)); // was disabled
    // ShowWindow answers whether the window was visible before the call, hence true here.
    EXPECT_TRUE(ShowWindow(push, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(push));
    // IsWindowVisible also depends on the parents, so the button's own style bit is checked as
    // well.
    EXPECT_EQ(GetWindowLongW(push, GWL_STYLE) & WS_VISIBLE, 0);
}

TEST_F(ButtonComboTest, DropDownListHoldsItemsAndNotifiesOnlyTheUsersChoice) {
    HWND dialog = Open(kTemplate);
    HWND combo = GetDlgItem(dialog, 1022);
    // The combo has no CBS_SORT, so the items keep the order in which they are added: fixed is 0,
    // hourly 1, daily 2 and gratuitous 3.
    for (LPCWSTR item : {L"fixed", L"hourly", L"daily", L"gratuitous"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR); // nothing chosen yet
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(TextOf(combo), L"daily");
    // With four items, index 9 is out of range. The call fails and also drops the earlier
    // selection of daily, as the next line shows.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Index -1 is the regular way to clear the selection, and CB_ERR is its normal answer, not a
    // sign of failure.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_TRUE(SequenceIs({}));

    // The user's choice first brings the focus to the combo, so CBN_SETFOCUS comes before
    // CBN_SELCHANGE.
    win::test::ChooseComboItem(combo, 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1022 CBN_SETFOCUS", "WM_COMMAND 1022 CBN_SELCHANGE"}));
    EXPECT_EQ(win::test::AccessibleName(combo), L"Pay");
}

TEST_F(ButtonComboTest, EditableComboKeepsTypedTextAndItsPresets) {
    HWND dialog = Open(kTemplate);
    HWND combo = GetDlgItem(dialog, 1032);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"court"));
    // The blank at the end is deliberate: the text must come back with it after the choice below.
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"case investigation "));
    // Text set by the program leaves the modified flag clear; the flag reports only what the user
    // did.
    SetWindowTextW(combo, L"stored text");
    EXPECT_EQ(TextOf(combo), L"stored text");
    EXPECT_EQ(SendMessageW(combo, EM_GETMODIFY, 0, 0), FALSE);
    // The typing limit of an edit does not reach a combo box.
    SendMessageW(combo, EM_LIMITTEXT, 3, 0);
    // The text already has 11 characters, so a limit of 3 would refuse this key if it applied.
    win::test::TypeText(combo, L"!");
    EXPECT_EQ(TextOf(combo), L"stored text!");
    EXPECT_EQ(SendMessageW(combo, EM_GETMODIFY, 0, 0), TRUE); // the user changed the text
    SetWindowTextW(combo, L"stored text");
    EXPECT_EQ(SendMessageW(combo, EM_GETMODIFY, 0, 0), FALSE);
    win::test::ChooseComboItem(combo, 1);
    EXPECT_EQ(TextOf(combo), L"case investigation ");
    EXPECT_EQ(SendMessageW(combo, EM_GETMODIFY, 0, 0), TRUE); // and so does a choice
    // Both presets begin with c, so a combo that completed typed text would show more than the
    // single letter.
    win::test::ReplaceText(combo, L"c");
    EXPECT_EQ(TextOf(combo), L"c"); // no completion from the presets
    WCHAR item[40];
    // CB_GETLBTEXT is not told the size of the buffer, so the buffer must be large enough for the
    // item. The answer is the length without the terminator, 5 for court.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item)), 5);
    EXPECT_STREQ(item, L"court");
    const auto received = wintest::Received();
    EXPECT_EQ(received.front(), "WM_COMMAND 1032 CBN_SETFOCUS");
    // Only the first entry and the presence of an edit change are checked; the number and order of
    // the others are left open.
    EXPECT_NE(std::find(received.begin(), received.end(), "WM_COMMAND 1032 CBN_EDITCHANGE"),
              received.end());
}

TEST_F(ButtonComboTest, AComboWithoutSidewaysScrollTakesOnlyWhatFitsItsWidth) {
    // The style lacks CBS_AUTOHSCROLL, which the combo of the shared template has; that is the
    // difference under test.
    const DialogItem narrow[] = {{L"", 1032, WC_COMBOBOXW,
                                  CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 2, 2, 40,
                                  60}};
    const DialogTemplate narrowTemplate = {L"Narrow", WS_POPUP, 0, 0,         0,
                                           100,       80,       8, L"Tahoma", narrow};
    HWND dialog = Open(narrowTemplate);
    HWND combo = GetDlgItem(dialog, 1032);
    win::test::TypeText(combo, std::wstring(200, L'w'));
    const std::size_t typed = TextOf(combo).size();
    // How many letters fit depends on the font's width, so the test sets bounds: some of the 200
    // get in, but fewer than 20.
    EXPECT_GT(typed, 0u);
    EXPECT_LT(typed, 20u);
}

} // namespace
