// Inside the window system: a menu bar at the bottom of a dialog (SHCreateMenuBar).
#pragma once

#include "platform/win/window.h"

#include <QAction>
#include <QFrame>
#include <QToolButton>

#include <vector>

namespace win {

class DialogWindow;
class BarButton;

class MenuBarWindow : public HWND__ {
public:
    MenuBarWindow(DialogWindow* dialog, const MenuBarTemplate& bar);
    QWidget* Widget() const override { return frame_; }
    // TB_ADDBUTTONSW adds plain buttons after the bar's own.
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    QToolButton* ButtonFor(UINT command) const;
    QAction* ActionFor(UINT command) const;

private:
    BarButton* AddButton(LPCWSTR text, UINT command, bool enabled);
    void SendCommandOnClick(QToolButton* button, UINT command);

    QFrame* frame_;
    DialogWindow* dialog_;
    QString takenOnBar_; // the mnemonic letters the buttons took
    std::vector<QToolButton*> buttons_;
    std::vector<QAction*> actions_;
};

MenuBarWindow* MenuBarOf(HWND dialog);

} // namespace win
