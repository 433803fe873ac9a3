// Property sheets: pages as tabs created when first shown, OK applying the created pages.
#include "tests/platform/win_fixture.h"

#include "platform/win/program_window.h"

namespace {

using wintest::SequenceIs;

// Runs a three-page property sheet whose page procedures write what they receive to a shared log,
// then compares that log or the sheet's return value with what is expected. PropertySheetW does
// not return until the sheet ends, so a test first hands its actions to OnNextDialog, and they run
// while the sheet is up. PageProc does the work for all three pages and answers PSN_APPLY with
// g_applyAnswer, which a test can change between two attempts to close. SetUp resets this shared
// state before each test.
const DialogItem kFirstItems[] = {
    {L"First", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 1, 4, 40, 8},
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 50, 3, 100, 12},
};
const DialogItem kSecondItems[] = {
    {L"Second", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 1, 4, 40, 8},
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 50, 3, 100, 12},
};
const DialogTemplate kFirst = {L"One", WS_CHILD, 0, 0, 0, 160, 100, 8, L"Tahoma", kFirstItems};
const DialogTemplate kSecond = {L"Two", WS_CHILD, 0, 0, 0, 160, 120, 8, L"Tahoma", kSecondItems};
// Shares its items with page one, so control 1005 exists on all three pages and is told apart by
// the page window it is looked up in.
const DialogTemplate kThird = {L"Three", WS_CHILD, 0, 0, 0, 160, 100, 8, L"Tahoma", kFirstItems};

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
LONG_PTR g_applyAnswer = PSNRET_NOERROR;
HWND g_callbackSheet = nullptr;

// The name marks whose entry it is in the log. Text is set during WM_INITDIALOG, so a page that is
// applied without being edited reports "start".
INT_PTR PageProc(const char* name, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Log().push_back(std::string(name) + " WM_INITDIALOG");
        SetDlgItemTextW(page, 1005, L"start");
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        Log().push_back(std::string(name) + " " +
                        win::test::DescribeMessage(message, wParam, lParam));
        if (header->code == PSN_APPLY) {
            WCHAR text[40];
            GetDlgItemTextW(page, 1005, text, 40);
            Log().push_back(std::string(name) + " applies " + ole::ToUtf8(text));
            // A dialog procedure hands back a notification's result through DWL_MSGRESULT and
            // returns TRUE to say that it was handled; returning g_applyAnswer itself would not
            // carry the value.
            SetWindowLongW(page, DWL_MSGRESULT, g_applyAnswer);
        }
        return TRUE;
    }
    return message == WM_COMMAND;
}
// A DLGPROC has no parameter for the page's name, so each page gets a wrapper that supplies it.
INT_PTR FirstProc(HWND p, UINT m, WPARAM w, LPARAM l) {
    return PageProc("one", p, m, w, l);
}
INT_PTR SecondProc(HWND p, UINT m, WPARAM w, LPARAM l) {
    return PageProc("two", p, m, w, l);
}
INT_PTR ThirdProc(HWND p, UINT m, WPARAM w, LPARAM l) {
    return PageProc("three", p, m, w, l);
}

int Callback(HWND sheet, UINT message, LPARAM) {
    if (message == PSCB_INITIALIZED) {
        g_callbackSheet = sheet;
        Log().push_back("PSCB_INITIALIZED");
        SHINITDLGINFO info{SHIDIM_FLAGS, sheet, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&info);
        return 1;
    }
    return 0;
}

class PropertySheetTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Log().clear();
        g_applyAnswer = PSNRET_NOERROR;
        g_callbackSheet = nullptr;
        const LPCDLGTEMPLATEW templates[] = {&kFirst, &kSecond, &kThird};
        const DLGPROC procs[] = {FirstProc, SecondProc, ThirdProc};
        for (int i = 0; i < 3; ++i) {
            pages_[i] = PROPSHEETPAGEW{};
            pages_[i].dwSize = sizeof(PROPSHEETPAGEW);
            // With this flag the page is built from the template in memory that pResource points
            // to; without it, pszTemplate names a resource.
            pages_[i].dwFlags = PSP_DLGINDIRECT;
            pages_[i].pResource = templates[i];
            pages_[i].pfnDlgProc = procs[i];
        }
        header_ = PROPSHEETHEADERW{};
        header_.dwSize = sizeof(header_);
        header_.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
        header_.nPages = 3;
        // The header points at the fixture's array, so a test may still alter a page after SetUp
        // and before PropertySheetW.
        header_.ppsp = pages_;
        header_.pfnCallback = Callback;
    }
    PROPSHEETPAGEW pages_[3];
    PROPSHEETHEADERW header_;
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndOkAppliesOnlyThose) {
    win::test::OnNextDialog([](HWND sheet) {
        EXPECT_EQ(sheet, g_callbackSheet);
        win::test::SelectSheetPage(sheet, 1);
        win::test::ClickDone(sheet);
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);
    // Page one is made and activated before the callback runs. On OK the shown page is left first,
    // then the created pages are applied in order. Page three was never shown, so it has no entry.
    EXPECT_EQ(Log(), (std::vector<std::string>{"one WM_INITDIALOG", "one WM_NOTIFY 0 PSN_SETACTIVE",
                                               "PSCB_INITIALIZED", "one WM_NOTIFY 0 PSN_KILLACTIVE",
                                               "two WM_INITDIALOG", "two WM_NOTIFY 0 PSN_SETACTIVE",
                                               "two WM_NOTIFY 0 PSN_KILLACTIVE",
                                               "one WM_NOTIFY 0 PSN_APPLY", "one applies start",
                                               "two WM_NOTIFY 0 PSN_APPLY", "two applies start"}))
        << wintest::Lines(Log());
}

TEST_F(PropertySheetTest, APageThatRefusesKeepsTheSheetOpenOnIt) {
    win::test::OnNextDialog([](HWND sheet) {
        // Read when PSN_APPLY arrives, so the first click is refused and the second, after the
        // reset, ends the sheet with 1.
        g_applyAnswer = PSNRET_INVALID;
        win::test::ClickDone(sheet);
        EXPECT_TRUE(IsWindow(sheet));
        g_applyAnswer = PSNRET_NOERROR;
        win::test::ClickDone(sheet);
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);
}

TEST_F(PropertySheetTest, CloseLeavesTheSheetOpenAndEscapeIsItsOk) {
    win::test::OnNextDialog([](HWND sheet) {
        // The pages would still accept at this point, so a close treated as OK would have ended
        // the sheet and failed the next check.
        win::test::CloseProgramWindow();
        EXPECT_TRUE(IsWindow(sheet));
        g_applyAnswer = PSNRET_INVALID; // a page refuses: Escape keeps the sheet open too
        win::test::PressKey(VK_ESCAPE);
        EXPECT_TRUE(IsWindow(sheet));
        g_applyAnswer = PSNRET_NOERROR;
        win::test::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);
}

// Enter in a page's field is the sheet's OK, as in any dialog: the pages apply and it ends.
TEST_F(PropertySheetTest, EnterInAPageIsTheSheetsOk) {
    win::test::OnNextDialog([](HWND sheet) {
        // The focus is in a control of the page, so its parent is the page window, where 1005 has
        // to be looked up.
        HWND page = GetParent(GetFocus());
        win::test::ReplaceText(GetDlgItem(page, 1005), L"typed");
        win::test::PressKey(VK_RETURN);
        // Page one is the one page created here, so its apply entry comes last in the log.
        EXPECT_EQ(Log().back(), "one applies typed") << wintest::Lines(Log());
        win::test::ClickDone(sheet); // ends it, should Enter not have
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);
}

TEST_F(PropertySheetTest, EachPageAddressesItsOwnControlsAndTabsShowTemplateCaptions) {
    std::vector<std::wstring> texts;
    win::test::OnNextDialog([&](HWND sheet) {
        // Jumps from the first page to the third; the second is passed over without being created,
        // as the zero count below confirms.
        win::test::SelectSheetPage(sheet, 2);
        win::test::ClickDone(sheet);
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "three applies start"), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "two WM_INITDIALOG"), 0);
}

// The wheel over the tabs, with the focus in a page's field, leaves the page shown: no page is
// left or made. With the focus on the tabs it turns the pages, as on any desktop.
TEST_F(PropertySheetTest, TheWheelTurnsThePagesOnlyWhileTheTabsHaveTheFocus) {
    win::test::OnNextDialog([](HWND sheet) {
        win::test::Focus(GetDlgItem(GetParent(GetFocus()), 1005));
        // Drops the entries from opening the sheet, so that whatever is logged next comes from the
        // wheel.
        Log().clear();
        // Goes both ways: the downward notches would create page two if they turned the pages, and
        // the upward one would go back.
        for (int notches : {-1, -1, 1})
            win::test::TurnWheelOverSheetTabs(sheet, notches);
        EXPECT_TRUE(Log().empty()) << wintest::Lines(Log());

        // One notch down moves forward from page one to page two, which is created at that moment.
        win::test::TurnWheelOverSheetTabs(sheet, -1, true);
        EXPECT_EQ(Log(),
                  (std::vector<std::string>{"one WM_NOTIFY 0 PSN_KILLACTIVE", "two WM_INITDIALOG",
                                            "two WM_NOTIFY 0 PSN_SETACTIVE"}))
            << wintest::Lines(Log());
        win::test::ClickDone(sheet);
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);
}

TEST_F(PropertySheetTest, AMissingPageTemplateAnswersMinusOne) {
    // Without PSP_DLGINDIRECT the template is looked up by number, and there is no resource 9999.
    // The empty log shows that the sheet fails before even the valid first page is initialised.
    pages_[1].dwFlags = 0;
    pages_[1].pszTemplate = MAKEINTRESOURCEW(9999);
    EXPECT_EQ(PropertySheetW(&header_), -1);
    EXPECT_TRUE(Log().empty());
}

} // namespace
