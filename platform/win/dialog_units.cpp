/*
 * Measures the dialog font once and keeps two base units, from which the other methods scale
 * template and device measures to pixels. DialogFont chooses the zoomed font; the units built from
 * it must be rebuilt when the zoom changes, since they keep no link to the font.
 */
#include "platform/win/dialog_units.h"

#include "platform/win/zoom.h"

#include <QApplication>
#include <QFontMetrics>

namespace win {
namespace {

constexpr int kDeviceBaseX = 6;
constexpr double kDesktopFontScale = 1.25;

// Rounds halves away from zero, so positive and negative values mirror each other: 5 * 7 / 4 gives
// 9 and -5 * 7 / 4 gives -9.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX_ = (alphabet / 26 + 1) / 2; // the average of the 52 letters, rounded
    baseY_ = metrics.height();
    if (baseX_ < 1)
        baseX_ = 1;
    if (baseY_ < 1)
        baseY_ = 1;
}

QFont DialogUnits::DialogFont(WORD pointSize, LPCWSTR) {
    QFont font = QApplication::font();
    font.setPointSizeF((pointSize ? pointSize : 8) * kDesktopFontScale * Zoom() / kActualSize);
    return font;
}

int DialogUnits::X(int units) const {
    return MulDiv(units, baseX_, 4);
}

int DialogUnits::Y(int units) const {
    return MulDiv(units, baseY_, 8);
}

// Converts the edges, not the sizes, so that neighbours in the template still meet in pixels. With
// baseX_ 7, x 3 and cx 3 give edges 5 and 11, a width of 6, although X(3) alone is 5.
QRect DialogUnits::Rect(int x, int y, int cx, int cy) const {
    const int left = X(x);
    const int top = Y(y);
    return QRect(left, top, X(x + cx) - left, Y(y + cy) - top);
}

int DialogUnits::DevicePixels(int pixels) const {
    return MulDiv(pixels, baseX_, kDeviceBaseX);
}

} // namespace win
