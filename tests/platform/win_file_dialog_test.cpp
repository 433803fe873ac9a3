// The common file dialog as the user meets it on a real display: the folder it opens in, and
// the name typed in its name field (none when the caller proposes none).
#include "platform/win/commdlg.h"
#include "platform/win_test/test_hook.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace {

struct Shown {
    std::string folder;
    std::string typed;
};

// Runs the open or save dialog with the proposed name over folder, reads what it shows once it
// is up, and cancels it.
Shown ShowAndCancel(bool save, const std::wstring& folder, const std::wstring& proposed) {
    Shown shown;
    bool seen = false;
    std::function<void()> look = [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!picker) {
            QTimer::singleShot(20, look);
            return;
        }
        seen = true;
        shown.folder = picker->directory().absolutePath().toStdString();
        if (auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            shown.typed = name->text().toStdString();
        picker->reject();
    };
    QTimer::singleShot(0, look);
    WCHAR file[512] = L"";
    proposed.copy(file, proposed.size());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = L"Lexora backups (*.cdb)\0*.cdb\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = 512;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = L"Restore";
    EXPECT_FALSE(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog));
    EXPECT_TRUE(seen) << "no file dialog was shown";
    return shown;
}

TEST(FileDialog, OpensInTheGivenFolderWithTheProposedNameOrNone) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the file dialog is shown on a real display only";
    win::test::Reset();
    TempFolder folder;
    const std::string backups = folder.File("backups");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(backups)));
    const std::wstring wide = folder.WideFile("backups");
    const struct {
        bool save;
        std::wstring proposed;
        std::string typed;
    } cases[] = {
        {false, L"", ""},
        {true, L"", ""},
        {true, L"vadex-2024-05-06.cdb", "vadex-2024-05-06.cdb"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.save ? "save" : "open");
        const Shown shown = ShowAndCancel(entry.save, wide, entry.proposed);
        EXPECT_EQ(backups, shown.folder);
        EXPECT_EQ(entry.typed, shown.typed);
    }
}

} // namespace
