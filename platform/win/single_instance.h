// Inside the window system: the single-instance socket (see single_instance.cpp).
#pragma once

#include "platform/win/winuser.h"

namespace win {

// Whether a dialog of this program has the class and title (null: any).
bool FindLocalDialog(LPCWSTR className, LPCWSTR title);

// Starts answering other copies of the program (done when the program shows its first window,
// after the program's entry has allowed it); a copy that cannot listen answers nobody.
void AllowPublishing();
// Takes the lock that makes this process the one running copy of the program, held until the
// process ends; false when another copy holds it.
bool ClaimInstance();
void PublishWindows();
void StopPublishingWindows();

} // namespace win
