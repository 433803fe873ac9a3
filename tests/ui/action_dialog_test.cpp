// The Action dialog driven as a user: what it shows, the presets of its combo box, the order
// of its writes on OK and the hours field that keeps it open.
#include "tests/ui/case_dialogs_fixture.h"
#include "ui/action_dialog.h"

#include <functional>

namespace {

using win::test::MessageBoxSeen;

class ActionDialogTest : public CaseDialogsTest {
protected:
    void SetUp() override {
        CaseDialogsTest::SetUp();
        client_ = AddCase(L"Smith");
    }
    // Runs the dialog on the action with the given user actions, which must end it.
    void RunOn(LONG idWorkday, std::function<void(HWND)> actions) {
        WorkDayRecord action(db(), client_, idWorkday);
        win::test::OnNextDialog(std::move(actions));
        ShowActionDialog(nullptr, &action);
    }
    static std::wstring ComboItem(HWND dialog, int index) {
        WCHAR text[100] = {};
        SendDlgItemMessageW(dialog, IDC_ACTION_TEXT, CB_GETLBTEXT, index,
                            reinterpret_cast<LPARAM>(text));
        return text;
    }

    LONG client_ = 0;
};

TEST_F(ActionDialogTest, ShowsTheStoredActionWithoutChoosingAPreset) {
    const LONG id = AddAction(client_, ShortDate(2005, 3, 14).c_str(), L"court", false, 7);
    WorkDayRecord(db(), client_, id).set_note(L"first line\r\nsecond line");
    RunOn(id, [](HWND dialog) {
        EXPECT_EQ(ShortDate(2005, 3, 14), PickerDate(dialog, IDC_ACTION_DATE));
        EXPECT_EQ(L"court", Text(dialog, IDC_ACTION_TEXT));
        // The field shows the stored text; no item is chosen by index, not even the equal one.
        EXPECT_EQ(-1, SendDlgItemMessageW(dialog, IDC_ACTION_TEXT, CB_GETCURSEL, 0, 0));
        EXPECT_FALSE(Checked(dialog, IDC_ACTION_BILLABLE));
        EXPECT_EQ(L"7", Text(dialog, IDC_ACTION_HOURS));
        EXPECT_EQ(L"first line\r\nsecond line", Text(dialog, IDC_ACTION_NOTE));
        win::test::ClickDone(dialog);
    });
}

TEST_F(ActionDialogTest, OffersTheFourPresetsInOrderWithTheirBlanks) {
    const LONG id = AddAction(client_, Today().c_str(), L"");
    RunOn(id, [](HWND dialog) {
        ASSERT_EQ(4, SendDlgItemMessageW(dialog, IDC_ACTION_TEXT, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(L"court", ComboItem(dialog, 0));
        EXPECT_EQ(L"case investigation ", ComboItem(dialog, 1));
        EXPECT_EQ(L"examination of the witness", ComboItem(dialog, 2));
        EXPECT_EQ(L"document preparation", ComboItem(dialog, 3));
        win::test::ClickDone(dialog);
    });
}

TEST_F(ActionDialogTest, StoresThePickedPresetWithItsTrailingBlankAndATypedTextAsTyped) {
    const LONG picked = AddAction(client_, Today().c_str(), L"");
    RunOn(picked, [](HWND dialog) {
        win::test::ChooseComboItem(GetDlgItem(dialog, IDC_ACTION_TEXT), 1);
        win::test::ClickDone(dialog);
    });
    EXPECT_STREQ(L"case investigation ", WorkDayRecord(db(), client_, picked).get_action());

    const LONG typed = AddAction(client_, Today().c_str(), L"court");
    RunOn(typed, [](HWND dialog) {
        win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_TEXT), L"phone call with the client");
        win::test::ClickMenuBarButton(dialog, IDOK);
    });
    EXPECT_STREQ(L"phone call with the client", WorkDayRecord(db(), client_, typed).get_action());
}

TEST_F(ActionDialogTest, OkWritesEveryField) {
    const LONG id = AddAction(client_, Today().c_str(), L"", true, 0);
    RunOn(id, [](HWND dialog) {
        win::test::PickDate(GetDlgItem(dialog, IDC_ACTION_DATE), 2004, 11, 30);
        win::test::TypeText(GetDlgItem(dialog, IDC_ACTION_TEXT), L"appeal");
        win::test::Click(GetDlgItem(dialog, IDC_ACTION_BILLABLE));
        win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_HOURS), L"3");
        win::test::TypeText(GetDlgItem(dialog, IDC_ACTION_NOTE), L"to the regional court");
        win::test::PressKey(VK_RETURN);
        win::test::TypeText(GetDlgItem(dialog, IDC_ACTION_NOTE), L"in May");
        win::test::ClickDone(dialog);
    });
    WorkDayRecord action(db(), client_, id);
    EXPECT_EQ(ShortDate(2004, 11, 30), action.get_workday_date());
    EXPECT_STREQ(L"appeal", action.get_action());
    EXPECT_FALSE(action.get_count());
    EXPECT_EQ(3, action.get_hours());
    // Enter in the note starts a new line instead of leaving the dialog.
    const std::wstring note = action.get_note();
    EXPECT_NE(std::wstring::npos, note.find(L"to the regional court"));
    EXPECT_NE(std::wstring::npos, note.find(L"in May"));
    EXPECT_NE(std::wstring::npos, note.find(L'\n'));
}

// Hours are read as a decimal integer with a sign; what follows the number is ignored.
struct HoursCase {
    const wchar_t* typed;
    LONG stored;
};
class ActionHoursTest : public ActionDialogTest, public ::testing::WithParamInterface<HoursCase> {};

