// Dialogs from templates: the modal loop, nesting, the default handling, the shell's caption
// OK and menu bars, the program's window.
#include "tests/platform/win_fixture.h"

#include "platform/win/dialog.h"
#include "platform/win/menu_bar.h"
#include "platform/win/program_window.h"
#include "platform/win/zoom.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using wintest::SequenceIs;

// The edit field 1005 is the first tab stop and so gets the focus when a dialog starts; the modal
// test expects its EN_SETFOCUS for that reason. Several templates share these items, so a change
// here reaches many tests.
const DialogItem kItems[] = {
    {L"Name", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 3, 40, 8},
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 44, 2, 100, 12},
    {L"Open", 1010, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 2, 20, 40, 12},
};
// Outer and Inner are alike except for the title, which lets a test tell from the title alone
// which of them is on top.
const DialogTemplate kOuter = {L"Outer", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 80, 8, L"Tahoma",
                               kItems};
const DialogTemplate kInner = {L"Inner", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 80, 8, L"Tahoma",
                               kItems};
const DialogTemplate kUntitled = {L"", WS_POPUP, 0, 0, 0, 160, 80, 8, L"Tahoma", kItems};

// A menu bar of its own, so that these tests need nothing from ui/.
const MenuPopupTemplate kOkEntries[] = {{L"OK", IDOK, {}}};
const MenuTemplate kOkMenu = {kOkEntries};
// The button carries no text itself but the string id 61001, which kStrings maps to OK. Its
// command is IDOK, the same as that of the menu entry.
const MenuBarButton kOkButtons[] = {
    {I_IMAGENONE, IDOK, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 61001, 0}};
const MenuBarTemplate kOkBar = {7001, kOkButtons};
const MenuItemTemplate kFileItems[] = {
    {L"Add", 1002, MF_STRING}, {nullptr, 0, MF_SEPARATOR}, {L"Exit", 40016, MF_STRING}};
const MenuPopupTemplate kMainEntries[] = {{L"File", 40004, kFileItems}};
const MenuTemplate kMainMenu = {kMainEntries};
// The button has the same id, 40004, as the File popup in kMainEntries; keep the two equal.
const MenuBarButton kMainButtons[] = {
    {I_IMAGENONE, 40004, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 61002, 0}};
const MenuBarTemplate kMainBar = {7002, kMainButtons};
const StringResource kStrings[] = {{61001, L"OK"}, {61002, L"File"}};
// A menu and its bar are registered under one number, 7001 or 7002, since InitShell passes a
// single number for both.
const ResourceRegistration kRegistrations[] = {{RT_MENU, 7001, kOkMenu},
                                               {RT_MENUBAR, 7001, kOkBar},
                                               {RT_MENU, 7002, kMainMenu},
                                               {RT_MENUBAR, 7002, kMainBar},
                                               ResourceRegistration(kStrings)};

// Blocks until the dialog has ended and answers the value given to EndDialog, or -1 if the dialog
// could not be created. A test therefore has to queue its user actions with OnNextDialog before
// calling this.
INT_PTR RunModal(const DialogTemplate& dialogTemplate, LPARAM initParam = 0) {
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate, nullptr,
                                   wintest::RecordingProc, initParam);
}

// Does what a dialog's WM_INITDIALOG handler would do: first the shell's layout flags, then the
// menu bar with the given number. A failed ASSERT leaves only this helper, so the calling test
// goes on after it.
void InitShell(HWND dialog, DWORD flags, UINT menuBar) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, flags};
    ASSERT_TRUE(SHInitDialog(&info));
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.hwndParent = dialog;
    bar.nToolBarId = menuBar;
    ASSERT_TRUE(SHCreateMenuBar(&bar));
    ASSERT_NE(bar.hwndMB, nullptr);
}

class DialogTest : public wintest::WindowTest {};

