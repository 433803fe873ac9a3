// The program's entry: makes the application (the window system's connection to the
// desktop), puts the C library's numbers back to "C", and runs WinMain with the program's
// module, no previous instance, the command line and SW_SHOW. Answers WinMain's result.
#pragma once

#include "platform/win/winuser.h"

namespace win {

using WinMainFunction = int (*)(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine,
                                int show);
int RunProgram(int argc, char** argv, WinMainFunction winMain);

} // namespace win
