// Edit controls: what a user does arrives as notifications; messages change the field.
#include "tests/platform/win_fixture.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

using wintest::SequenceIs;

// Drives three edit fields of one dialog, 1005 single-line, 1006 multi-line and 1007 read-only,
// both as a user would (typed text, keys, focus moves) and by messages. Each test opens its own
// dialog from kTemplate, acts on a field, then checks the text read back through TextOf and, in
// some tests, the notifications the fixture recorded. Open clears what the initialisation
// recorded, and SequenceIs empties the record after comparing, so a check sees only what happened
// since the last one.
const DialogItem kItems[] = {
    {L"Name", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 3, 40, 8},
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 44, 2, 100, 12},
    {L"Note", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 17, 40, 8},
    {L"", 1006, WC_EDITW,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 44, 16,
     100, 40},
    {L"", 1007, WC_EDITW, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 44, 60, 100, 12},
};
const DialogTemplate kTemplate = {L"Edits", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 80, 8, L"Tahoma",
                                  kItems};

// Reads at most 399 characters and the terminator; a longer text would come back cut, so expected
// texts must stay shorter.
std::wstring TextOf(HWND control) {
    WCHAR buffer[400];
    GetWindowTextW(control, buffer, 400);
    return buffer;
}

class EditTest : public wintest::WindowTest {};

TEST_F(EditTest, TypingNotifiesFocusAndChangesAndLeavingNotifiesTheLoss) {
    HWND dialog = Open(kTemplate);
    ASSERT_NE(dialog, nullptr);
    HWND name = GetDlgItem(dialog, 1005);
    // Starting in the other field makes its EN_KILLFOCUS the first line expected below; the record
    // is cleared next, so this move itself is not counted.
    win::test::Focus(GetDlgItem(dialog, 1006));
    wintest::Received().clear();

    win::test::TypeText(name, L"ab");
    win::test::Focus(GetDlgItem(dialog, 1006));
    // TypeText brings the focus to the field by itself, hence EN_SETFOCUS before the first change.
    // Each of the two characters gives its own EN_CHANGE.
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1006 EN_KILLFOCUS", "WM_COMMAND 1005 EN_SETFOCUS",
                            "WM_COMMAND 1005 EN_CHANGE", "WM_COMMAND 1005 EN_CHANGE",
                            "WM_COMMAND 1005 EN_KILLFOCUS", "WM_COMMAND 1006 EN_SETFOCUS"}));
    EXPECT_EQ(TextOf(name), L"ab");
}

// Characters beyond 16 bits (emoji, musical symbols) are typed as themselves, one key each, in
// a single-line and a multi-line field.
TEST_F(EditTest, CharactersBeyondSixteenBitsAreTypedAsThemselves) {
    HWND dialog = Open(kTemplate);
    for (const int id : {1005, 1006}) {
        SCOPED_TRACE(id);
        HWND field = GetDlgItem(dialog, id);
        SetWindowTextW(field, L"");
        wintest::Received().clear();
        win::test::TypeText(field, L"a\U0001F600b\U0001D11E");
        EXPECT_EQ(TextOf(field), L"a\U0001F600b\U0001D11E");
        const std::string change = "WM_COMMAND " + std::to_string(id) + " EN_CHANGE";
        // Four characters give four changes; counted in 16-bit units they would be six. Counting
        // one line instead of comparing the sequence leaves the focus notifications out.
        EXPECT_EQ(std::count(wintest::Received().begin(), wintest::Received().end(), change), 4);
    }
}

