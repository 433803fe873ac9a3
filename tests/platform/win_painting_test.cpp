// Window subclassing and painting: a static whose procedure is replaced paints through
// WM_PAINT and hears taps; everything else reaches the kept procedure.
#include "tests/platform/win_fixture.h"

#include "platform/win/window.h"

#include <QImage>

namespace {

// Swaps the window procedure of a static control and judges the result by the blue pixels in a
// grab of its widget and by the messages logged in g_heard. Grabbing renders the widget, which
// brings WM_PAINT to whichever procedure is installed at that moment. The old procedure has to be
// stored before the new one goes in, because messages the new one does not handle are passed
// straight to it. The last test makes the drawing calls with no WM_PAINT under way and expects
// null or zero.
const DialogItem kItems[] = {
    {L"mailto:someone@example.org", 1069, WC_STATICW, SS_LEFT | WS_VISIBLE, 6, 6, 120, 10},
    {L"plain", 1070, WC_STATICW, SS_LEFT | WS_VISIBLE, 6, 20, 120, 10},
};
const DialogTemplate kTemplate = {L"Links", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 60, 8, L"Tahoma",
                                  kItems};

WNDPROC g_kept = nullptr;
std::vector<std::string> g_heard;

// Neither WM_PAINT nor the two button messages go on to the kept procedure, so the background must
// be filled here as well as the text drawn. WM_GETFONT is sent to this same window and falls
// through to the default case, so the font is the static's own.
LRESULT LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        WCHAR text[260];
        GetWindowTextW(window, text, 260);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
        HGDIOBJ kept = SelectObject(dc, font);
        FillRect(dc, &client, GetSysColorBrush(COLOR_STATIC));
        SetTextColor(dc, RGB(0, 0, 255));
        // Skips the seven characters of "mailto:", so the window's text must be at least that
        // long.
        DrawTextW(dc, text + 7, -1, &client, DT_VCENTER);
        SelectObject(dc, kept);
        EndPaint(window, &paint);
        g_heard.push_back("paint");
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        g_heard.push_back(win::test::DescribeMessage(message, wParam, lParam));
        return 0;
    default:
        return CallWindowProcW(g_kept, window, message, wParam, lParam);
    }
}

int BluePixels(const QImage& image) {
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure blue (0, 0, 255) counts; white fails on red and green, and so does a
            // half-blended glyph edge such as (128, 128, 255).
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++blue;
        }
    return blue;
}

class PaintingTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_heard.clear();
    }
};

TEST_F(PaintingTest, ASubclassedStaticPaintsThroughItsProcedureAndHearsTaps) {
    HWND dialog = Open(kTemplate);
    HWND link = GetDlgItem(dialog, 1069);
    g_kept = reinterpret_cast<WNDPROC>(GetWindowLongW(link, GWL_WNDPROC));
    ASSERT_NE(g_kept, nullptr);
    const QImage before = link->Widget()->grab().toImage();
    EXPECT_EQ(BluePixels(before), 0);

    EXPECT_EQ(SetWindowLongW(link, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc)),
              reinterpret_cast<LONG_PTR>(g_kept));
    const QImage after = link->Widget()->grab().toImage();
    EXPECT_GT(BluePixels(after), 20);
    // One grab gives exactly one WM_PAINT; a second entry would mean a repaint nobody asked for.
    EXPECT_EQ(g_heard, std::vector<std::string>{"paint"});

    win::test::DoubleClick(link);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"paint", "WM_LBUTTONDOWN", "WM_LBUTTONDBLCLK"}));

    // Other messages reach the kept procedure: the text is still the static's.
    WCHAR text[40];
    // The length leaves out the terminating null: 7 for the prefix and 19 for the rest.
    EXPECT_EQ(GetWindowTextW(link, text, 40), 26);
    EXPECT_STREQ(text, L"mailto:someone@example.org");

    SetWindowLongW(link, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_kept));
    EXPECT_EQ(BluePixels(link->Widget()->grab().toImage()), 0);
}

TEST_F(PaintingTest, DrawTextCentresVerticallyOnlySingleLines) {
    HWND dialog = Open(kTemplate);
    HWND plain = GetDlgItem(dialog, 1070);
    // Static, so that the lambda can use both variables without a capture; a lambda with captures
    // would not convert to a WNDPROC.
    static UINT format = 0;
    static WNDPROC kept = nullptr;
    kept = reinterpret_cast<WNDPROC>(GetWindowLongW(plain, GWL_WNDPROC));
    auto proc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_PAINT)
            return CallWindowProcW(kept, window, message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // Gives the text a 60-pixel height to be centred in, whatever client height is reported.
        client.bottom = client.top + 60;
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, L"X", -1, &client, format);
        EndPaint(window, &paint);
        return 0;
    };
    SetWindowLongW(plain, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+proc));
    plain->Widget()->resize(plain->Widget()->width(), 60);
    auto firstBlueRow = [&] {
        const QImage image = plain->Widget()->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 100)
                    return y;
        return -1;
    };
    // The procedure reads format at paint time, so changing it between grabs is enough.
    format = DT_VCENTER;
    const int alone = firstBlueRow();
    format = DT_VCENTER | DT_SINGLELINE;
    const int single = firstBlueRow();
    // Rules out the -1 of an image without blue, which would pass the next check.
    EXPECT_GE(alone, 0);
    EXPECT_LT(alone, 10);          // DT_VCENTER alone draws at the top
    EXPECT_GT(single, alone + 10); // with DT_SINGLELINE it is centred
    SetWindowLongW(plain, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(kept));
}

TEST_F(PaintingTest, PaintingCallsOutsideWmPaintDoNothing) {
    HWND dialog = Open(kTemplate);
    PAINTSTRUCT paint;
    EXPECT_EQ(BeginPaint(GetDlgItem(dialog, 1069), &paint), nullptr);
    RECT rect{0, 0, 10, 10};
    EXPECT_EQ(DrawTextW(nullptr, L"x", -1, &rect, 0), 0);
    EXPECT_EQ(FillRect(nullptr, &rect, GetSysColorBrush(COLOR_STATIC)), 0);
}

} // namespace
