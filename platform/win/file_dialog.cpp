// The common file dialogs over QFileDialog.
#include "platform/files/protected_files.h"
#include "platform/win/attendant.h"
#include "platform/win/commdlg.h"
#include "platform/win/program_window.h"
#include "platform/win/window.h"
#include "platform/win/windows.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QStringList>

#include <cwchar>

namespace {

QString FromSystemPath(LPCWSTR path) {
    return QFile::decodeName(QByteArray::fromStdString(win::NativePath(path)));
}

// "Backups (*.cdb)\0*.cdb\0All files\0*\0\0" as Qt's "Backups (*.cdb);;All files (*)".
QString QtFilter(LPCWSTR filter) {
    // Walks pairs of strings laid end to end, stepping over each terminator, until an empty name.
    // A null filter gives an empty string, for which Ask sets no filter.
    QStringList filters;
    for (LPCWSTR name = filter; name && *name;) {
        LPCWSTR patterns = name + std::wcslen(name) + 1;
        QString entry = win::ToQString(name);
        // Qt reads the patterns from the parentheses, separated by spaces: the name "Text" with
        // "*.txt;*.csv" becomes "Text (*.txt *.csv)".
        if (!entry.contains(QLatin1Char('(')))
            entry += QStringLiteral(" (%1)").arg(win::ToQString(patterns).replace(';', ' '));
        filters << entry;
        // An empty pattern string may be the end of the whole list, so the walk must not step past
        // it.
        if (!*patterns)
            break;
        name = patterns + std::wcslen(patterns) + 1;
    }
    return filters.join(QStringLiteral(";;"));
}

// Qt's picker puts its "Look in:" and "Files of type:" labels beside their lists without
// making the lists their buddies, so a reader found two lists without a name: each field gets
// the name of its label.
void NameFieldsByTheirLabels(QFileDialog& picker) {
    // These are the object names Qt gives the widgets of its own picker. Where one is not found,
    // the pair is skipped.
    static const char* const kLabelled[][2] = {{"lookInLabel", "lookInCombo"},
                                               {"fileNameLabel", "fileNameEdit"},
                                               {"fileTypeLabel", "fileTypeCombo"}};
    for (const auto& [labelName, fieldName] : kLabelled) {
        auto* label = picker.findChild<QLabel*>(QLatin1String(labelName));
        auto* field = picker.findChild<QWidget*>(QLatin1String(fieldName));
        if (label && field && field->accessibleName().isEmpty() && !label->buddy())
            label->setBuddy(field);
    }
}

// Tells that a file to be written is one the program protects; true when it was.
bool RefuseProtected(HWND owner, const QString& chosen, const QString& title) {
    const std::string what = win::ProtectedFileAt(QFile::encodeName(chosen).toStdString());
    if (what.empty())
        return false;
    const std::wstring text = win::FromQString(chosen) + L"\n\nThis file is " +
                              ole::FromUtf8(what) +
                              L", which nothing may write over. Choose another file.";
    MessageBoxW(owner, text.c_str(), win::FromQString(title).c_str(), MB_ICONEXCLAMATION);
    return true;
}

// A save picker that refuses a protected file before it closes (and before it asks whether
// to replace it), staying open for another choice.
class SavePicker : public QFileDialog {
public:
    SavePicker(QWidget* parent, const QString& title, HWND owner)
        : QFileDialog(parent, title), owner_(owner) {}
    void accept() override {
        const QStringList files = selectedFiles();
        if (acceptMode() == AcceptSave && !files.isEmpty() &&
            RefuseProtected(owner_, files.first(), windowTitle()))
            return;
        QFileDialog::accept();
    }

private:
    HWND owner_;
};

QString AskOnce(OPENFILENAMEW* dialog, bool save, const QString& title, const QString& proposed) {
    if (win::Attendant* attendant = win::CurrentAttendant())
        if (const std::optional<std::wstring> answer = attendant->AnswerFileDialog(
                {save, win::FromQString(title), win::FromQString(proposed)}))
            return win::ToQString(*answer);
    QString chosen;
    if (win::HaveApplication() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        win::ProgramWindow* window = win::ProgramWindow::Existing();
        SavePicker picker(window && window->isVisible() ? window : nullptr, title,
                          dialog->hwndOwner);
        picker.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        picker.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!(dialog->Flags & OFN_OVERWRITEPROMPT))
            picker.setOption(QFileDialog::DontConfirmOverwrite);
        if (const QString filter = QtFilter(dialog->lpstrFilter); !filter.isEmpty())
            picker.setNameFilter(filter);
        if (dialog->lpstrDefExt)
            picker.setDefaultSuffix(win::ToQString(dialog->lpstrDefExt));
        if (*dialog->lpstrFile)
            picker.selectFile(proposed);
        else // the folder alone, with no name typed
            picker.setDirectory(proposed);
        NameFieldsByTheirLabels(picker);
        if (picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty())
            chosen = picker.selectedFiles().first();
    }
    return chosen;
}

BOOL Ask(OPENFILENAMEW* dialog, bool save) {
    if (!dialog || !dialog->lpstrFile || dialog->nMaxFile == 0)
        return FALSE;
    QString proposed = FromSystemPath(dialog->lpstrFile);
    if (dialog->lpstrInitialDir && *dialog->lpstrInitialDir &&
        !proposed.startsWith(QLatin1Char('/')))
        proposed = FromSystemPath(dialog->lpstrInitialDir) + QLatin1Char('/') + proposed;
    const QString title = dialog->lpstrTitle ? win::ToQString(dialog->lpstrTitle) : QString();

    // The picker itself refuses a protected file; an answer given another way is refused here,
    // and asked for again.
    QString chosen = AskOnce(dialog, save, title, proposed);
    while (save && !chosen.isEmpty() && RefuseProtected(dialog->hwndOwner, chosen, title)) {
        const QString again = AskOnce(dialog, save, title, chosen);
        chosen = again == chosen ? QString() : again; // the same refused answer: cancelled
    }
    if (chosen.isEmpty())
        return FALSE;
    const std::wstring path = ole::WidePathFromNative(QFile::encodeName(chosen).toStdString());
    if (path.size() + 1 > dialog->nMaxFile)
        return FALSE;
    std::wmemcpy(dialog->lpstrFile, path.c_str(), path.size() + 1);
    return TRUE;
}

} // namespace

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog) {
    return Ask(dialog, true);
}

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog) {
    return Ask(dialog, false);
}