TEST_F(EditTest, TextSetByMessageNotifiesNothingAndReadsBackCut) {
    HWND dialog = Open(kTemplate);
    HWND name = GetDlgItem(dialog, 1005);
    ASSERT_TRUE(SetWindowTextW(name, L"0123456789"));
    EXPECT_TRUE(SequenceIs({}));

    WCHAR buffer[5] = L"xxxx";
    // The size of 5 includes the terminator, so four characters are copied and 4 is returned,
    // while WM_GETTEXTLENGTH still tells the full 10.
    EXPECT_EQ(SendMessageW(name, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, L"0123");
    EXPECT_EQ(SendMessageW(name, WM_GETTEXTLENGTH, 0, 0), 10);
}

TEST_F(EditTest, TheLimitStopsTypingButKeepsALongerTextSetByMessage) {
    HWND dialog = Open(kTemplate);
    HWND name = GetDlgItem(dialog, 1005);
    SendMessageW(name, EM_LIMITTEXT, 3, 0);
    win::test::TypeText(name, L"abcdef");
    EXPECT_EQ(TextOf(name), L"abc");

    SetWindowTextW(name, L"longer than three");
    EXPECT_EQ(TextOf(name), L"longer than three");
    win::test::TypeText(name, L"x");
    EXPECT_EQ(TextOf(name), L"longer than three");
    // The limit refuses additions only: Backspace takes the 17 characters to 16, still far above
    // 3.
    win::test::PressKey(VK_BACK, name);
    EXPECT_EQ(TextOf(name), L"longer than thre");

    SendMessageW(name, EM_LIMITTEXT, static_cast<WPARAM>(-1), 0); // "no practical limit"
    win::test::TypeText(name, L"e!");
    EXPECT_EQ(TextOf(name), L"longer than three!");
}

TEST_F(EditTest, MultiLineTextKeepsLineBreaksAsTheDeviceStoresThemWithinTheLimit) {
    HWND dialog = Open(kTemplate);
    HWND note = GetDlgItem(dialog, 1006);
    SendMessageW(note, EM_LIMITTEXT, 6, 0);
    win::test::TypeText(note, L"ab\ncdef");
    // "ab", a line break (two characters) and two more fill the six.
    EXPECT_EQ(TextOf(note), L"ab\r\ncd");

    // Eight characters against a limit of six: a text set by message is not cut.
    SetWindowTextW(note, L"one\r\ntwo");
    EXPECT_EQ(TextOf(note), L"one\r\ntwo");
}

// A text set by message reads back as it was given (lone line feeds or carriage returns, more
// than the limit) until the user changes the field, which EM_GETMODIFY then tells; typing that
// the limit refuses changes nothing.
TEST_F(EditTest, TextSetByMessageReadsBackAsGivenUntilTheUserChangesIt) {
    HWND dialog = Open(kTemplate);
    const struct {
        int id;
        LPCWSTR given;
    } cases[] = {
        {1006, L"one\ntwo\rthree\r\n"}, {1006, L"a longer note"}, {1005, L"a longer name"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(dialog, c.id);
        // Set beforehand so that the FALSE expected below shows that setting the text cleared the
        // flag.
        SendMessageW(control, EM_SETMODIFY, TRUE, 0);
        SetWindowTextW(control, c.given);
        SendMessageW(control, EM_LIMITTEXT, 4, 0);
        EXPECT_EQ(TextOf(control), c.given);
        // The first text counts 15, each lone break as one character; turned into pairs, its
        // breaks would make it 17.
        EXPECT_EQ(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0),
                  static_cast<LRESULT>(std::wcslen(c.given)));
        EXPECT_EQ(SendMessageW(control, EM_GETMODIFY, 0, 0), FALSE);

        win::test::TypeText(control, L"x");
        EXPECT_EQ(TextOf(control), c.given);
        EXPECT_EQ(SendMessageW(control, EM_GETMODIFY, 0, 0), FALSE);

        // A user's change, so breaks are now converted: the multi-line field stores "a\r\nb",
        // exactly the limit of four, and the single-line field drops the break.
        win::test::ReplaceText(control, L"a\nb");
        EXPECT_EQ(TextOf(control), c.id == 1006 ? L"a\r\nb" : L"ab");
        EXPECT_EQ(SendMessageW(control, EM_GETMODIFY, 0, 0), TRUE);
        SendMessageW(control, EM_SETMODIFY, FALSE, 0);
        EXPECT_EQ(SendMessageW(control, EM_GETMODIFY, 0, 0), FALSE);
    }
}

TEST_F(EditTest, ReadOnlyFieldRefusesTypingAndCanBeMadeWritable) {
    HWND dialog = Open(kTemplate);
    HWND shown = GetDlgItem(dialog, 1007);
    // Read-only holds back the user, not the program: the message still sets the text.
    SetWindowTextW(shown, L"fixed");
    win::test::TypeText(shown, L"x");
    EXPECT_EQ(TextOf(shown), L"fixed");
    SendMessageW(shown, EM_SETREADONLY, FALSE, 0);
    win::test::TypeText(shown, L"x");
    EXPECT_EQ(TextOf(shown), L"fixedx");
}

TEST_F(EditTest, FieldsAreNamedByTheirLabelsForAssistiveTechnology) {
    HWND dialog = Open(kTemplate);
    // The fields have no text of their own in kItems; the names are those of the static labels
    // listed just before them.
    EXPECT_EQ(win::test::AccessibleName(GetDlgItem(dialog, 1005)), L"Name");
    EXPECT_EQ(win::test::AccessibleName(GetDlgItem(dialog, 1006)), L"Note");
    EXPECT_EQ(win::test::AccessibleDescription(GetDlgItem(dialog, 1005)), L"id 1005");
}

} // namespace
