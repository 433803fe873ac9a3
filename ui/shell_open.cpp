/*
 * Fills a zeroed SHELLEXECUTEINFOW and hands it to ShellExecuteEx, whose FALSE becomes the false
 * that OpenWithShell answers.
 */
#include "ui/shell_open.h"

#include "ui/resources.h"

bool OpenWithShell(HWND window, LPCWSTR target) {
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof(open);
    open.fMask = 0;
    open.hwnd = window;
    open.lpVerb = L"open";
    open.lpFile = target;
    open.lpParameters = L"";
    open.lpDirectory = L"";
    open.nShow = SW_SHOW;
    open.hInstApp = g_hInst;
    return ShellExecuteEx(&open) != FALSE;
}
