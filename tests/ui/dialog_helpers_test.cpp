// The shared dialog helpers through real widgets: texts and their limits, numbers typed by
// the user, date pickers, combo boxes, list selection, the delete question.
#include "ui/dialog_helpers.h"

#include "tests/platform/win_fixture.h"

#include <cmath>
#include <cwchar>
#include <functional>
#include <string>

namespace {

using wintest::SequenceIs;

// Tests reach these controls by number, so an id or style changed here has to be followed there.
// 1005 is the plain edit field, 1042 the edit field for numbers and money, 1006 a combo box that
// can be typed into, 1022 one that can only be chosen from. 1018 has a check box of its own
// through DTS_SHOWNONE and can be cleared; 1021 lacks that style and cannot.
const DialogItem kItems[] = {
    {L"Name", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 3, 40, 8},
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 44, 2, 110, 12},
    {L"Number", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 17, 40, 8},
    {L"", 1042, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 44, 16, 60, 12},
    {L"", 1006, WC_COMBOBOXW, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 44, 30, 110, 60},
    {L"", 1022, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 44, 44, 60,
     60},
    {L"Due", 1020, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 2, 58, 40, 10},
    {L"", 1021, DATETIMEPICK_CLASSW, WS_TABSTOP | WS_VISIBLE, 44, 58, 60, 12},
    {L"", 1018, DATETIMEPICK_CLASSW, DTS_SHOWNONE | WS_TABSTOP | WS_VISIBLE, 44, 72, 70, 12},
    {L"", 1030, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0,
     86, 160, 60},
};
const DialogTemplate kTemplate = {
    L"Helpers", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 150, 8, L"Tahoma", kItems};

// Reads through a buffer of 300 characters, the last of them the terminating null, so a longer
// text comes back as its first 299. SetEditTextLimitsTypingToSizeLessOne counts on that figure.
std::wstring Text(HWND dialog, int id) {
    WCHAR buffer[300];
    GetDlgItemTextW(dialog, id, buffer, 300);
    return buffer;
}

// Opens nothing by itself: a test calls OpenDialog (or FillList, which does so) before it uses
// dialog_, which is null until then.
class DialogHelpersTest : public wintest::WindowTest {
protected:
    HWND OpenDialog() {
        dialog_ = Open(kTemplate);
        return dialog_;
    }
    // The message boxes shown since the last call, as "caption|text".
    std::vector<std::wstring> Boxes() {
        // Reading empties the record, so a check of a box's type or owner has to come before this
        // call. The copy is made first because clearing discards the texts.
        std::vector<std::wstring> boxes;
        for (const auto& box : win::test::MessageBoxesSeen())
            boxes.push_back(box.caption + L"|" + box.text);
        win::test::ClearMessageBoxesSeen();
        return boxes;
    }
    HWND dialog_ = nullptr;
};

TEST_F(DialogHelpersTest, SetEditTextLimitsTypingToSizeLessOne) {
    OpenDialog();
    // The size counts the terminating null as a C buffer does: of the 45 characters typed against
    // 40, the field takes 39.
    SetEditText(dialog_, 1005, L"", 40);
    win::test::TypeText(GetDlgItem(dialog_, 1005), std::wstring(45, L'x'));
    EXPECT_EQ(Text(dialog_, 1005).size(), 39u);

    // Size 0: read-only fields, no practical limit.
    SetEditText(dialog_, 1005, L"", 0);
    // The earlier limit of 39 must be gone too, or the field would stop there again and the reader
    // would not be filled.
    win::test::TypeText(GetDlgItem(dialog_, 1005), std::wstring(300, L'y'));
    EXPECT_EQ(Text(dialog_, 1005).size(), 299u); // what the 300-character reader takes
}

