/*
 * Runs the common open or save dialog on one OPENFILENAMEW, and builds dated names in a buffer of
 * the same size, ready to serve as the proposed name.
 */
#include "ui/file_choice.h"

#include "platform/win/commdlg.h"

#include <cwchar>

bool AskForFile(HWND window, bool save, LPCWSTR title, LPCWSTR filter, LPCWSTR extension,
                WCHAR (&file)[kChosenPathChars], LPCWSTR folder) {
    WCHAR documents[MAX_PATH] = L"";
    SHGetSpecialFolderPath(window, documents, CSIDL_PERSONAL, TRUE);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = window;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = kChosenPathChars;
    dialog.lpstrInitialDir = folder ? folder : documents;
    dialog.lpstrTitle = title;
    dialog.Flags = OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    dialog.lpstrDefExt = save ? extension : nullptr;
    // False covers both a cancel and a dialog error; the two are not told apart.
    return save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
}

void DatedFileName(LPCWSTR stem, LPCWSTR extension, WCHAR (&file)[kChosenPathChars]) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Month and day are padded, so March 5 gives "-03-05".
    std::swprintf(file, kChosenPathChars, L"%ls-%04u-%02u-%02u.%ls", stem, now.wYear, now.wMonth,
                  now.wDay, extension);
}
