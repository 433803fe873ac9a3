// Message boxes are real boxes, answered by the button pressed; cursors; the shell.
#include "tests/platform/win_fixture.h"

#include "platform/win/zoom.h"
#include "tests/support/temp_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Calls MessageBoxW, SetCursor, ShellExecuteEx and GetModuleFileNameW and checks their results,
// with the hooks in win::test standing in for the person at the screen. A test that wants a
// certain button installs an answering callback before it calls MessageBoxW; without one the
// default button answers. The boxes shown are recorded and read back by index, so the order of
// calls within a test matters. The zoom and the log's environment variable outlive a call, so the
// tests that set them put them back.
class MessageBoxTest : public wintest::WindowTest {};

TEST_F(MessageBoxTest, ARealBoxAnswersTheButtonPressed) {
    struct Case {
        UINT type;
        int press;
        int answer;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDYES, IDYES},
        {MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
        {MB_OK | MB_ICONHAND, IDOK, IDOK},
        {MB_OKCANCEL, IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        // The callback runs while MessageBoxW is still waiting, so caption and text are checked
        // here and its return value picks the button.
        win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& box) {
            EXPECT_EQ(box.caption, L"Confirm");
            EXPECT_EQ(box.text, L"Delete?");
            return c.press;
        });
        EXPECT_EQ(MessageBoxW(nullptr, L"Delete?", L"Confirm", c.type), c.answer);
    }
    const auto seen = win::test::MessageBoxesSeen();
    // The record runs on over all four passes: index 1 is the No case, and index 2 shows that the
    // type keeps its icon bits.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].answer, IDNO);
    EXPECT_EQ(seen[2].type, MB_OK | MB_ICONHAND);
}

// A message box follows the zoom, as the dialogs do: its text at twice the size at 200%, half
// again at 150%, taking as much more room, and a taller button.
TEST_F(MessageBoxTest, ABoxFollowsTheZoom) {
    struct Shown {
        double points = 0;
        QSize text;
        QSize button;
    };
    const auto show = [](int zoom) {
        win::SetZoom(zoom);
        Shown shown;
        win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen&) {
            // The box can be measured only from inside the callback, while it is the active modal
            // widget.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            EXPECT_NE(box, nullptr);
            // EXPECT_NE does not stop the lambda, so this return is what prevents a null
            // dereference; the sizes then stay at their defaults.
            if (!box)
                return IDOK;
            // A QMessageBox has other labels too, such as the one for its icon, so the right one
            // is picked by its text.
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("The cases were exported.")) {
                    shown.points = label->font().pointSizeF();
                    shown.text = label->sizeHint();
                }
            }
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                shown.button = ok->sizeHint();
            return IDOK;
        });
        MessageBoxW(nullptr, L"The cases were exported.", L"Export", MB_OK | MB_ICONASTERISK);
        return shown;
    };
    const Shown actual = show(win::kActualSize);
    // Rules out a label that was never found: its 0 points would equal 0 * zoom / 100 and pass
    // below.
    ASSERT_GT(actual.points, 0);
    for (int zoom : {150, 200}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        const Shown zoomed = show(zoom);
        EXPECT_DOUBLE_EQ(zoomed.points, actual.points * zoom / 100);
        // Pixel sizes do not scale exactly, so 25 points of slack are left: text 200 wide must
        // exceed 250 at 150% and 350 at 200%.
        EXPECT_GT(zoomed.text.width(), actual.text.width() * (zoom - 25) / 100);
        EXPECT_GT(zoomed.text.height(), actual.text.height() * (zoom - 25) / 100);
        EXPECT_GT(zoomed.button.height(), actual.button.height()); // its margins stay as they are
    }
    win::SetZoom(win::kActualSize);
}

TEST_F(MessageBoxTest, WithoutAUserTheDefaultButtonAnswers) {
    // MB_OK is 0, so an icon flag alone still gives a box with an OK button.
    EXPECT_EQ(MessageBoxW(nullptr, L"Ожидается целое число", L"Ошибка", MB_ICONHAND), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, L"q", L"c", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, L"q", L"c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    ASSERT_EQ(win::test::MessageBoxesSeen().size(), 3u);
    EXPECT_EQ(win::test::MessageBoxesSeen()[0].caption, L"Ошибка");
}

TEST_F(MessageBoxTest, TheTestLogTakesCaptionAndTextAsUtf8) {
    TempFolder folder;
    const std::string log = folder.File("boxes.log");
    ::setenv("LEXORA_TEST_MESSAGEBOX_LOG", log.c_str(), 1);
    const int answer = MessageBoxW(nullptr, L"Неверная версия БД", L"Ошибка", MB_ICONHAND);
    ::unsetenv("LEXORA_TEST_MESSAGEBOX_LOG");
    EXPECT_EQ(answer, IDOK);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Ошибка|Неверная версия БД\n");
}

TEST_F(MessageBoxTest, TheWaitCursorComesAndGoesWithSetCursor) {
    EXPECT_FALSE(win::test::WaitCursorShown());
    // SetCursor returns the cursor it replaces, which is kept to end the wait below.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_TRUE(win::test::WaitCursorShown());
    EXPECT_EQ(SetCursor(previous), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_FALSE(win::test::WaitCursorShown());
}

TEST_F(MessageBoxTest, OpenHandsWebMailAndFilePathsToTheDesktop) {
    std::vector<std::wstring> opened;
    win::test::CaptureShellOpen([&](const std::wstring& url) {
        opened.push_back(url);
        return true;
    });
    TempFolder folder;
    std::ofstream(folder.File("help.htm")) << "<html></html>";
    std::wstring windowsPath = folder.WideFile("help.htm");
    for (WCHAR& c : windowsPath)
        if (c == L'/')
            c = L'\\';
    for (LPCWSTR file :
         {L"https://lexora.example/", L"mailto:info@lexora.example", windowsPath.c_str()}) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.lpVerb = L"open";
        info.lpFile = file;
        info.nShow = SW_SHOW;
        EXPECT_TRUE(ShellExecuteEx(&info)) << ole::ToUtf8(file);
    }
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], L"https://lexora.example/");
    EXPECT_EQ(opened[1], L"mailto:info@lexora.example");
    EXPECT_EQ(opened[2], L"file://" + folder.WideFile("help.htm"));

    SHELLEXECUTEINFOW edit{};
    edit.cbSize = sizeof(edit);
    edit.lpVerb = L"edit";
    edit.lpFile = L"https://lexora.example/";
    // Another verb is refused, and the count still at 3 shows that the callback was not reached.
    EXPECT_FALSE(ShellExecuteEx(&edit));
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(MessageBoxTest, TheProgramsFileNameUsesBackslashes) {
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring text(path, length);
    // The path's root slash is turned as well, so the name starts with a backslash and not a drive
    // letter.
    EXPECT_EQ(text.front(), L'\\');
    EXPECT_EQ(text.find(L'/'), std::wstring::npos);
    EXPECT_NE(text.find(L"test_platform"), std::wstring::npos);
    WCHAR small[5];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 4u); // cut to fit
}

} // namespace