TEST_P(ActionHoursTest, HoursAreStoredAsRead) {
    const LONG id = AddAction(client_, Today().c_str(), L"court", true, 99);
    RunOn(id, [](HWND dialog) {
        win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_HOURS), GetParam().typed);
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(GetParam().stored, WorkDayRecord(db(), client_, id).get_hours());
    EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
}

INSTANTIATE_TEST_SUITE_P(Typed, ActionHoursTest,
                         ::testing::Values(HoursCase{L"3", 3}, HoursCase{L"010", 10},
                                           HoursCase{L"09", 9}, HoursCase{L"12abc", 12},
                                           HoursCase{L"-2", -2}, HoursCase{L" 5", 5},
                                           HoursCase{L"0x10", 0}));

// An hours field that does not read keeps the dialog open, with the focus on it, while the
// date, the text, the note and the flag are already in the file.
TEST_F(ActionDialogTest, UnreadableHoursKeepTheDialogOpenWithTheOtherFieldsWritten) {
    for (const wchar_t* unreadable : {L"", L"many", L"-"}) {
        SCOPED_TRACE(testing::Message() << "hours \"" << std::wstring(unreadable) << "\"");
        const LONG id = AddAction(client_, Today().c_str(), L"", true, 4);
        win::test::ClearMessageBoxesSeen();
        RunOn(id, [this, id, unreadable](HWND dialog) {
            win::test::PickDate(GetDlgItem(dialog, IDC_ACTION_DATE), 2003, 2, 1);
            win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_TEXT), L"court");
            win::test::TypeText(GetDlgItem(dialog, IDC_ACTION_NOTE), L"n");
            win::test::Click(GetDlgItem(dialog, IDC_ACTION_BILLABLE));
            win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_HOURS), unreadable);
            win::test::Focus(GetDlgItem(dialog, IDC_ACTION_NOTE));
            win::test::ClickDone(dialog);

            EXPECT_EQ(dialog, win::test::TopDialog()) << "the dialog ended";
            EXPECT_EQ(GetDlgItem(dialog, IDC_ACTION_HOURS), GetFocus());
            const auto boxes = win::test::MessageBoxesSeen();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(L"Ошибка", boxes[0].caption);
            EXPECT_EQ(L"Ожидается целое число", boxes[0].text);
            EXPECT_EQ(MB_ICONHAND, boxes[0].type & MB_ICONMASK);
            WorkDayRecord stored(db(), client_, id);
            EXPECT_EQ(ShortDate(2003, 2, 1), stored.get_workday_date());
            EXPECT_STREQ(L"court", stored.get_action());
            EXPECT_FALSE(stored.get_count());
            EXPECT_EQ(4, stored.get_hours());
            EXPECT_NE(std::wstring::npos, std::wstring(stored.get_note()).find(L'n'));

            win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_HOURS), L"6");
            win::test::ClickDone(dialog);
        });
        EXPECT_EQ(6, WorkDayRecord(db(), client_, id).get_hours());
    }
}

TEST_F(ActionDialogTest, NoteStopsAt199CharactersAndActionTextIsCutTo69) {
    const LONG id = AddAction(client_, Today().c_str(), L"");
    RunOn(id, [](HWND dialog) {
        win::test::TypeText(GetDlgItem(dialog, IDC_ACTION_NOTE), std::wstring(210, L'n'));
        EXPECT_EQ(199u, Text(dialog, IDC_ACTION_NOTE).size());
        // The combo box keeps no limit of its own: a long text the user changed is cut when
        // it is saved (one set by message and left alone is kept whole).
        SetDlgItemTextW(dialog, IDC_ACTION_TEXT, std::wstring(81, L'a').c_str());
        win::test::PressKey(VK_DELETE, GetDlgItem(dialog, IDC_ACTION_TEXT));
        EXPECT_EQ(80u, Text(dialog, IDC_ACTION_TEXT).size());
        win::test::ClickDone(dialog);
    });
    WorkDayRecord action(db(), client_, id);
    EXPECT_EQ(std::wstring(199, L'n'), action.get_note());
    EXPECT_EQ(std::wstring(69, L'a'), action.get_action());
}

// The dialog hears of focus moves into and out of its text fields (the input panel follows
// them), not of the date picker or the check box, and OK arrives as command 1.
TEST_F(ActionDialogTest, InputPanelFollowsTheTextFieldsOnly) {
    const LONG id = AddAction(client_, Today().c_str(), L"");
    MessageRecorder::Seen().clear();
    RunOn(id, [](HWND dialog) {
        MessageRecorder::Attach(dialog);
        win::test::Focus(GetDlgItem(dialog, IDC_ACTION_DATE));
        win::test::Focus(GetDlgItem(dialog, IDC_ACTION_TEXT));
        win::test::Focus(GetDlgItem(dialog, IDC_ACTION_HOURS));
        win::test::Focus(GetDlgItem(dialog, IDC_ACTION_BILLABLE));
        win::test::ClickDone(dialog);
    });
    const std::vector<std::string> expected = {
        "WM_COMMAND 1032 CBN_SETFOCUS",
        "WM_COMMAND 1032 CBN_KILLFOCUS",
        "WM_COMMAND 1027 EN_SETFOCUS",
        "WM_COMMAND 1027 EN_KILLFOCUS",
        "WM_COMMAND 1",
    };
    EXPECT_EQ(expected, MessageRecorder::Filtered({"WM_COMMAND"}))
        << testing::PrintToString(MessageRecorder::Seen());
}

} // namespace
