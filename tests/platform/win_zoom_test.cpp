// The zoom: dialog units and font scale together in every open dialog, by the keys and by
// SetZoom; the default for a screen; the program's window scales with its dialogs.
#include "tests/platform/win_fixture.h"

#include "platform/win/dialog.h"
#include "platform/win/program_window.h"
#include "platform/win/zoom.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const DialogItem kItems[] = {
    {L"Name", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 2, 3, 40, 8},
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 44, 2, 100, 12},
    {L"", 1006, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 44, 18, 100, 60},
    {L"Open", 1010, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 2, 34, 40, 12},
    {L"", 1001, WC_LISTVIEWW, LVS_REPORT | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 2, 50, 156, 60},
};
const DialogTemplate kForm = {L"Form", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 114, 8, L"Tahoma",
                              kItems};
const int kIds[] = {1005, 1006, 1010, 1001};

// What a zoom changes in a dialog: the controls' places and sizes, the font, the column.
struct Look {
    std::map<int, RECT> places;
    double points = 0;
    int column = 0;
    bool operator==(const Look& other) const {
        if (points != other.points || column != other.column)
            return false;
        for (const auto& [id, place] : places) {
            const RECT& o = other.places.at(id);
            if (place.left != o.left || place.top != o.top || place.right != o.right ||
                place.bottom != o.bottom)
                return false;
        }
        return true;
    }
};

void PrintTo(const Look& look, std::ostream* out) {
    *out << look.points << "pt, column " << look.column << "px";
    for (const auto& [id, r] : look.places)
        *out << ", " << id << ": (" << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom
             << ')';
}

Look LookOf(HWND dialog) {
    win::test::ProcessEvents();
    Look look;
    RECT client{};
    GetWindowRect(dialog, &client);
    for (int id : kIds) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        look.places[id] = RECT{r.left - client.left, r.top - client.top, r.right - client.left,
                               r.bottom - client.top};
    }
    look.points = win::DialogOf(dialog)->Font().pointSizeF();
    look.column = win::test::ListColumnsWidth(GetDlgItem(dialog, 1001));
    return look;
}

double Ratio(int now, int before) {
    return static_cast<double>(now) / before;
}

class ZoomTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        win::SetZoom(win::kActualSize);
        win::test::StartAfresh(); // a window of its own, at its first size
    }
    void TearDown() override {
        win::SetZoom(win::kActualSize);
        WindowTest::TearDown();
    }
    HWND OpenForm() {
        HWND dialog = Open(kForm);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 100;
        column.pszText = const_cast<LPWSTR>(L"Case");
        SendMessageW(GetDlgItem(dialog, 1001), LVM_INSERTCOLUMNW, 0,
                     reinterpret_cast<LPARAM>(&column));
        return dialog;
    }
};

// At 150% the font is half as large again and so is every control, each just where a dialog
// made at 150% has it; Ctrl+0 puts every control and the font back as they were.
TEST_F(ZoomTest, AtOneAndAHalfTheControlsAndFontAreOneAndAHalfAndCtrl0Returns) {
    HWND dialog = OpenForm();
    const Look actual = LookOf(dialog);

    win::SetZoom(150);
    const Look zoomed = LookOf(dialog);
    EXPECT_DOUBLE_EQ(zoomed.points, 1.5 * actual.points);
    for (int id : {1005, 1006, 1010}) { // the list also takes the window's room
        const RECT& a = actual.places.at(id);
        const RECT& z = zoomed.places.at(id);
        SCOPED_TRACE(id);
        EXPECT_NEAR(Ratio(z.right - z.left, a.right - a.left), 1.5, 0.15);
        EXPECT_NEAR(Ratio(z.bottom - z.top, a.bottom - a.top), 1.5, 0.15);
        EXPECT_NEAR(Ratio(z.right, a.right), 1.5, 0.15);
        EXPECT_NEAR(Ratio(z.bottom, a.bottom), 1.5, 0.15);
    }
    HWND fresh = OpenForm();
    EXPECT_EQ(LookOf(fresh), zoomed); // as a dialog made at this zoom has them
    DestroyWindow(fresh);

    win::test::PressKey('0', GetDlgItem(dialog, 1005), false, true);
    EXPECT_EQ(win::kActualSize, win::Zoom());
    EXPECT_EQ(LookOf(dialog), actual);
}

// The keys step through the zoom from any control, the way a browser's do.
TEST_F(ZoomTest, CtrlPlusEqualsMinusAndZeroStepTheZoom) {
    HWND dialog = OpenForm();
    struct Step {
        int key;
        int control;
        int zoom;
    };
    using win::test::VK_OEM_MINUS;
    using win::test::VK_OEM_PLUS;
    const Step steps[] = {
        {VK_OEM_PLUS, 1005, 110},  {'=', 1006, 125}, {VK_OEM_PLUS, 1001, 150},
        {VK_OEM_MINUS, 1010, 125}, {'0', 1005, 100}, {VK_OEM_MINUS, 1001, 90},
        {VK_OEM_MINUS, 1001, 80},  {'0', 1006, 100},
    };
    for (const Step& step : steps) {
        win::test::PressKey(step.key, GetDlgItem(dialog, step.control), false, true);
        EXPECT_EQ(step.zoom, win::Zoom()) << "after key " << step.key << " in " << step.control;
    }
    EXPECT_EQ(L"", win::test::WindowText(GetDlgItem(dialog, 1005))); // no key typed into it
}