TEST_F(DialogTest, RunsUntilEndDialogAndAnswersItsResult) {
    LPARAM seenParam = 0;
    // The lambda refers to locals of the test, so it may only run while they exist. Its FALSE
    // leaves a message to the default handling.
    wintest::Behaviour() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_INITDIALOG)
            seenParam = lParam;
        if (message == WM_COMMAND && LOWORD(wParam) == 1010)
            EndDialog(dialog, 42);
        return FALSE;
    };
    // Queued first, because RunModal does not return until this click has led to EndDialog.
    win::test::OnNextDialog([](HWND dialog) {
        EXPECT_EQ(win::test::TopDialog(), dialog);
        win::test::Click(GetDlgItem(dialog, 1010));
    });
    EXPECT_EQ(RunModal(kOuter, 1234), 42);
    EXPECT_EQ(seenParam, 1234);
    // The field has the focus at the start. The click moves it to the button, so EN_KILLFOCUS is
    // sent before BN_CLICKED.
    EXPECT_TRUE(SequenceIs({"WM_INITDIALOG", "WM_COMMAND 1005 EN_SETFOCUS",
                            "WM_COMMAND 1005 EN_KILLFOCUS", "WM_COMMAND 1010 BN_CLICKED"}));
    EXPECT_EQ(win::test::TopDialog(), nullptr);
}

TEST_F(DialogTest, EndDialogDuringInitialisationRunsNoLoop) {
    // No user action is queued: if the loop did start, nothing would end it.
    wintest::Behaviour() = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG)
            EndDialog(dialog, 7);
        return FALSE;
    };
    EXPECT_EQ(RunModal(kOuter), 7);
}

TEST_F(DialogTest, AMissingOrBrokenTemplateShowsNothingAndAnswersMinusOne) {
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, nullptr, wintest::RecordingProc, 0), -1);
    // One control of an unknown class makes the creation of the whole dialog fail.
    const DialogItem unknown[] = {{L"", 1, L"NoSuchClass", WS_VISIBLE, 0, 0, 10, 10}};
    const DialogTemplate broken = {L"Broken", 0, 0, 0, 0, 50, 50, 8, L"Tahoma", unknown};
    EXPECT_EQ(RunModal(broken), -1);
    // Creation fails before the procedure gets any message, WM_INITDIALOG included.
    EXPECT_TRUE(SequenceIs({}));
}

TEST_F(DialogTest, NestedDialogCoversTheOuterAndTheTitleFollowsTheTop) {
    std::vector<std::wstring> titles;
    wintest::Behaviour() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        // The notification code is compared too, so that no other notification of the button could
        // start a second inner dialog.
        if (message == WM_COMMAND && LOWORD(wParam) == 1010 && HIWORD(wParam) == BN_CLICKED) {
            titles.push_back(win::test::ProgramWindowTitle());
            // A second modal loop runs inside the handler of the first. The next line is reached
            // only after the inner dialog has ended, so the title read there must be Outer again.
            RunModal(kInner);
            titles.push_back(win::test::ProgramWindowTitle());
            EndDialog(dialog, 1);
        }
        return TRUE;
    };
    win::test::OnNextDialog([](HWND outer) { win::test::Click(GetDlgItem(outer, 1010)); });
    // The actions are used in the order in which they are queued: the one above for the outer
    // dialog, this one for the inner.
    win::test::OnNextDialog([&](HWND inner) {
        titles.push_back(win::test::ProgramWindowTitle());
        EndDialog(inner, 5);
    });
    EXPECT_EQ(RunModal(kOuter), 1);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Outer", L"Inner", L"Outer"}));
}

TEST_F(DialogTest, AnUntitledDialogKeepsTheTitleOfTheOneBelow) {
    HWND outer = Open(kOuter);
    HWND untitled = Open(kUntitled);
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(win::test::ProgramWindowTitle(), L"Outer");
    // An empty title lets the one below show through; as soon as the top dialog has a text, that
    // text takes over.
    SetWindowTextW(untitled, L"Now titled");
    EXPECT_EQ(win::test::ProgramWindowTitle(), L"Now titled");
    DestroyWindow(untitled);
    EXPECT_EQ(win::test::ProgramWindowTitle(), L"Outer");
    EXPECT_EQ(win::test::TopDialog(), outer);
}

// The close button is Cancel, which these dialogs do not have; Escape and Enter are OK, their
// only way out.
TEST_F(DialogTest, CloseBecomesCancelAndEscapeAndEnterBecomeOk) {
    HWND dialog = Open(kOuter);
    win::test::Focus(GetDlgItem(dialog, 1005));
    // Moving the focus may already have been recorded; clearing leaves only what the close button
    // and the keys cause.
    wintest::Received().clear();
    win::test::CloseProgramWindow();
    win::test::PressKey(VK_ESCAPE);
    win::test::PressKey(VK_RETURN);
    // The close request reaches the procedure as WM_CLOSE first and, as it is not handled, becomes
    // command 2, IDCANCEL. Each of the two keys gives command 1, IDOK, directly.
    EXPECT_TRUE(SequenceIs({"WM_CLOSE", "WM_COMMAND 2", "WM_COMMAND 1", "WM_COMMAND 1"}));
    EXPECT_TRUE(IsWindow(dialog)); // nothing ended it: no Cancel here
}

