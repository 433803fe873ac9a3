// Opening a file, a web address or a mail address with the desktop's own program for it.
#pragma once

#include "platform/win/windows.h"

// Asks the shell to "open" target (shown normally, no parameters, no folder) on behalf of the
// window; what the shell answers is not waited for.
void OpenWithShell(HWND window, LPCWSTR target);
