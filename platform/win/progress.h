// A window over the program's own while long work runs: what is being done, how far it is, and
// Cancel. It shows only once the work has lasted a moment, as desktop programs do, and keeps
// the program's window painted meanwhile; the rest of the program takes no input until it ends.
#pragma once

#include "platform/win/winuser.h"

#include <memory>

namespace win {

class ProgressWindow {
public:
    // total: the steps of the whole work (at least 1).
    ProgressWindow(HWND owner, LPCWSTR title, LPCWSTR text, long total);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Says how many steps are done, lets the windows paint and Cancel be tapped (not more often
    // than the eye can see); false once the user has cancelled.
    bool Step(long done);
    bool Cancelled() const;

private:
    struct Shown;
    std::unique_ptr<Shown> shown_;
    long total_;
    bool cancelled_ = false;
};

} // namespace win
