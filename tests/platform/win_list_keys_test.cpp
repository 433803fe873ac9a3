// A list's keys for the buttons beside it: Return activates the selected row, Delete presses
// Delete, Insert and Ctrl+N press Add, as a desktop user expects of a list.
#include "tests/platform/win_fixture.h"

#include <string>

namespace {

using wintest::SequenceIs;

// Edit (1003) appears in no expected sequence: Return is told by the list itself as
// LVN_ITEMACTIVATE, not as a click on a button.
const DialogItem kItems[] = {
    {L"", 1001, WC_LISTVIEWW,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 0,
     160, 100},
    {L"Add", 1002, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 1, 102, 38, 12},
    {L"Edit", 1003, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 40, 102, 39, 12},
    {L"Delete", 1004, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 80, 102, 34, 12},
};
const DialogTemplate kTemplate = {L"List", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 120, 8, L"Tahoma",
                                  kItems};

class ListKeysTest : public wintest::WindowTest {
protected:
    // The dialog with three rows, the second selected, the focus in the list.
    HWND OpenWithRows() {
        HWND dialog = Open(kTemplate);
        HWND list = GetDlgItem(dialog, 1001);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 100;
        // pszText is not const because the same structure also serves for reading a column back;
        // inserting only reads the text.
        column.pszText = const_cast<LPWSTR>(L"Name");
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        for (int i = 0; i < 3; ++i) {
            std::wstring text = L"row " + std::to_wstring(i);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = text.data();
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        // The click selects row 1, counted from 0, and is itself notified. Handling the events
        // before clearing keeps those lines out of what the tests compare.
        win::test::ClickListRow(list, 1);
        win::test::ProcessEvents();
        wintest::Received().clear();
        return dialog;
    }
};

TEST_F(ListKeysTest, KeysInTheListPressItsButtons) {
    struct Case {
        const char* name;
        int key;
        bool ctrl;
        std::vector<std::string> expected;
    };
    // Return names item 1 because OpenWithRows selected that row. The other keys arrive as
    // ordinary BN_CLICKED commands, so a dialog needs no code of its own for them. Insert and
    // Ctrl+N both lead to 1002.
    const Case cases[] = {
        {"Return", VK_RETURN, false, {"WM_NOTIFY 1001 LVN_ITEMACTIVATE item 1"}},
        {"Delete", VK_DELETE, false, {"WM_COMMAND 1004 BN_CLICKED"}},
        {"Insert", VK_INSERT, false, {"WM_COMMAND 1002 BN_CLICKED"}},
        {"Ctrl+N", 'N', true, {"WM_COMMAND 1002 BN_CLICKED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each key gives every case the same rows, selection and focus,
        // whatever the key before it did.
        HWND dialog = OpenWithRows();
        win::test::PressKey(c.key, GetDlgItem(dialog, 1001), false, c.ctrl);
        win::test::ProcessEvents();
        EXPECT_TRUE(SequenceIs(c.expected));
        DestroyWindow(dialog);
    }
}

// A disabled or hidden button is not pressed by its key.
TEST_F(ListKeysTest, AKeyPressesNoButtonThatIsDisabledOrHidden) {
    HWND dialog = OpenWithRows();
    // The two conditions are tried apart: Delete stays visible but disabled, Add stays enabled but
    // hidden.
    EnableWindow(GetDlgItem(dialog, 1004), FALSE);
    ShowWindow(GetDlgItem(dialog, 1002), SW_HIDE);
    win::test::PressKey(VK_DELETE, GetDlgItem(dialog, 1001));
    win::test::PressKey(VK_INSERT, GetDlgItem(dialog, 1001));
    win::test::ProcessEvents();
    // One check covers both keys. It comes after ProcessEvents, so that a click still waiting in
    // the queue would be seen.
    EXPECT_TRUE(SequenceIs({}));
}

} // namespace
