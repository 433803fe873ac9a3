// Opening a file, a web address or a mail address with the desktop's own program for it.
#pragma once

#include "platform/win/windows.h"

// Asks the shell to "open" target (shown normally, no parameters, no folder) on behalf of the
// window; answers whether the shell took it (what the program does with it is not waited for).
bool OpenWithShell(HWND window, LPCWSTR target);
