// Inside the window system: where the test hook (test_hook.h) reaches in.
#pragma once

#include "platform/win/test_hook.h"

namespace win {
class DialogWindow;
}

namespace win::test {

// Runs the next queued dialog action once the dialog's modal loop runs.
void ScheduleDialogAction(HWND dialog);

// Message boxes: whether a test answers them, and the answer.
bool AnsweringMessageBoxes();
// Whether a test program runs (RunUnattended): nobody is there to answer a message box.
bool Unattended();
int AnswerFor(const MessageBoxSeen& box);
void RecordMessageBox(const MessageBoxSeen& box);

bool ShellOpenCaptured();
bool CaptureShellOpenCall(const std::wstring& url);

} // namespace win::test
