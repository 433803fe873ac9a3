// Data kept with a window: there while the window lives, under its own name, gone with it.
#include "tests/platform/win_fixture.h"

#include <memory>

namespace {

const DialogItem kItems[] = {
    {L"", 1005, WC_EDITW, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 4, 100, 12},
};
const DialogTemplate kTemplate = {L"Data", WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 30, 8, L"Tahoma",
                                  kItems};

class WindowDataTest : public wintest::WindowTest {};

TEST_F(WindowDataTest, IsKeptUnderItsNameUntilTakenAwayOrTheWindowIsGone) {
    HWND dialog = Open(kTemplate);
    ASSERT_NE(dialog, nullptr);
    HWND field = GetDlgItem(dialog, 1005);
    auto data = std::make_shared<int>(7);
    // A weak pointer owns nothing, so it expires exactly when the last shared owner lets go.
    const std::weak_ptr<int> watched = data;
    // Moving leaves the test without a reference of its own; a copy kept here would stop `watched`
    // from expiring below.
    SetWindowData(field, L"number", std::move(data));
    ASSERT_FALSE(watched.expired()) << "the window holds what it keeps";
    ASSERT_NE(GetWindowData(field, L"number"), nullptr);
    // The cast is unchecked, so it must name the type that was stored, here int.
    EXPECT_EQ(*std::static_pointer_cast<int>(GetWindowData(field, L"number")), 7);
    EXPECT_EQ(GetWindowData(field, L"other"), nullptr);
    EXPECT_EQ(GetWindowData(dialog, L"number"), nullptr) << "each window keeps its own";

    // Storing null under the name removes the entry and releases the 7.
    SetWindowData(field, L"number", nullptr);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(GetWindowData(field, L"number"), nullptr);

    auto again = std::make_shared<int>(8);
    const std::weak_ptr<int> watchedAgain = again;
    SetWindowData(field, L"number", std::move(again));
    // Destroying the dialog destroys its child field too, and the field is what holds the 8.
    DestroyWindow(dialog);
    win::test::ProcessEvents();
    EXPECT_TRUE(watchedAgain.expired()) << "what a window kept goes with it";
    // The handle is stale by now, yet the lookup must still answer null.
    EXPECT_EQ(GetWindowData(field, L"number"), nullptr);
}

} // namespace