TEST_F(DialogHelpersTest, GetEditTextCutsToSizeLessOne) {
    OpenDialog();
    const std::wstring eighty(80, L'z');
    // The size of 100 leaves room for all 80 characters, so the cut seen below comes from reading
    // into 70: 69 characters and the null.
    SetEditText(dialog_, 1005, eighty.c_str(), 100);
    WCHAR buffer[70];
    // The buffer itself is returned, which lets a call stand directly inside a comparison, as
    // later tests do.
    EXPECT_EQ(GetEditText(dialog_, 1005, buffer, 70), buffer);
    EXPECT_EQ(std::wcslen(buffer), 69u);
}

TEST_F(DialogHelpersTest, AComboBoxShowsTheTextAndKeepsNoLimit) {
    OpenDialog();
    // In an edit field a size of 5 would stop typing at 4 characters, which the name already
    // fills. Here 6 more go in, and the size matters again when GetEditText cuts the 10 characters
    // to 4.
    SetEditText(dialog_, 1006, L"Пётр", 5);
    EXPECT_EQ(Text(dialog_, 1006), L"Пётр");
    win::test::TypeText(GetDlgItem(dialog_, 1006), L" Ильич");
    EXPECT_EQ(Text(dialog_, 1006), L"Пётр Ильич");
    WCHAR buffer[5];
    EXPECT_STREQ(GetEditText(dialog_, 1006, buffer, 5), L"Пётр");
}

// A field that still holds the text it was given keeps the stored value on OK (a text longer
// than the field, an amount the field cannot show as it is). What a screen reader writes into
// it is the user's change, as typing the same text is: the field's text is saved from then on.
// A reader writing the very text the field shows changes nothing, and the stored value stays.
TEST_F(DialogHelpersTest, AFieldAReaderWroteIntoIsSavedAsATypedOne) {
    // At 50 characters the name is longer than the 39 that a size of 40 allows. The money case
    // gets the same effect otherwise: two decimals cannot show 0.125.
    const std::wstring longName(50, L'z');
    const struct {
        const char* what;
        int id;
        std::function<void(HWND)> give;
        std::function<bool(HWND)> canBeSaved;
        std::wstring written;
    } cases[] = {
        {"edit field", 1005, [&](HWND d) { SetEditText(d, 1005, longName.c_str(), 40); },
         [](HWND d) { return EditTextCanBeSaved(d, 1005, 40); }, std::wstring(45, L'y')},
        {"combo box", 1006, [&](HWND d) { SetEditText(d, 1006, longName.c_str(), 40); },
         [](HWND d) { return EditTextCanBeSaved(d, 1006, 40); }, std::wstring(45, L'y')},
        {"money", 1042, [](HWND d) { SetMoneyText(d, 1042, 0.125, L"%.2f"); },
         [](HWND d) { return MoneyTextCanBeSaved(d, 1042); }, L"0.5"},
    };
    OpenDialog();
    for (const auto& field : cases) {
        SCOPED_TRACE(field.what);
        HWND control = GetDlgItem(dialog_, field.id);
        field.give(dialog_);
        EXPECT_FALSE(field.canBeSaved(dialog_));
        win::test::ReplaceText(control, field.written);
        // What the field kept of the typed text, cut or not, is the measure for the reader's write
        // below: both ways in must leave the same text.
        const std::wstring typed = Text(dialog_, field.id);
        EXPECT_TRUE(field.canBeSaved(dialog_));

        // Giving the stored value again makes the field count as untouched. Without this the
        // typing above would already have made it savable, and the reader's write would prove
        // nothing.
        field.give(dialog_);
        EXPECT_FALSE(field.canBeSaved(dialog_));
        EXPECT_TRUE(win::test::WriteAsReader(control, field.written));
        EXPECT_EQ(Text(dialog_, field.id), typed);
        EXPECT_TRUE(field.canBeSaved(dialog_));

        // Reset once more, then the reader writes back exactly what it read: a write alone is not
        // a change, the text has to differ.
        field.give(dialog_);
        EXPECT_TRUE(win::test::WriteAsReader(control, win::test::ReadAsReader(control)));
        EXPECT_FALSE(field.canBeSaved(dialog_));
    }
}

