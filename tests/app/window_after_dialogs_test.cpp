// The program's window around its dialogs, at the usual zooms: every dialog, nested ones
// included, fits the screen's free area while it is open, and gives the window back its size and
// place when it ends, so that the buttons below are where the user saw them.
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "platform/win/zoom.h"
#include "platform/win_test/test_hook.h"
#include "tests/app/program_file_fixture.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The OK of the one-button menu bar.
constexpr UINT kMenuBarOk = 1;

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// How a dialog is opened from the one below it: a button of that dialog, or an item of its
// menu bar's menus.
struct Opening {
    enum Kind { kButton, kMenuItem } kind;
    int id;
};

// Where a user finds the dialog's controls: the window's frame, the control that opened the
// next dialog, and a menu bar button (File on the case list, OK on the others).
struct Place {
    std::string frame;
    std::string control;
    std::string barButton;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& place) {
    return out << "frame " << place.frame << ", control " << place.control << ", bar button "
               << place.barButton;
}

Place PlaceOf(HWND dialog, int controlId, UINT barCommand) {
    RECT control{};
    if (controlId > 0)
        GetWindowRect(GetDlgItem(dialog, controlId), &control);
    return {Text(win::test::ProgramWindowFrame()), Text(control),
            Text(win::test::MenuBarButtonRect(dialog, barCommand))};
}

class WindowAfterDialogsTest : public ProgramFileTest {
protected:
    static void ExpectOnTheScreen() {
        const RECT frame = win::test::ProgramWindowFrame();
        const RECT screen = win::test::ScreenWorkArea();
        EXPECT_TRUE(frame.left >= screen.left && frame.top >= screen.top &&
                    frame.right <= screen.right && frame.bottom <= screen.bottom)
            << "the window " << Text(frame) << " on the screen's free area " << Text(screen)
            << " at " << win::Zoom() << "%";
    }

    // A first start puts the window, widened for its list, in the middle of the screen's free
    // area across (at its edge where it fills the area), and about the middle down: the menu
    // bar the list makes as it initialises, and the title bar a window manager adds, may each
    // come after the window was centred.
    static void ExpectCentred() {
        const RECT frame = win::test::ProgramWindowFrame();
        const RECT screen = win::test::ScreenWorkArea();
        const auto offCentre = [](long low, long high, long areaLow, long areaHigh) {
            const long margin = (areaHigh - areaLow) - (high - low);
            return margin <= 0 ? 2 * std::abs(low - areaLow)
                               : std::abs(2 * (low - areaLow) - margin);
        };
        constexpr long kMenuBarHeight = 30;
        EXPECT_TRUE(offCentre(frame.left, frame.right, screen.left, screen.right) <= 1 &&
                    offCentre(frame.top, frame.bottom, screen.top, screen.bottom) <=
                        2 * kMenuBarHeight)
            << "the window " << Text(frame) << " on the screen's free area " << Text(screen)
            << " at " << win::Zoom() << "%";
    }

    void SetUp() override {
        ProgramFileTest::SetUp();
        win::test::StartAfresh(); // a first start's size and place
        ClientRecord client(g_database);
        client.set_lname(L"Smith");
        client.set_pay_type(1); // a fixed fee, so that the Pays dialog takes payments
    }
    void TearDown() override {
        win::SetZoom(win::kActualSize);
        win::test::StartAfresh();
        ProgramFileTest::TearDown();
    }

    // Opens the dialogs of the path one inside the other, from the case list with its only
    // case selected, and ends each with OK; checks that each dialog below is where it was.
    bool expectCentred_ = false;

