// Date pickers with and without their check box.
#include "tests/platform/win_fixture.h"

namespace {

using wintest::SequenceIs;

// The two pickers differ in DTS_SHOWNONE, which gives 1018 its check box. Their order is also the
// tab order that the last test relies on, and each label stands right before its picker to give it
// its name.
const DialogItem kItems[] = {
    {L"Date", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 3, 20, 8},
    {L"", 1021, DATETIMEPICK_CLASSW, DTS_RIGHTALIGN | WS_TABSTOP | WS_VISIBLE, 30, 2, 60, 12},
    {L"Begun", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 17, 20, 8},
    {L"", 1018, DATETIMEPICK_CLASSW, DTS_RIGHTALIGN | DTS_SHOWNONE | WS_TABSTOP | WS_VISIBLE, 30,
     16, 70, 12},
};
const DialogTemplate kTemplate = {L"Dates", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 40, 8, L"Tahoma",
                                  kItems};

// Fields not given stay zero, and the date is not checked, so a test can also build a day that
// does not exist.
SYSTEMTIME Day(WORD year, WORD month, WORD day) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    return time;
}

class DatePickerTest : public wintest::WindowTest {};

TEST_F(DatePickerTest, APickerWithoutCheckBoxAlwaysHoldsADate) {
    HWND dialog = Open(kTemplate);
    HWND picker = GetDlgItem(dialog, 1021);
    SYSTEMTIME set = Day(2024, 2, 29);
    EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&set)));
    // Without DTS_SHOWNONE there is no empty state, so the request for none is refused and the
    // date set before remains.
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    SYSTEMTIME got{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)),
              GDT_VALID);
    EXPECT_EQ(got.wYear, 2024);
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDay, 29);
    // 2023 is no leap year, so 29 February does not exist and the picker refuses it, while the
    // same day in 2024 was accepted above.
    SYSTEMTIME invalid = Day(2023, 2, 29);
    EXPECT_FALSE(
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&invalid)));
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wDay, 29); // unchanged
    EXPECT_TRUE(SequenceIs({}));
    EXPECT_EQ(win::test::AccessibleName(picker), L"Date");
}

TEST_F(DatePickerTest, ACheckBoxPickerKeepsShowingItsDateWhenCleared) {
    HWND dialog = Open(kTemplate);
    HWND picker = GetDlgItem(dialog, 1018);
    SYSTEMTIME set = Day(2001, 9, 11);
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&set));
    EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    SYSTEMTIME got{};
    // The answer GDT_NONE tells that the box is cleared, yet the structure is still filled with
    // the date that was set before. Callers must go by the answer, not by the fields.
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_NONE);
    EXPECT_EQ(got.wYear, 2001);
    EXPECT_EQ(got.wDay, 11);
    // Setting a valid date also checks the box again.
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&set));
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)),
              GDT_VALID);
    // None of the changes made by message notifies; the next test shows that the user's changes
    // do.
    EXPECT_TRUE(SequenceIs({}));
}

TEST_F(DatePickerTest, TheUsersChangesNotifyDateTimeChange) {
    HWND dialog = Open(kTemplate);
    HWND picker = GetDlgItem(dialog, 1018);
    // Clearing the box reports none, checking it again reports valid, and picking a day reports
    // valid once more: one notification for each action.
    win::test::SetPickerChecked(picker, false);
    win::test::SetPickerChecked(picker, true);
    win::test::PickDate(picker, 2020, 5, 17);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1018 DTN_DATETIMECHANGE none",
                            "WM_NOTIFY 1018 DTN_DATETIMECHANGE valid",
                            "WM_NOTIFY 1018 DTN_DATETIMECHANGE valid"}));
    SYSTEMTIME got{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)),
              GDT_VALID);
    EXPECT_EQ(got.wMonth, 5);
}

// Tab leaves a picker for the next control instead of walking the picker's day, month and year.
TEST_F(DatePickerTest, TabLeavesThePickerForTheNextControl) {
    HWND dialog = Open(kTemplate);
    win::test::Focus(GetDlgItem(dialog, 1021));
    // If the focus did not arrive here, the result of the Tab key would mean nothing, so the test
    // stops.
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, 1021));
    win::test::PressKey(VK_TAB);
    // The label between the pickers has no WS_TABSTOP and is passed over.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1018));
}

} // namespace
