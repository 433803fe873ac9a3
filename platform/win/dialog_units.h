// Dialog units to pixels: the one place where template sizes become pixels.
//
// As on the device, a dialog unit is a quarter of the dialog font's average character width
// horizontally and an eighth of its height vertically. The template's font (8-point Tahoma on
// the device) is shown in the desktop's sans font, a quarter larger, which reads well on a
// desktop screen, and scales with the zoom (zoom.h). Pixel counts the system gives for the device
// (list column widths) scale by the ratio of our horizontal base unit to the device's (6 pixels for
// 8-point Tahoma).
#pragma once

#include "platform/win/winuser.h"

#include <QFont>
#include <QRect>

namespace win {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    // The font a template's point size and typeface are shown in.
    static QFont DialogFont(WORD pointSize, LPCWSTR typeface);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int cx, int cy) const;
    // A width in the device's pixels (a list column) in ours.
    int DevicePixels(int pixels) const;

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

private:
    int baseX_;
    int baseY_;
};

} // namespace win