TEST_F(DialogHelpersTest, NumbersAndMoneyAreFormattedAndCutToFortyNine) {
    OpenDialog();
    SetNumberText(dialog_, 1042, -17, L"%i");
    EXPECT_EQ(Text(dialog_, 1042), L"-17");
    SetMoneyText(dialog_, 1042, 1234567.891, L"%.2f");
    EXPECT_EQ(Text(dialog_, 1042), L"1234567.89");
    SetMoneyText(dialog_, 1042, 1e60, L"%.2f");
    // 1e60 with two decimals takes 64 characters: 61 digits, the point and two more. The expected
    // text is formatted here too, since a double near 1e60 does not print as a one followed by
    // zeros.
    WCHAR full[100];
    std::swprintf(full, 100, L"%.2f", 1e60);
    EXPECT_EQ(Text(dialog_, 1042), std::wstring(full).substr(0, 49));
}

TEST_F(DialogHelpersTest, CheckBoxesReadBackWhatWasSet) {
    OpenDialog();
    SetCheckBox(dialog_, 1020, true);
    EXPECT_TRUE(GetCheckBox(dialog_, 1020));
    SetCheckBox(dialog_, 1020, false);
    EXPECT_FALSE(GetCheckBox(dialog_, 1020));
    // The box toggles itself when clicked (BS_AUTOCHECKBOX), so this shows that GetCheckBox reads
    // the control's state and not what SetCheckBox last passed.
    win::test::Click(GetDlgItem(dialog_, 1020));
    EXPECT_TRUE(GetCheckBox(dialog_, 1020));
}

TEST_F(DialogHelpersTest, ReadIntegerReadsDecimalWithASignAndIgnoresWhatFollows) {
    OpenDialog();
    struct Case {
        const wchar_t* text;
        LONG value;
    };
    // The numbers are decimal in spite of the format handed in: C's own %i would take 010 as octal
    // 8 and 0x10 as 16, while here they give 10 and, stopping at the x, 0. The last two cases are
    // the ends of the 32-bit range.
    const Case cases[] = {
        {L"3", 3},
        {L"010", 10},
        {L"09", 9},
        {L"0x10", 0},
        {L"12abc", 12},
        {L"  42", 42},
        {L"-5", -5},
        {L"+7", 7},
        {L"12,5", 12},
        {L"2147483647", INT32_MAX},
        {L"-2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(dialog_, 1042, c.text);
        // No case expects 555, so a call that answers true without writing the value fails the
        // comparison.
        LONG value = 555;
        EXPECT_TRUE(ReadInteger(dialog_, 1042, &value, L"%i")) << ole::ToUtf8(c.text);
        EXPECT_EQ(value, c.value) << ole::ToUtf8(c.text);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DialogHelpersTest, ReadIntegerRefusesWithItsMessageTheFocusOnTheFieldAndNothingWritten) {
    OpenDialog();
    // In turn: nothing, no digits, a sign alone, a blank and a sign without digits, one above the
    // largest 32-bit value, and far below the smallest.
    for (const wchar_t* text : {L"", L"abc", L"-", L" +x", L"2147483648", L"-99999999999"}) {
        SetDlgItemTextW(dialog_, 1042, text);
        // The focus starts on another field, so finding it on 1042 afterwards shows that the
        // refusal moved it.
        win::test::Focus(GetDlgItem(dialog_, 1005));
        LONG value = 555;
        EXPECT_FALSE(ReadInteger(dialog_, 1042, &value, L"%i")) << ole::ToUtf8(text);
        EXPECT_EQ(value, 555);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, 1042));
        // This stops the test before an empty list is indexed. Type and owner are checked ahead of
        // Boxes(), which clears the record and so lets the next text count from one again.
        ASSERT_EQ(win::test::MessageBoxesSeen().size(), 1u);
        EXPECT_EQ(win::test::MessageBoxesSeen()[0].type, MB_ICONHAND);
        EXPECT_EQ(win::test::MessageBoxesSeen()[0].owner, dialog_);
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Ошибка|Ожидается целое число"});
    }
}

