#include "platform/win/entry.h"

#include "platform/win/single_instance.h"
#include "platform/win/window_preferences.h"
#include "platform/win/zoom.h"

#include <QApplication>

#include <clocale>
#include <csignal>
#include <string>

namespace win {

int RunProgram(int argc, char** argv, WinMainFunction winMain) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt takes the C library's locale from the environment; numbers are formatted with "C".
    std::setlocale(LC_NUMERIC, "C");
    // A file-size limit (ulimit -f) makes a write that would pass it fail, reported as not
    // saved, instead of ending the program by SIGXFSZ without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    AllowPublishing();
    // Taken before anything else: of copies started together exactly one holds it, and a
    // copy without it finds that one (FindWindowW) instead of running windows of its own.
    ClaimInstance();
    KeepOneCopyPerDataFile();
    StartZoom();
    KeepWindowPreferences(true);
    // The arguments as one line, as the system gives it: one with blanks or quotes in double
    // quotes, its quotes as \", so that the program reads each back whole.
    std::wstring commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += L' ';
        const std::wstring argument = ole::FromUtf8(argv[i]);
        if (argument.find_first_of(L" \t\"") == std::wstring::npos && !argument.empty()) {
            commandLine += argument;
            continue;
        }
        commandLine += L'"';
        for (WCHAR c : argument)
            commandLine += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
        commandLine += L'"';
    }
    const int code = winMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOW);
    StopPublishingWindows();
    return code;
}

} // namespace win
