// Inside the window system: what a control needs of the window it is made in (a dialog): the
// widget that holds it, the dialog units that place it and the font of its template. Beneath the
// controls, so that they know no dialog.
#pragma once

#include "platform/win/dialog_units.h"
#include "platform/win/winuser.h"

#include <QFont>

class QWidget;

namespace win {

class ControlHost {
public:
    // The host's own window: the parent of its controls.
    virtual HWND Handle() = 0;
    virtual QWidget* Widget() const = 0;
    virtual const DialogUnits& Units() const = 0;
    virtual const QFont& Font() const = 0;
    // A control's content changed (a label's text): the host may give it more room.
    virtual void ContentChanged(HWND control) = 0;

protected:
    ~ControlHost() = default;
};

} // namespace win
