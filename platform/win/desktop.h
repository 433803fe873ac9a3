// Inside the window system: the desktop's habits that several controls share, beneath them.
#pragma once

class QWidget;

namespace win {

// The wheel changes a value control (combo box, date picker, tab bar) only while it has the
// keyboard focus; over one without it, the wheel goes on to what lies beneath (which scrolls,
// or nothing happens), so that scrolling past a field never changes what it holds.
void WheelOnlyWithFocus(QWidget* valueControl);

} // namespace win
