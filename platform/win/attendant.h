// Who stands in for the person at the desk when another program linked into the process runs
// a session of this one (a test program, a scripted session, a benchmark): told when a dialog's
// loop starts, asked for the answers of message boxes, file dialogs and progress windows, told
// what the shell was asked to open and when the wait cursor went up. The program itself has
// none, and every call then does what a user's desktop does.
#pragma once

#include "platform/win/winuser.h"

#include <optional>
#include <string>

namespace win {

struct MessageBoxSeen {
    HWND owner;
    std::wstring caption;
    std::wstring text;
    UINT type;
    int answer;
};

struct FileDialogSeen {
    bool save;
    std::wstring title;
    std::wstring proposed; // the full path the dialog would show first
};

class Attendant {
public:
    virtual ~Attendant() = default;
    // A dialog's modal loop starts: after WM_INITDIALOG, once the dialog is shown.
    virtual void DialogRunning(HWND dialog) = 0;
    // Whether the attendant answers the message boxes shown, and with which button.
    virtual bool AnswersMessageBoxes() const = 0;
    virtual int AnswerFor(const MessageBoxSeen& box) = 0;
    // Whether nobody sits at the display: a box the attendant does not answer gets its default
    // button.
    virtual bool Unattended() const = 0;
    // A message box was answered, shown or not.
    virtual void MessageBoxAnswered(const MessageBoxSeen& box) = 0;
    // The path chosen in a file dialog (empty for Cancel), or nothing to show the dialog.
    virtual std::optional<std::wstring> AnswerFileDialog(const FileDialogSeen& dialog) = 0;
    // What opening the address answers, or nothing to hand it to the desktop.
    virtual std::optional<bool> OpenWithShell(const std::wstring& url) = 0;
    // A progress window was made; it is told of step done, and answers whether that cancels it.
    virtual void ProgressWindowMade() = 0;
    virtual bool CancelsProgressAt(long done) = 0;
    // The wait cursor was put up.
    virtual void WaitCursorSet() = 0;
};

// The process's attendant, or null.
Attendant* CurrentAttendant();
void SetAttendant(Attendant* attendant);

} // namespace win