// Ctrl with the wheel steps the zoom a notch at a time over any control, and the control under
// it keeps its value, even a combo box with the focus, which the wheel alone would change; the
// wheel alone does not zoom.
TEST_F(ZoomTest, CtrlWithTheWheelStepsTheZoomAndChangesNothingUnderIt) {
    HWND dialog = OpenForm();
    HWND combo = GetDlgItem(dialog, 1006);
    for (LPCWSTR item : {L"fixed", L"hourly", L"daily"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    win::test::Focus(combo);
    struct Turn {
        int control;
        int notches;
        bool withControl;
        int zoom;
    };
    const Turn turns[] = {
        {1006, 1, true, 110}, {1006, 1, true, 125}, {1001, 2, true, 175},  {1005, -1, true, 150},
        {1010, -4, true, 90}, {1001, 1, false, 90}, {1001, -1, false, 90}, {1006, 1, true, 100},
    };
    for (const Turn& turn : turns) {
        win::test::TurnWheel(GetDlgItem(dialog, turn.control), turn.notches, turn.withControl);
        EXPECT_EQ(turn.zoom, win::Zoom()) << turn.notches << " notches over " << turn.control
                                          << (turn.withControl ? " with Ctrl" : "");
        EXPECT_EQ(1, SendMessageW(combo, CB_GETCURSEL, 0, 0)) << "over " << turn.control;
    }
    // The same turn without Ctrl is the combo box's: the test would see it.
    win::test::TurnWheel(combo, -1);
    EXPECT_NE(1, SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

// A first start takes a zoom by the screen's free height, in device-independent pixels.
TEST(DefaultZoom, GrowsWithTheScreensHeight) {
    const std::pair<int, int> cases[] = {{480, 100},  {768, 100},  {1024, 125}, {1050, 125},
                                         {1200, 150}, {1440, 175}, {2160, 200}};
    for (const auto& [height, zoom] : cases)
        EXPECT_EQ(zoom, win::DefaultZoom(height)) << height;
}

// The program's window scales with its dialogs and comes back to its size with Ctrl+0.
TEST_F(ZoomTest, TheProgramWindowScalesWithTheZoom) {
    HWND dialog = OpenForm();
    win::ProgramWindow& window = win::ProgramWindow::Get();
    win::test::ProcessEvents();
    const QSize actual = window.size();
    win::SetZoom(125);
    win::test::ProcessEvents();
    // At least as the zoom; more where the dialog's least size grew more (its dialog units
    // are whole pixels of the larger font).
    EXPECT_GE(window.width(), actual.width() * 5 / 4 - 1);
    EXPECT_GE(window.height(), actual.height() * 5 / 4 - 1);
    EXPECT_LE(window.width(), actual.width() * 3 / 2);
    win::test::PressKey('0', GetDlgItem(dialog, 1005), false, true);
    win::test::ProcessEvents();
    EXPECT_NEAR(window.width(), actual.width(), 2);
    EXPECT_NEAR(window.height(), actual.height(), 2);
}

// A zoom keeps the window about the middle where the user placed it (not its top left corner),
// and on the screen: one near the screen's edge moves in as it grows.
TEST_F(ZoomTest, TheWindowKeepsItsMiddleAndStaysOnTheScreen) {
    HWND dialog = OpenForm();
    win::ProgramWindow& window = win::ProgramWindow::Get();
    const RECT screen = win::test::ScreenWorkArea();
    struct Case {
        const char* name;
        double across; // where the window's middle is put, as a share of the screen
        double down;
        bool keepsMiddle;
    };
    const Case cases[] = {
        {"in the middle", 0.5, 0.5, true},
        {"left of the middle, high", 0.4, 0.35, true},
        {"at the bottom right corner", 1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT frame = win::test::ProgramWindowFrame();
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        const int x = screen.left + static_cast<int>(c.across * (screen.right - screen.left));
        const int y = screen.top + static_cast<int>(c.down * (screen.bottom - screen.top));
        window.move(std::min(x - width / 2, static_cast<int>(screen.right) - width),
                    std::min(y - height / 2, static_cast<int>(screen.bottom) - height));
        const RECT placed = win::test::ProgramWindowFrame();
        for (int key : {win::test::VK_OEM_PLUS, win::test::VK_OEM_PLUS, win::test::VK_OEM_MINUS}) {
            win::test::PressKey(key, GetDlgItem(dialog, 1005), false, true);
            const RECT now = win::test::ProgramWindowFrame();
            SCOPED_TRACE(std::to_string(win::Zoom()) + "%");
            EXPECT_GE(now.left, screen.left);
            EXPECT_GE(now.top, screen.top);
            EXPECT_LE(now.right, screen.right);
            EXPECT_LE(now.bottom, screen.bottom);
            if (c.keepsMiddle) {
                EXPECT_NEAR(now.left + now.right, placed.left + placed.right, 2);
                EXPECT_NEAR(now.top + now.bottom, placed.top + placed.bottom, 2);
            }
        }
        win::test::PressKey('0', GetDlgItem(dialog, 1005), false, true);
    }
}

} // namespace
