// Inside the window system: a menu bar at the bottom of a dialog (SHCreateMenuBar).
#pragma once

#include "platform/win/window.h"

#include <QAction>
#include <QFrame>
#include <QToolButton>

#include <vector>

namespace win {

class DialogWindow;

class MenuBarWindow : public HWND__ {
public:
    MenuBarWindow(DialogWindow* dialog, const MenuBarTemplate& bar);
    QWidget* Widget() const override { return frame_; }
    QToolButton* ButtonFor(UINT command) const;
    QAction* ActionFor(UINT command) const;

private:
    QFrame* frame_;
    std::vector<QToolButton*> buttons_;
    std::vector<QAction*> actions_;
};

MenuBarWindow* MenuBarOf(HWND dialog);

} // namespace win