TEST_F(DialogHelpersTest, ReadRealReadsDoublesUpToWhatCannotContinueTheNumber) {
    OpenDialog();
    struct Case {
        const wchar_t* text;
        double value;
    };
    // Reading stops at the first character that cannot belong to the number: the comma in "12,5",
    // and the e in "7e", which has no exponent digits after it and leaves 7.
    const Case cases[] = {
        {L"1234567.89", 1234567.89},
        {L"12,5", 12.0},
        {L"12.5", 12.5},
        {L"100.1", 100.1},
        {L".5", 0.5},
        {L"-0.25", -0.25},
        {L"1e3", 1000.0},
        {L"7e", 7.0},
        {L"12abc", 12.0},
        {L" 3", 3.0},
        {L"1e45", 1e45}, // 49 characters as money: the longest that is shown whole
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(dialog_, 1042, c.text);
        double value = -1;
        EXPECT_TRUE(ReadReal(dialog_, 1042, &value, L"%f")) << ole::ToUtf8(c.text);
        EXPECT_EQ(value, c.value) << ole::ToUtf8(c.text); // double precision, as typed
    }
    // Too long to be shown again as money (it would be read back cut, as another number).
    for (const wchar_t* text : {L"", L"abc", L".", L"inf", L"nan", L"1e999", L"1e300", L"-1e46"}) {
        // "1e999" is beyond a double. "-1e46" is a good double but as money needs 51 characters:
        // the sign, 47 digits, the point and two decimals.
        SetDlgItemTextW(dialog_, 1042, text);
        double value = -1;
        EXPECT_FALSE(ReadReal(dialog_, 1042, &value, L"%f")) << ole::ToUtf8(text);
        EXPECT_EQ(value, -1);
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Ошибка|Ожидается вещественное число"});
    }
    // Hexadecimal is no number here: "0x10" reads as the 0 before the x.
    SetDlgItemTextW(dialog_, 1042, L"0x10");
    // Starting from -1 shows that the 0 was really written and is not a leftover.
    double value = -1;
    EXPECT_TRUE(ReadReal(dialog_, 1042, &value, L"%f"));
    EXPECT_EQ(value, 0.0);
}

TEST_F(DialogHelpersTest, DatePickerWithItsCheckBoxClearGivesAValidTextAndFalse) {
    OpenDialog();
    // Today's date in the short format, the form in which the picker helpers take and return
    // dates.
    const std::wstring today = [] {
        SYSTEMTIME now;
        GetLocalTime(&now);
        WCHAR text[20];
        GetDateFormatW(0, DATE_SHORTDATE, &now, nullptr, text, 20);
        return std::wstring(text);
    }();
    SetDatePicker(dialog_, 1018, today.c_str(), false);
    WCHAR text[20];
    // Starts as the opposite of the expected answer, so the helper has to write it.
    bool isSet = true;
    EXPECT_STREQ(GetDatePicker(dialog_, 1018, text, 20, &isSet), today.c_str());
    EXPECT_FALSE(isSet);
    int year = 0, month = 0, day = 0;
    // With the check box clear the text must still parse as a date; callers tell the two states
    // apart by the flag, not by an empty text.
    EXPECT_TRUE(ole::ParseShortDate(text, year, month, day));

    SetDatePicker(dialog_, 1018, today.c_str(), true);
    EXPECT_STREQ(GetDatePicker(dialog_, 1018, text, 20, &isSet), today.c_str());
    EXPECT_TRUE(isSet);
}

