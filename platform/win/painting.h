// Inside the window system: device contexts over QPainter for WM_PAINT, GDI objects, colours,
// and the program's icon.
#pragma once

#include "platform/win/winuser.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPaintEvent>

#include <functional>

struct HGDIOBJ__ {
    enum class Kind { Font, Brush } kind;
    QFont font;
    QColor color;
};

namespace win {

// The font object of a font: one for each font, kept for the process.
HGDIOBJ__* FontObject(const QFont& font);

// Runs the window's procedure for WM_PAINT inside the widget's paint event: BeginPaint gives a
// context painting on the widget; a procedure that hands WM_PAINT on to the class procedure
// gets the widget's own painting (defaultPaint).
void PaintThroughProcedure(HWND window, QWidget* widget, QPaintEvent* event,
                           std::function<void()> defaultPaint);
// The class procedure's WM_PAINT: the widget's own painting, when inside its paint event.
void PaintDefault(HWND window);

QColor SystemColor(int index);

// The program's icon (also the window's).
QIcon ProgramIcon();

} // namespace win