    void WalkPath(const std::vector<Opening>& path) {
        win::test::OnNextDialog([this, path](HWND window) {
            win::test::ClickListRow(GetDlgItem(window, 1001), 0);
            Open(window, IDM_FILE, path, 0);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }

    // On a real display the window manager frames and places the window a moment after it is
    // shown or resized, and the program may place it again on its answers: the places are
    // compared once its frame has stayed as it is for a quarter of a second.
    static void SettleFrame() {
        std::string last = Text(win::test::ProgramWindowFrame());
        int still = 0;
        for (int wait = 0; wait < 100 && still < 5; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            win::test::ProcessEvents();
            const std::string now = Text(win::test::ProgramWindowFrame());
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }

    void Open(HWND below, UINT barCommand, const std::vector<Opening>& path, std::size_t step) {
        if (step == path.size())
            return;
        const Opening opening = path[step];
        const int controlId = opening.kind == Opening::kButton ? opening.id : IDC_ADD;
        SettleFrame();
        if (expectCentred_) {
            ExpectCentred();
            expectCentred_ = false;
        }
        const Place before = PlaceOf(below, controlId, barCommand);
        win::test::OnNextDialog([this, path, step](HWND dialog) {
            SettleFrame();
            ExpectOnTheScreen();
            Open(dialog, kMenuBarOk, path, step + 1);
            win::test::ClickDone(dialog);
        });
        if (opening.kind == Opening::kButton)
            win::test::Click(GetDlgItem(below, opening.id));
        else
            win::test::ClickMenuItem(below, static_cast<UINT>(opening.id));
        SettleFrame();
        EXPECT_EQ(before, PlaceOf(below, controlId, barCommand))
            << "after the dialog opened by step " << step;
    }
};

TEST_F(WindowAfterDialogsTest, EveryDialogFitsTheScreenAndGivesTheWindowBackItsSizeAndPlace) {
    using O = Opening;
    struct Case {
        const char* name;
        std::vector<Opening> path;
    };
    const Case cases[] = {
        {"Add: the client editor", {{O::kButton, IDC_ADD}}},
        {"Edit: the client editor", {{O::kButton, IDC_EDIT}}},
        {"the editor's Pays and its pay entry",
         {{O::kButton, IDC_EDIT}, {O::kButton, IDC_EDITOR_PAYS}, {O::kButton, IDC_ADD}}},
        {"the editor's case management and its action",
         {{O::kButton, IDC_EDIT}, {O::kButton, IDC_EDITOR_CASE_MANAGEMENT}, {O::kButton, IDC_ADD}}},
        {"the Pays dialog's case management and its action",
         {{O::kButton, IDC_EDIT},
          {O::kButton, IDC_EDITOR_PAYS},
          {O::kButton, IDC_PAYS_ACTIONS},
          {O::kButton, IDC_ADD}}},
        {"the editor's notes", {{O::kButton, IDC_EDIT}, {O::kButton, IDC_EDITOR_NOTES}}},
        {"the lawyer's sheet", {{O::kMenuItem, IDM_LAWYER_INFO}}},
        {"Statistics", {{O::kMenuItem, IDM_STATISTICS}}},
        {"Backups", {{O::kMenuItem, IDM_BACKUPS}}},
        {"About", {{O::kMenuItem, IDM_ABOUT}}},
    };
    for (int zoom : {100, 125, 200}) {
        win::SetZoom(zoom);
        win::test::StartAfresh(); // a first start at this zoom
        expectCentred_ = true;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(zoom) + "%");
            WalkPath(c.path);
            EXPECT_EQ(0u, win::test::PendingDialogActions());
            win::test::ClearDialogActions();
        }
    }
}

// Once the first start's placing is over, the window's size and place are the user's: a
// dialog that grows the window gives them back as the user left them, and nothing brings back
// the size or the middle place of the first start.
TEST_F(WindowAfterDialogsTest, TheUsersSizeAndPlaceAfterTheFirstStartStay) {
    win::SetZoom(125);
    win::test::StartAfresh();
    win::test::OnNextDialog([](HWND window) {
        SettleFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // past the placing
        win::test::ProcessEvents();
        win::test::ResizeProgramWindow(-60, 0);
        win::test::MoveProgramWindow(-150, -100);
        SettleFrame();
        const std::string users = Text(win::test::ProgramWindowFrame());
        win::test::ClickListRow(GetDlgItem(window, 1001), 0);
        win::test::OnNextDialog([](HWND editor) {
            SettleFrame();
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_EDIT));
        for (int wait = 0; wait < 30; ++wait) { // a second and a half, the placing included
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            win::test::ProcessEvents();
        }
        SettleFrame();
        EXPECT_EQ(users, Text(win::test::ProgramWindowFrame()));
        win::test::ClickMenuItem(window, IDM_EXIT);
    });
    RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    EXPECT_EQ(0u, win::test::PendingDialogActions());
}

} // namespace