TEST_F(DialogHelpersTest, SetDatePickerShowsTheDateAndIgnoresWhatIsNoDate) {
    OpenDialog();
    const std::wstring date = ole::FormatShortDate(1999, 12, 31);
    SetDatePicker(dialog_, 1021, date.c_str(), true);
    WCHAR text[20];
    bool isSet = false;
    EXPECT_EQ(std::wstring(GetDatePicker(dialog_, 1021, text, 20, &isSet)), date);
    EXPECT_TRUE(isSet);
    // The text cannot be read as a date, so the picker keeps the one set before. The read after it
    // passes no flag, which the helper accepts.
    SetDatePicker(dialog_, 1021, L"no date at all", true);
    EXPECT_EQ(std::wstring(GetDatePicker(dialog_, 1021, text, 20, nullptr)), date);
    // A picker without a check box cannot be cleared.
    SetDatePicker(dialog_, 1021, date.c_str(), false);
    GetDatePicker(dialog_, 1021, text, 20, &isSet);
    EXPECT_TRUE(isSet);
}

TEST_F(DialogHelpersTest, ComboSelectionIsMinusOneUntilChosen) {
    OpenDialog();
    for (LPCWSTR item : {L"USD", L"EURO"})
        SendDlgItemMessageW(dialog_, 1022, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Adding items selects none of them.
    EXPECT_EQ(GetComboSelection(dialog_, 1022), -1);
    SetComboSelection(dialog_, 1022, 1);
    EXPECT_EQ(GetComboSelection(dialog_, 1022), 1);
    // With two items, 2 is one past the last: such an index clears the selection and does not
    // leave the old one standing.
    SetComboSelection(dialog_, 1022, 2);
    EXPECT_EQ(GetComboSelection(dialog_, 1022), -1);
    // Item 0 is chosen first so that -1 has a selection to clear.
    SetComboSelection(dialog_, 1022, 0);
    SetComboSelection(dialog_, 1022, -1);
    EXPECT_EQ(GetComboSelection(dialog_, 1022), -1);
}

class SelectListRowTest : public DialogHelpersTest {
protected:
    HWND FillList(int rows) {
        OpenDialog();
        HWND list = GetDlgItem(dialog_, 1030);
        // A report list shows its rows under columns, so one is inserted before the items. The
        // cast is needed because the structure's text pointer is not const, though inserting only
        // reads it.
        LVCOLUMNW column{LVCF_WIDTH | LVCF_TEXT, 0, 80, const_cast<LPWSTR>(L"Date"), 0, 0, 0, 0};
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        for (int i = 0; i < rows; ++i) {
            std::wstring text = std::to_wstring(i);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = text.data();
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        // Opening and filling send notifications of their own; dropping them leaves SequenceIs
        // with what SelectListRow causes.
        wintest::Received().clear();
        return list;
    }
    static int Top(HWND list) {
        return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    }
};

TEST_F(SelectListRowTest, MinusOneChangesNothing) {
    HWND list = FillList(5);
    SelectListRow(list, -1, true);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    // An empty sequence also rules out a selection that was made and then undone.
    EXPECT_TRUE(SequenceIs({}));
}

TEST_F(SelectListRowTest, SelectsOnlyTheRowWithTheFocusMarkAndNotifiesAsItGoes) {
    HWND list = FillList(5);
    SelectListRow(list, 1, true);
    SelectListRow(list, 3, true);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_SELECTED | LVIS_FOCUSED), 3);
    // In the states 2 is selected and 1 is focused. Each call sets the selection first, then the
    // focus mark. On the second call row 1 loses its selection (3->1) before row 3 gains it
    // (0->2), as the list allows one selected row, and the focus mark then moves over (1->0,
    // 2->3).
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1030 LVN_ITEMCHANGED item 1 state 0->2",
                            "WM_NOTIFY 1030 LVN_ITEMCHANGED item 1 state 2->3",
                            "WM_NOTIFY 1030 LVN_ITEMCHANGED item 1 state 3->1",
                            "WM_NOTIFY 1030 LVN_ITEMCHANGED item 3 state 0->2",
                            "WM_NOTIFY 1030 LVN_ITEMCHANGED item 1 state 1->0",
                            "WM_NOTIFY 1030 LVN_ITEMCHANGED item 3 state 2->3"}));
}

