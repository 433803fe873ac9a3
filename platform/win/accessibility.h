// Inside the window system: what assistive technology (a screen reader over AT-SPI) sees of the
// program's widgets, beneath the controls and dialogs that mark them. A dialog page is a dialog
// named by its caption; whatever a reader does to a control reaches its dialog as the user's
// own action would (a toggled check box is a click, a chosen combo item an activation, a text
// written into a field typing); and a reader's action returns at once, the control acting a
// moment later, so that a command which opens a message box or a nested dialog does not hold
// the reader until it ends.
#pragma once

class QLineEdit;
class QWidget;

namespace win {

// Makes the program's own accessible interfaces known to Qt (once; before widgets are read).
void InstallAccessibility();

// The widget is a dialog for assistive technology, named by its caption.
void ExposeAsDialog(QWidget* page);

// The single-line field is a dialog's field for a reader: it reads as Qt reads a line edit, and a
// text a reader writes into it is put in as typed, so that the dialog hears the change as from
// the keyboard and the field's limits hold (what goes beyond them is cut). A read-only or
// disabled field takes no text from a reader, as it takes none from the keyboard.
void ExposeAsField(QLineEdit* line);

// The widget is a link (or is no longer one): it takes the focus, and a reader's press clicks
// it (ClickLink).
void ExposeAsLink(QWidget* label, bool link);
// Clicks a link as the pointer does: a left button press and release at its middle.
void ClickLink(QWidget* label);

} // namespace win
