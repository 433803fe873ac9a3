#include "platform/win/entry.h"

#include "platform/win/single_instance.h"

#include <QApplication>

#include <clocale>
#include <string>

namespace win {

int RunProgram(int argc, char** argv, WinMainFunction winMain) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt takes the C library's locale from the environment; numbers are formatted with "C".
    std::setlocale(LC_NUMERIC, "C");
    AllowPublishing();
    std::wstring commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += L' ';
        commandLine += ole::FromUtf8(argv[i]);
    }
    return winMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOW);
}

} // namespace win