TEST_F(DialogTest, EnterOnAFocusedButtonClicksIt) {
    HWND dialog = Open(kOuter);
    win::test::Focus(GetDlgItem(dialog, 1010));
    wintest::Received().clear();
    win::test::PressKey(VK_RETURN);
    // With the focus on a button, Enter clicks that button instead of sending IDOK, so no command
    // 1 appears.
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1010 BN_CLICKED"}));
}

TEST_F(DialogTest, TheProcedureAnswerAndMessageResultFollowTheDefaultHandling) {
    HWND dialog = Open(kOuter);
    wintest::Behaviour() = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_USER) {
            // The TRUE below says only that the message was handled. The value for the sender
            // travels in DWL_MSGRESULT, so SendMessageW answers 99 and not 1.
            SetWindowLongW(dialog, DWL_MSGRESULT, 99);
            return TRUE;
        }
        return FALSE;
    };
    EXPECT_EQ(SendMessageW(dialog, WM_USER, 0, 0), 99);
    EXPECT_EQ(SendMessageW(dialog, WM_USER + 1, 0, 0), 0); // not handled
    // The unhandled message in between answered 0 but did not reset the stored result.
    EXPECT_EQ(GetWindowLongW(dialog, DWL_MSGRESULT), 99);
    EXPECT_NE(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
    WCHAR caption[20];
    EXPECT_EQ(GetWindowTextW(dialog, caption, 20), 5);
    EXPECT_STREQ(caption, L"Outer");
    WCHAR className[20];
    GetClassNameW(dialog, className, 20);
    EXPECT_STREQ(className, L"Dialog");
}

TEST_F(DialogTest, TheCaptionOkAndTheMenuBarOkAreCommandOne) {
    HWND dialog = Open(kOuter);
    // SHIDIF_DONEBUTTON brings the OK in the caption, and bar 7001 brings a second OK. Both must
    // reach the procedure as the same command.
    InitShell(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, 7001);
    win::test::ClickDone(dialog);
    win::test::ClickMenuBarButton(dialog, IDOK);
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1", "WM_COMMAND 1"}));
}

TEST_F(DialogTest, MenuItemsArePostedAsCommandsOnceTheMenuHasClosed) {
    HWND dialog = Open(kOuter);
    InitShell(dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, 7002);
    win::test::ClickMenuItem(dialog, 1002);
    win::test::ClickMenuItem(dialog, 40016);
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1002", "WM_COMMAND 40016"}));
    EXPECT_FALSE(win::DialogOf(dialog)->DoneButton()->isVisible()); // flags 12: no caption OK
}

// The menus from the keyboard: Alt+letter or F10 opens one (its items show their mnemonics),
// the arrows move, Return chooses, and Escape closes it without choosing (nor ending the
// dialog, as Escape outside a menu would).
TEST_F(DialogTest, MenusOpenWithAltLetterAndF10AndCloseWithEscape) {
    HWND dialog = Open(kOuter);
    InitShell(dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, 7002);
    win::test::Focus(GetDlgItem(dialog, 1005));
    wintest::Received().clear();
    win::test::PressKey('F', nullptr, false, false, true);
    EXPECT_EQ(win::test::OpenMenuItems(), (std::vector<std::wstring>{L"&Add", L"&Exit"}));
    win::test::PressKey(VK_ESCAPE);
    win::test::ProcessEvents();
    EXPECT_TRUE(win::test::OpenMenuItems().empty());
    EXPECT_TRUE(IsWindow(dialog));
    win::test::PressKey(VK_F10);
    EXPECT_EQ(win::test::OpenMenuItems().size(), 2u);
    win::test::PressKey(VK_DOWN); // from the first item, highlighted as the menu opened
    win::test::PressKey(VK_RETURN);
    win::test::ProcessEvents();
    EXPECT_TRUE(win::test::OpenMenuItems().empty());
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 40016"})); // a menu does not leave the field
}

