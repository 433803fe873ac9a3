// The About dialog: the product texts, the two links opened with the shell's
// "open" on a tap (the mail link with its "mailto:"), and the links' own
// procedure given back on OK.
#include "tests/ui/pays_fixture.h"
#include "ui/about_dialog.h"
#include "ui/product.h"
#include "ui/resources.h"

#include <algorithm>
#include <iterator>

namespace {

class AboutDialogTest : public MoneyDialogsTest {
protected:
    void SetUp() override {
        MoneyDialogsTest::SetUp();
        win::test::CaptureShellOpen([this](const std::wstring& url) {
            opened_.push_back(url);
            return true;
        });
    }
    static WNDPROC Procedure(HWND dialog, int id) {
        return reinterpret_cast<WNDPROC>(GetWindowLongW(GetDlgItem(dialog, id), GWL_WNDPROC));
    }

    std::vector<std::wstring> opened_;
};

TEST_F(AboutDialogTest, ShowsTheProductAndTheLinksWithTheirFullTexts) {
    const INT_PTR ended = [&] {
        OnNextDialog([](HWND dialog) {
            EXPECT_EQ(L"About lexora", win::test::ProgramWindowTitle());
            EXPECT_EQ(LEXORA_WEB_ADDRESS, Text(dialog, IDC_ABOUT_WEB_LINK));
            EXPECT_EQ(L"mailto:" LEXORA_MAIL_ADDRESS, Text(dialog, IDC_ABOUT_MAIL_LINK));
            EXPECT_EQ(&LinkStaticProc, Procedure(dialog, IDC_ABOUT_WEB_LINK));
            EXPECT_EQ(&LinkStaticProc, Procedure(dialog, IDC_ABOUT_MAIL_LINK));
            Snapshot("about");
            win::test::ClickDone(dialog);
        });
        return ShowAboutDialog(nullptr);
    }();
    EXPECT_EQ(1, ended);
    EXPECT_TRUE(opened_.empty());
}

// About names the open database: a file's path, or a server's database and host.
TEST_F(AboutDialogTest, NamesTheOpenDatabaseUnderTheLinks) {
    for (const wchar_t* database :
         {L"the file /home/anna/Documents/vadex.cdb", L"database lexora on server db.firm"}) {
        OnNextDialog([database](HWND dialog) {
            EXPECT_EQ(std::wstring(L"Data: ") + database, Text(dialog, IDC_ABOUT_DATABASE));
            win::test::ClickDone(dialog);
        });
        EXPECT_EQ(1, ShowAboutDialog(nullptr, database));
    }
    OnNextDialog([](HWND dialog) {
        EXPECT_EQ(L"", Text(dialog, IDC_ABOUT_DATABASE)) << "the line of the dialog before";
        win::test::ClickDone(dialog);
    });
    EXPECT_EQ(1, ShowAboutDialog(nullptr));
}

TEST_F(AboutDialogTest, TapsOpenTheWholeLinkTextOnceEach) {
    OnNextDialog([](HWND dialog) {
        win::test::Click(GetDlgItem(dialog, IDC_ABOUT_WEB_LINK));
        win::test::Click(GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK));
        // A double tap is two taps: the link opens twice.
        win::test::DoubleClick(GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK));
        win::test::ClickMenuBarButton(dialog, IDOK);
    });
    EXPECT_EQ(1, ShowAboutDialog(nullptr));
    const std::vector<std::wstring> expected = {
        LEXORA_WEB_ADDRESS,
        L"mailto:" LEXORA_MAIL_ADDRESS,
        L"mailto:" LEXORA_MAIL_ADDRESS,
        L"mailto:" LEXORA_MAIL_ADDRESS,
    };
    EXPECT_EQ(expected, opened_);
}

TEST_F(AboutDialogTest, OkGivesTheLinksTheirOwnProcedureBack) {
    WNDPROC before = nullptr;
    OnNextDialog([&](HWND dialog) {
        HWND web = GetDlgItem(dialog, IDC_ABOUT_WEB_LINK);
        HWND mail = GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK);
        // Record what OK puts back by watching the procedure of the links change.
        before = Procedure(dialog, IDC_ABOUT_WEB_LINK);
        EXPECT_EQ(&LinkStaticProc, before);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_NE(&LinkStaticProc, reinterpret_cast<WNDPROC>(GetWindowLongW(web, GWL_WNDPROC)));
        EXPECT_EQ(GetWindowLongW(web, GWL_WNDPROC), GetWindowLongW(mail, GWL_WNDPROC));
        // Once given back, a tap is the static's own again: nothing opens.
        win::test::Click(mail);
    });
    ShowAboutDialog(nullptr);
    EXPECT_TRUE(opened_.empty());
}

TEST(ProgramIcon, IsRegisteredAsGroupIcon101WithA128PixelPicture) {
    HRSRC found = FindResourceW(g_hInst, MAKEINTRESOURCEW(IDI_PROGRAM), RT_GROUP_ICON);
    ASSERT_NE(nullptr, found);
    auto icon = static_cast<const IconTemplate*>(LoadResource(g_hInst, found));
    ASSERT_NE(nullptr, icon);
    ASSERT_GT(icon->png.size(), 24u);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), icon->png.begin()));
    const auto word = [&](std::size_t at) {
        return (icon->png[at] << 24) | (icon->png[at + 1] << 16) | (icon->png[at + 2] << 8) |
               icon->png[at + 3];
    };
    EXPECT_EQ(128, word(16)); // width and height in the IHDR chunk
    EXPECT_EQ(128, word(20));
}

} // namespace