TEST_F(SelectListRowTest, ScrollsTheRowToTheMiddleWithinTheListsEnds) {
    HWND list = FillList(200);
    // The page size is asked for because it depends on how the list is laid out. With 6 rows to a
    // page, for example, row 100 would give a first visible row of 97, and row 199 would give 194,
    // the last possible one.
    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 1);
    SelectListRow(list, 1, true); // on the first page: no scrolling above the first row
    EXPECT_EQ(Top(list), 0);
    SelectListRow(list, 100, true);
    EXPECT_EQ(Top(list), 100 - perPage / 2);
    SelectListRow(list, 199, true); // near the end: as far as the list goes
    EXPECT_EQ(Top(list), 200 - perPage);
    SelectListRow(list, 50, false); // without the scroll flag the view stays
    EXPECT_EQ(Top(list), 200 - perPage);
}

TEST_F(DialogHelpersTest, ConfirmDeleteAsksAndAnswersTrueOnlyForYes) {
    OpenDialog();
    // The answer is set before the question is asked, since ConfirmDelete waits for its box to be
    // closed.
    win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDNO; });
    EXPECT_FALSE(ConfirmDelete(dialog_));
    win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen&) { return IDYES; });
    EXPECT_TRUE(ConfirmDelete(dialog_));
    // Nothing cleared the record between the two questions, so both are in it, the first at index
    // 0.
    const auto seen = win::test::MessageBoxesSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, L"Confirm");
    EXPECT_EQ(seen[0].text, L"Delete?");
    EXPECT_EQ(seen[0].type, 0x24u);
    EXPECT_EQ(seen[0].owner, dialog_);
}

TEST_F(DialogHelpersTest, TheOkSetUpGivesTheCaptionOkAndTheOneButtonMenuBar) {
    OpenDialog();
    win::test::Focus(GetDlgItem(dialog_, 1005));
    // Messages from opening the dialog and moving the focus are dropped, so the sequence below
    // holds the two commands alone.
    wintest::Received().clear();
    HWND bar = InitOkDialog(dialog_);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetParent(bar), dialog_);
    // The caption's button and the menu bar's button must both reach the dialog as the same
    // command, IDOK, which is 1.
    win::test::ClickDone(dialog_);
    win::test::ClickMenuBarButton(dialog_, IDOK);
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1", "WM_COMMAND 1"}));
}

TEST_F(DialogHelpersTest, TheWaitCursorLastsAsLongAsItsObject) {
    EXPECT_FALSE(win::test::WaitCursorShown());
    {
        // The cursor is tied to the object's lifetime: the closing brace destroys it and takes the
        // cursor away, with no call to end it.
        WaitCursor wait;
        EXPECT_TRUE(win::test::WaitCursorShown());
    }
    EXPECT_FALSE(win::test::WaitCursorShown());
}

TEST_F(DialogHelpersTest, TheInputPanelFollowsTheFieldsFocusNotificationsOnly) {
    OpenDialog();
    // The result says whether the code was one of the focus notifications. Edit fields and combo
    // boxes use different codes for them, so both pairs are tried; a change of text or a click is
    // left to the caller.
    EXPECT_TRUE(FollowInputPanel(dialog_, EN_SETFOCUS));
    EXPECT_TRUE(FollowInputPanel(dialog_, EN_KILLFOCUS));
    EXPECT_TRUE(FollowInputPanel(dialog_, CBN_SETFOCUS));
    EXPECT_TRUE(FollowInputPanel(dialog_, CBN_KILLFOCUS));
    EXPECT_FALSE(FollowInputPanel(dialog_, EN_CHANGE));
    EXPECT_FALSE(FollowInputPanel(dialog_, BN_CLICKED));
}

} // namespace
