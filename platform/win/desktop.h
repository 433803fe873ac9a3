// Inside the window system: the desktop's habits that several controls share, beneath them.
#pragma once

class QKeyEvent;
class QWidget;

namespace win {

// The wheel changes a value control (combo box, date picker, tab bar) only while it has the
// keyboard focus; over one without it, the wheel goes on to what lies beneath (which scrolls,
// or nothing happens), so that scrolling past a field never changes what it holds.
void WheelOnlyWithFocus(QWidget* valueControl);

// A list's keys for the buttons beside it, as a desktop list has them: Delete presses the
// dialog's "Delete" (which asks its confirmation), Insert and Ctrl+N its "Add". Answers whether
// the key pressed a button. (Return is the list's own: it activates the selected row.)
bool ListKeyPressesButton(QWidget* list, const QKeyEvent* key);

} // namespace win