// A menu bar's menu greys and renames its items by their commands: a greyed item is passed over
// by the keys, a renamed one shows its new text and sends its new command, and the menu of a bar
// destroyed answers nothing.
TEST_F(DialogTest, TheMenuBarsMenuGreysAndRenamesItsItems) {
    HWND dialog = Open(kOuter);
    InitShell(dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, 7002);
    HWND bar = win::MenuBarOf(dialog);
    ASSERT_NE(bar, nullptr);
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(EnableMenuItem(menu, 1002, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 1002, MF_BYCOMMAND | MF_GRAYED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 4242, MF_BYCOMMAND | MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_TRUE(ModifyMenuW(menu, 40016, MF_BYCOMMAND | MF_STRING, 40017, L"Leave"));
    EXPECT_FALSE(ModifyMenuW(menu, 4242, MF_BYCOMMAND | MF_STRING, 4242, L"None"));
    win::test::Focus(GetDlgItem(dialog, 1005));
    wintest::Received().clear();
    win::test::PressKey('F', nullptr, false, false, true);
    EXPECT_EQ(win::test::OpenMenuItems(), (std::vector<std::wstring>{L"&Add", L"Leave"}));
    win::test::PressKey(VK_RETURN); // the first item that may be chosen
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 40017"}));
    EXPECT_EQ(EnableMenuItem(menu, 1002, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    win::test::ClickMenuItem(dialog, 1002);
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1002"}));
    DestroyWindow(bar);
    EXPECT_EQ(EnableMenuItem(menu, 1002, MF_BYCOMMAND | MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_FALSE(ModifyMenuW(menu, 1002, MF_BYCOMMAND | MF_STRING, 1002, L"Gone"));
}

// A menu opened from the keyboard shows its first item highlighted: Return at once chooses it.
TEST_F(DialogTest, AMenuOpenedFromTheKeyboardHighlightsItsFirstItem) {
    struct Case {
        const char* name;
        int key;
        bool alt;
    };
    const Case cases[] = {{"Alt+F", 'F', true}, {"F10", VK_F10, false}};
    HWND dialog = Open(kOuter);
    InitShell(dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, 7002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::test::Focus(GetDlgItem(dialog, 1005));
        wintest::Received().clear();
        win::test::PressKey(c.key, nullptr, false, false, c.alt);
        ASSERT_EQ(win::test::OpenMenuItems().size(), 2u);
        win::test::PressKey(VK_RETURN);
        win::test::ProcessEvents();
        EXPECT_TRUE(win::test::OpenMenuItems().empty());
        EXPECT_TRUE(SequenceIs({"WM_COMMAND 1002"}));
    }
}

TEST_F(DialogTest, PostedMessagesArriveInOrderAfterTheSender) {
    HWND dialog = Open(kOuter);
    // Posted messages wait in the queue, while the sent one runs within its call. So 3000 arrives
    // first although it is issued last, and the posted two follow in their own order.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(3001, 0), 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(3002, 0), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(3000, 0), 0);
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 3000", "WM_COMMAND 3001", "WM_COMMAND 3002"}));
}

TEST_F(DialogTest, DialogUnitsFollowTheFontAndScaleTemplatePositions) {
    HWND dialog = Open(kOuter);
    // Four horizontal units make one base width and eight vertical units one base height. The
    // corner 4, 8 thus maps to one base unit each way and 8, 16 to two.
    RECT rect{4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(dialog, &rect));
    const win::DialogUnits& units = win::DialogOf(dialog)->Units();
    EXPECT_EQ(rect.left, units.BaseX());
    EXPECT_EQ(rect.top, units.BaseY());
    EXPECT_EQ(rect.right, 2 * units.BaseX());
    EXPECT_EQ(rect.bottom, 2 * units.BaseY());
    RECT edit;
    GetWindowRect(GetDlgItem(dialog, 1005), &edit);
    // The field starts at 44 and is 100 wide, so its right edge is at 144. The width is the
    // difference of the two converted edges, which can differ by a pixel from converting 100 by
    // itself because of rounding.
    EXPECT_EQ(edit.right - edit.left, units.X(144) - units.X(44));
    EXPECT_GE(units.BaseY(), 12); // a desktop-readable font
}

// A text too long for its line: a one-line label grows to show it whole, a text with room for
// several lines wraps at its template width, at every zoom.
TEST_F(DialogTest, AWrappingTextWrapsAtItsTemplateWidthAndALabelGrowsToItsText) {
    struct Case {
        const char* name;
        DWORD style;
        short height;
        bool wraps;
    };
    const Case cases[] = {
        {"a one-line label", SS_LEFT, 8, false},
        {"a text of several lines", SS_LEFT, 40, true},
        {"a centred text of several lines", SS_CENTER, 24, true},
        {"a text that never wraps", SS_LEFTNOWORDWRAP, 40, false},
    };
    const wchar_t* longText = L"Once a day, at start, the program copies the data into a "
                              L"folder beside the data file, and removes the oldest copies.";
    for (int zoom : {100, 125, 200}) {
        win::SetZoom(zoom);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(zoom) + "%");
            const DialogItem items[] = {
                {longText, 1020, WC_STATICW, c.style | WS_VISIBLE, 2, 2, 100, c.height}};
            const DialogTemplate wide = {
                L"Wide", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 50, 8, L"Tahoma", items};
            HWND dialog = Open(wide);
            RECT text{}, templateArea{2, 2, 102, 2};
            GetWindowRect(GetDlgItem(dialog, 1020), &text);
            ASSERT_TRUE(MapDialogRect(dialog, &templateArea));
            const int templateWidth = templateArea.right - templateArea.left;
            if (c.wraps)
                EXPECT_EQ(text.right - text.left, templateWidth);
            else
                EXPECT_GT(text.right - text.left, 2 * templateWidth);
            DestroyWindow(dialog);
        }
    }
    win::SetZoom(win::kActualSize);
    win::test::StartAfresh(); // the window as the next test expects it, not as the zoom left it
}

// A rectangle as a readable text, so that a difference shows both in full.
std::string Text(const RECT& r) {
    std::ostringstream out;
    out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
    return out.str();
}

// A dialog taller than the screen (a large zoom) leaves the window within the screen's free
// area, its caption strip and menu bar in it; its client area scrolls, and a field reached with
// the keyboard is scrolled into view.
TEST_F(DialogTest, ADialogLargerThanTheScreenScrollsWithinIt) {
    win::test::StartAfresh();
    const RECT screen = win::test::ScreenWorkArea();
    const DialogItem items[] = {
        {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 2, 2, 60, 12},
        {L"", 1006, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 90, 1400, 60,
         12},
    };
    const DialogTemplate huge = {L"Tall", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 1420, 8, L"Tahoma",
                                 items};
    HWND dialog = Open(huge);
    InitShell(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN, 7001);
    win::test::ProcessEvents();
    const RECT frame = win::test::ProgramWindowFrame();
    EXPECT_GE(frame.left, screen.left);
    EXPECT_GE(frame.top, screen.top);
    EXPECT_LE(frame.right, screen.right);
    EXPECT_LE(frame.bottom, screen.bottom);
    const RECT ok = win::test::MenuBarButtonRect(dialog, IDOK);
    EXPECT_TRUE(ok.top >= frame.top && ok.bottom <= frame.bottom && ok.right <= frame.right);
    EXPECT_TRUE(win::DialogOf(dialog)->DoneButton()->isVisible());

    const auto onScreen = [&](int id) {
        RECT field{};
        GetWindowRect(GetDlgItem(dialog, id), &field);
        return field.left >= frame.left && field.top >= frame.top && field.right <= frame.right &&
               field.bottom <= ok.top;
    };
    const auto where = [&](int id) {
        RECT field{};
        GetWindowRect(GetDlgItem(dialog, id), &field);
        return Text(field) + " in " + Text(frame) + " above " + Text(ok);
    };
    EXPECT_TRUE(onScreen(1005)) << where(1005);
    EXPECT_FALSE(onScreen(1006)) << where(1006);
    win::test::Focus(GetDlgItem(dialog, 1005));
    win::test::PressKey(VK_TAB);
    win::test::ProcessEvents();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1006));
    EXPECT_TRUE(onScreen(1006)) << where(1006);
    DestroyWindow(dialog);
    win::test::StartAfresh();
}

// A control's place relative to its dialog's client area.
RECT PlaceIn(HWND dialog, int id) {
    RECT client{}, control{};
    // Both rectangles are in screen coordinates. Subtracting the dialog's corner makes the result
    // independent of where the program's window stands, so places taken before and after a resize
    // can be compared.
    GetWindowRect(dialog, &client);
    GetWindowRect(GetDlgItem(dialog, id), &control);
    return RECT{control.left - client.left, control.top - client.top, control.right - client.left,
                control.bottom - client.top};
}

// The user enlarges the program's window: the list takes the room, what lies below it moves
// down, the rest stays; made small again, every control is back in its place.
TEST_F(DialogTest, AnEnlargedWindowGivesItsRoomToTheList) {
    // The list ends at 12 + 40 = 52. The button and the field start at 56, so they lie below it
    // and must move down, while the label above stays.
    const DialogItem listFullWidth[] = {
        {L"Cases", 1000, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 2, 40, 8},
        {L"", 1001, WC_LISTVIEWW, LVS_REPORT | WS_BORDER | WS_VISIBLE, 2, 12, 156, 40},
        {L"Add", 1002, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 2, 56, 40, 12},
        {L"", 1003, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 100, 56, 58, 12},
    };
    // The list ends at 2 + 110 = 112 and the button begins at 116. The list can grow downwards but
    // not sideways, as it would run under the button.
    const DialogItem listWithButtonBeside[] = {
        {L"", 1001, WC_LISTVIEWW, LVS_REPORT | WS_BORDER | WS_VISIBLE, 2, 2, 110, 50},
        {L"Add", 1002, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 116, 2, 40, 12},
    };
    // The growth is in pixels, and the two id lists name what moves down with the list's lower
    // edge and what does not move at all.
    struct Case {
        const char* name;
        DialogTemplate dialogTemplate;
        int listWidthGrowth;
        std::vector<int> movedDown;
        std::vector<int> staying;
    };
    const Case cases[] = {
        {"list across the dialog",
         {L"Wide", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 80, 8, L"Tahoma", listFullWidth},
         120,
         {1002, 1003},
         {1000}},
        {"a button beside the list",
         {L"Beside", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 80, 8, L"Tahoma", listWithButtonBeside},
         0,
         {},
         {1002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = Open(c.dialogTemplate);
        ASSERT_NE(dialog, nullptr);
        std::map<int, RECT> before;
        // The second layout lacks 1000 and 1003. Only controls that exist are stored, since the
        // loop after shrinking compares everything in the map.
        for (int id : {1000, 1001, 1002, 1003})
            if (GetDlgItem(dialog, id))
                before[id] = PlaceIn(dialog, id);

        // The arguments are changes of the size, not the new size: 120 pixels wider and 80 higher.
        // The list takes all 80 in both cases, and the 120 only where nothing stands beside it.
        win::test::ResizeProgramWindow(120, 80);
        const RECT list = PlaceIn(dialog, 1001);
        EXPECT_EQ(list.left, before[1001].left);
        EXPECT_EQ(list.top, before[1001].top);
        EXPECT_EQ(list.right - before[1001].right, c.listWidthGrowth);
        EXPECT_EQ(list.bottom - before[1001].bottom, 80);
        for (int id : c.movedDown) {
            const RECT moved = PlaceIn(dialog, id);
            EXPECT_EQ(moved.top - before[id].top, 80) << id;
            EXPECT_EQ(moved.left, before[id].left) << id;
            EXPECT_EQ(moved.right - moved.left, before[id].right - before[id].left) << id;
        }
        for (int id : c.staying) {
            const RECT kept = PlaceIn(dialog, id);
            EXPECT_EQ(kept.top, before[id].top) << id;
            EXPECT_EQ(kept.left, before[id].left) << id;
        }

        // The opposite change brings back the first size. Every control must return exactly, so no
        // rounding or drift may build up over resizes.
        win::test::ResizeProgramWindow(-120, -80);
        for (const auto& [id, place] : before) {
            const RECT now = PlaceIn(dialog, id);
            EXPECT_EQ(now.left, place.left) << id;
            EXPECT_EQ(now.top, place.top) << id;
            EXPECT_EQ(now.right, place.right) << id;
            EXPECT_EQ(now.bottom, place.bottom) << id;
        }
        // The next case must start without this dialog beneath it.
        DestroyWindow(dialog);
    }
}

// A dialog without a list or a field of several lines keeps its layout in the middle of an
// enlarged window, not in its corner; made small again, every control is back in its place.
TEST_F(DialogTest, AnEnlargedWindowShowsAFormInItsMiddle) {
    HWND dialog = Open(kOuter);
    std::map<int, RECT> before;
    for (int id : {1005, 1010})
        before[id] = PlaceIn(dialog, id);
    win::test::ResizeProgramWindow(120, 80);
    for (int id : {1005, 1010}) {
        const RECT now = PlaceIn(dialog, id);
        // Half of the added room goes to each side: 120 / 2 = 60 to the left and 80 / 2 = 40
        // above. The controls move but keep their width.
        EXPECT_EQ(now.left - before[id].left, 60) << id;
        EXPECT_EQ(now.top - before[id].top, 40) << id;
        EXPECT_EQ(now.right - now.left, before[id].right - before[id].left) << id;
    }
    win::test::ResizeProgramWindow(-120, -80);
    for (int id : {1005, 1010}) {
        const RECT now = PlaceIn(dialog, id);
        EXPECT_EQ(now.left, before[id].left) << id;
        EXPECT_EQ(now.top, before[id].top) << id;
    }
}

// A taller dialog on top makes the window grow; once it has gone, the window takes its former
// size again (the dialog below keeps its buttons in place), unless the user resized it
// meanwhile: then the user's size stays.
TEST_F(DialogTest, TheWindowShrinksBackWhenATallerDialogEnds) {
    // With a base height of at least 12 pixels, 700 units are at least 700 * 12 / 8 = 1050 pixels,
    // far more than the 80 units of the outer dialog need.
    const DialogTemplate tall = {L"Tall", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 700, 8, L"Tahoma",
                                 kItems};
    win::ProgramWindow& window = win::ProgramWindow::Get();
    HWND outer = Open(kOuter);
    // Taken only after the outer dialog is open, as this is the size to return to.
    const QSize before = window.size();

    HWND first = Open(tall);
    const QSize grown = window.size();
    EXPECT_GT(grown.height(), before.height());
    DestroyWindow(first);
    // The window may settle only once pending events have run, so the size is compared after them.
    win::test::ProcessEvents();
    EXPECT_EQ(window.size(), before);

    HWND second = Open(tall);
    win::test::ResizeProgramWindow(30, 0); // the user's own size
    const QSize chosen = window.size();
    DestroyWindow(second);
    win::test::ProcessEvents();
    EXPECT_EQ(window.size(), chosen);

    // The program's window is shared through Get() and outlives the dialogs, so the size chosen
    // here is undone for whatever runs next.
    window.resize(before);
    DestroyWindow(outer);
}

// The case list's situation: a window with a menu bar runs a taller modal dialog with a menu
// bar of its own, which makes the program's window grow. Once it has ended, the window, its
// buttons and its menu bar are where they were, to the pixel, also with a window manager that
// answers the growth later or keeps the window within the screen; a size the user chose while
// the dialog was open is kept.
TEST_F(DialogTest, AddAndFileAreWhereTheyWereAfterATallerDialogEnds) {
    struct Case {
        const char* name;
        short innerHeight;
        bool userResizes;
    };
    const Case cases[] = {
        {"a taller dialog", 220, false},
        {"a dialog taller than the screen", 900, false},
        {"the user resizes meanwhile", 220, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogTemplate tall = {L"Tall", WS_POPUP | WS_CAPTION, 0, 0,         0,
                                     160,     c.innerHeight,         8, L"Tahoma", kItems};
        // One procedure serves both dialogs, and the title tells them apart. The outer one opens
        // the inner on 1010, and the inner one ends on IDOK.
        wintest::Behaviour() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            if (message != WM_INITDIALOG && message != WM_COMMAND)
                return FALSE;
            const bool outer = win::test::WindowText(dialog) == L"Outer";
            // Each dialog gets its own bar: File for the outer, OK for the inner. The test later
            // looks for button 40004 on the one and clicks IDOK on the other.
            if (message == WM_INITDIALOG)
                InitShell(dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, outer ? 7002 : 7001);
            if (message == WM_COMMAND && outer && LOWORD(wParam) == 1010)
                RunModal(tall);
            if (message == WM_COMMAND && !outer && LOWORD(wParam) == IDOK)
                EndDialog(dialog, IDOK);
            return TRUE;
        };
        RECT frame{}, add{}, file{}, chosen{};
        // Runs while RunModal(kOuter) is in its loop. It notes all places first, opens the inner
        // dialog, and measures again after that has ended.
        win::test::OnNextDialog([&](HWND outer) {
            frame = win::test::ProgramWindowFrame();
            GetWindowRect(GetDlgItem(outer, 1010), &add);
            file = win::test::MenuBarButtonRect(outer, 40004);
            // Queued just before the click that opens the inner dialog, because that click leads
            // into a nested modal loop.
            win::test::OnNextDialog([&](HWND inner) {
                EXPECT_GT(win::test::ProgramWindowFrame().bottom, frame.bottom);
                if (c.userResizes) {
                    win::test::ResizeProgramWindow(40, 30);
                    // Read back after resizing rather than computed, so that the later comparison
                    // uses the frame the window really took.
                    chosen = win::test::ProgramWindowFrame();
                }
                win::test::ClickMenuBarButton(inner, IDOK);
            });
            win::test::Click(GetDlgItem(outer, 1010));
            // The inner dialog is over by now, but late changes of the window's size may still be
            // pending; they must be through before the places are measured.
            win::test::ProcessEvents();
            RECT addAfter{};
            GetWindowRect(GetDlgItem(outer, 1010), &addAfter);
            // After the user's own resize only the frame is compared, since the enlarged window
            // places the buttons elsewhere.
            if (c.userResizes) {
                EXPECT_EQ(Text(win::test::ProgramWindowFrame()), Text(chosen));
            } else {
                EXPECT_EQ(Text(win::test::ProgramWindowFrame()), Text(frame));
                EXPECT_EQ(Text(addAfter), Text(add));
                EXPECT_EQ(Text(win::test::MenuBarButtonRect(outer, 40004)), Text(file));
            }
            // Ends the outer loop; without it RunModal(kOuter) would not return.
            EndDialog(outer, IDOK);
        });
        RunModal(kOuter);
        // Actions left over would mean that a dialog never opened and that the checks inside its
        // action were silently skipped.
        EXPECT_EQ(win::test::PendingDialogActions(), 0u);
    }
}

} // namespace

// A window's timers send it WM_TIMER with their id until they are killed or the window ends.
TEST_F(DialogTest, TimersSendTheirIdUntilKilled) {
    std::map<WPARAM, int> ticks;
    wintest::Behaviour() = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_TIMER)
            ++ticks[wParam];
        return FALSE;
    };
    HWND dialog = Open(kOuter);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SetTimer(dialog, 7, 0, nullptr), 7u);
    EXPECT_EQ(SetTimer(dialog, 9, 0, nullptr), 9u);
    // Three rounds must give at least two ticks of each timer; the margin keeps the test from
    // depending on exact timing.
    for (int i = 0; i < 3; ++i)
        win::test::ProcessEvents();
    EXPECT_GE(ticks[7], 2);
    EXPECT_GE(ticks[9], 2);
    EXPECT_TRUE(KillTimer(dialog, 7));
    // The timer is already gone, so the second attempt reports failure.
    EXPECT_FALSE(KillTimer(dialog, 7));
    // Counts are kept from here on: the killed timer must stand still while the other goes on. The
    // growth of the other proves that the rounds gave timers a chance to run.
    const int killedAt = ticks[7];
    const int otherAt = ticks[9];
    win::test::ProcessEvents();
    win::test::ProcessEvents();
    EXPECT_EQ(ticks[7], killedAt);
    EXPECT_GT(ticks[9], otherAt);
    // Set again, a killed timer runs again.
    EXPECT_EQ(SetTimer(dialog, 7, 0, nullptr), 7u);
    win::test::ProcessEvents();
    EXPECT_GT(ticks[7], killedAt);
    // A procedure's timer is not offered; a window that is gone has none.
    EXPECT_EQ(SetTimer(dialog, 8, 0, [](HWND, UINT, UINT_PTR, DWORD) {}), 0u);
    EXPECT_FALSE(KillTimer(dialog, 8));
    // Destroying the window ends timer 9, which was never killed. Killing it afterwards therefore
    // fails, and the dead handle accepts no new timer.
    DestroyWindow(dialog);
    win::test::ProcessEvents();
    EXPECT_FALSE(KillTimer(dialog, 9));
    EXPECT_EQ(SetTimer(dialog, 9, 0, nullptr), 0u);
}
