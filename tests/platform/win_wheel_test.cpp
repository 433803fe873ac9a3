// The mouse wheel over value controls: it changes only the one with the keyboard focus.
#include "tests/platform/win_fixture.h"

namespace {

using wintest::SequenceIs;

const DialogItem kItems[] = {
    {L"Note", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 3, 30, 8},
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 40, 2, 100, 12},
    {L"Kind", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 17, 30, 8},
    {L"", 1022, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 40, 16, 80,
     60},
    {L"Action", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 31, 30, 8},
    {L"", 1008, WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
     40, 30, 100, 60},
    {L"Date", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 45, 30, 8},
    {L"", 1021, DATETIMEPICK_CLASSW, DTS_RIGHTALIGN | WS_TABSTOP | WS_VISIBLE, 40, 44, 70, 12},
    {L"Begun", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 59, 30, 8},
    {L"", 1018, DATETIMEPICK_CLASSW, DTS_RIGHTALIGN | DTS_SHOWNONE | WS_TABSTOP | WS_VISIBLE, 40,
     58, 80, 12},
};
const DialogTemplate kTemplate = {L"Values", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 80, 8, L"Tahoma",
                                  kItems};

class WheelTest : public wintest::WindowTest {
protected:
    // The dialog with its combo boxes on their middle item and its pickers on a date.
    HWND OpenFilled() {
        HWND dialog = Open(kTemplate);
        for (int id : {1022, 1008}) {
            for (LPCWSTR item : {L"fixed", L"hourly", L"daily"})
                SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            SendDlgItemMessageW(dialog, id, CB_SETCURSEL, 1, 0);
        }
        SetDlgItemTextW(dialog, 1008, L"stored text");
        SYSTEMTIME day{};
        day.wYear = 2024;
        day.wMonth = 5;
        day.wDay = 15;
        for (int id : {1021, 1018})
            SendDlgItemMessageW(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID,
                                reinterpret_cast<LPARAM>(&day));
        return dialog;
    }
    static std::wstring Shown(HWND dialog, int id) {
        std::wstring text = win::test::WindowText(GetDlgItem(dialog, id));
        if (id == 1022 || id == 1008)
            text += L" #" + std::to_wstring(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
        return text;
    }
};

// The user scrolls over the fields with the focus in another one: nothing changes, and the
// dialog hears of nothing.
TEST_F(WheelTest, TheWheelLeavesEveryValueControlWithoutTheFocusAsItWas) {
    HWND dialog = OpenFilled();
    win::test::Focus(GetDlgItem(dialog, 1005));
    wintest::Received().clear();
    for (int id : {1022, 1008, 1021, 1018}) {
        const std::wstring before = Shown(dialog, id);
        for (int notches : {1, -1, -1})
            win::test::TurnWheel(GetDlgItem(dialog, id), notches);
        EXPECT_EQ(Shown(dialog, id), before) << id;
    }
    EXPECT_TRUE(SequenceIs({}));
}

// With the focus, the wheel still moves a combo box or a picker as on any desktop (and so the
// wheel of the test above does reach the controls).
TEST_F(WheelTest, TheWheelChangesTheValueControlThatHasTheFocus) {
    HWND dialog = OpenFilled();
    for (int id : {1022, 1008, 1021}) {
        win::test::Focus(GetDlgItem(dialog, id));
        const std::wstring before = Shown(dialog, id);
        win::test::TurnWheel(GetDlgItem(dialog, id), -1);
        EXPECT_NE(Shown(dialog, id), before) << id;
    }
}

} // namespace
