// The shared resources reach the program's resource table although nothing refers to them.
#include "ui/resources.h"

#include <gtest/gtest.h>

TEST(SharedResources, OkMenuBarAndItsTextAreInTheResourceTable) {
    HRSRC menuBar = FindResourceW(g_hInst, MAKEINTRESOURCEW(IDR_OK_MENUBAR), RT_MENUBAR);
    ASSERT_NE(menuBar, nullptr);
    auto bar = static_cast<const MenuBarTemplate*>(LoadResource(g_hInst, menuBar));
    ASSERT_EQ(bar->buttons.size(), 1u);
    EXPECT_EQ(bar->buttons[0].command, static_cast<UINT>(IDOK));

    WCHAR text[10];
    EXPECT_EQ(LoadStringW(g_hInst, bar->buttons[0].stringId, text, 10), 2);
    EXPECT_STREQ(text, L"OK");
    EXPECT_EQ(LoadStringW(g_hInst, bar->buttons[0].stringId, text, 2), 1); // cut to fit
    EXPECT_STREQ(text, L"O");

    EXPECT_EQ(FindResourceW(g_hInst, MAKEINTRESOURCEW(IDR_OK_MENUBAR), RT_DIALOG), nullptr);
}
