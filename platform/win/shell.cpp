// The handheld shell's services on a desktop: full-screen dialogs, menu bars, the input panel,
// the "open" verb and the program's own file name.
#include "platform/win/menu_bar.h"

#include "platform/win/attendant.h"
#include "platform/win/dialog.h"
#include "platform/win/resource_table.h"
#include "platform/win/zoom.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <climits>
#include <string>

namespace win {
namespace {

// The text with a mnemonic (an underlined letter for Alt+letter): its first letter that none
// of the texts before it in the same row or menu has taken, unless the text names its own with
// '&' (so that an item added later need not take the letter a familiar item has).
QString WithMnemonic(const QString& text, QString& taken) {
    if (const qsizetype own = text.indexOf(QLatin1Char('&'));
        own >= 0 && own + 1 < text.size() && text[own + 1].isLetter()) {
        taken += text[own + 1].toLower();
        return text;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar letter = text[i].toLower();
        if (!letter.isLetter() || taken.contains(letter))
            continue;
        taken += letter;
        return text.left(i) + QLatin1Char('&') + text.mid(i);
    }
    return text;
}

} // namespace

// A menu bar button. A drop-down one opens its menu on its mnemonic (Alt+letter) too, while
// its dialog is the one on top; then the arrows move, Return chooses and Escape closes it
// without choosing.
class BarButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    void OpenMenu() {
        if (!menu() || !isEnabled())
            return;
        returnFocus_ = QApplication::focusWidget();
        menu()->popup(mapToGlobal(QPoint(0, height())));
        // Opened from the keyboard: its first item is highlighted, so that Return chooses it.
        for (QAction* action : menu()->actions()) {
            if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
                menu()->setActiveAction(action);
                break;
            }
        }
    }
    // The focus goes back where it was when the menu closes (where nothing else took it).
    void MenuClosed() {
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::focusWidget() && returnFocus_ && returnFocus_->isVisible())
                returnFocus_->setFocus(Qt::PopupFocusReason);
            returnFocus_ = nullptr;
        });
    }
    void OpenOn(const QKeySequence& keys, QWidget* page) {
        auto* shortcut =
            new QShortcut(keys, page, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [this] { OpenMenu(); });
    }

private:
    QPointer<QWidget> returnFocus_;
};

MenuBarWindow::MenuBarWindow(DialogWindow* dialog, const MenuBarTemplate& bar)
    : HWND__(L"menu_worker", dialog, 0, WS_CHILD | WS_VISIBLE, 0),
      frame_(new QFrame(dialog->Page())), dialog_(dialog) {
    frame_->setFrameShape(QFrame::StyledPanel);
    frame_->setAutoFillBackground(true);
    QPalette palette = frame_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Window).darker(108));
    frame_->setPalette(palette);
    auto* layout = new QHBoxLayout(frame_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    const MenuTemplate* menu = FindMenuTemplate(static_cast<int>(bar.menuId));
    const DialogUnits& units = dialog->Units();
    BarButton* firstMenu = nullptr;
    for (const MenuBarButton& entry : bar.buttons) {
        if (entry.style & TBSTYLE_SEP) {
            layout->addSpacing(units.X(4));
            continue;
        }
        WCHAR text[100] = L"";
        LoadStringW(nullptr, entry.stringId, text, 100);
        BarButton* button = AddButton(text, entry.command, (entry.state & TBSTATE_ENABLED) != 0);
        const bool dropDown = (entry.style & TBSTYLE_DROPDOWN) != 0;
        if (dropDown && menu && entry.subMenu >= 0 &&
            static_cast<std::size_t>(entry.subMenu) < menu->entries.size()) {
            auto* popup = new QMenu(button);
            QString takenInMenu;
            for (const MenuItemTemplate& item : menu->entries[entry.subMenu].items) {
                if (item.flags & MF_SEPARATOR) {
                    popup->addSeparator();
                    continue;
                }
                // An item's accelerator follows its text after a tab ("Find...\tCtrl+F"): the
                // menu shows it, and pressed anywhere in the dialog it chooses the item.
                QString label = ToQString(item.text);
                const int tab = label.indexOf(QLatin1Char('\t'));
                const QString keys = tab >= 0 ? label.mid(tab + 1) : QString();
                if (tab >= 0)
                    label.truncate(tab);
                label = WithMnemonic(label, takenInMenu);
                QAction* action =
                    popup->addAction(keys.isEmpty() ? label : label + QLatin1Char('\t') + keys);
                action->setData(item.command);
                action->setEnabled(!(item.flags & MF_GRAYED));
                const UINT command = item.command;
                // The zoom keys are the window's own in every dialog: shown, not bound again.
                if (!keys.isEmpty() && !IsZoomKey(QKeySequence(keys))) {
                    auto* shortcut = new QShortcut(QKeySequence(keys), dialog->Page(), nullptr,
                                                   nullptr, Qt::WidgetWithChildrenShortcut);
                    QObject::connect(frame_, &QObject::destroyed, shortcut, &QObject::deleteLater);
                    QObject::connect(shortcut, &QShortcut::activated, frame_, [this, command] {
                        PostMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0),
                                     0);
                    });
                }
                QObject::connect(action, &QAction::triggered, frame_, [this, action] {
                    // Menu commands arrive once the menu has closed, as on the device; an
                    // item's command may have been changed since (ModifyMenuW).
                    const auto chosen = static_cast<WORD>(action->data().toUInt());
                    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
                });
                actions_.push_back(action);
            }
            button->setMenu(popup);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setShortcut(QKeySequence()); // its mnemonic opens the menu instead
            QObject::connect(popup, &QMenu::aboutToHide, button,
                             [button] { button->MenuClosed(); });
            button->OpenOn(QKeySequence::mnemonic(button->text()), dialog->Page());
            if (!firstMenu)
                firstMenu = button;
        } else {
            SendCommandOnClick(button, entry.command);
        }
    }
    layout->addStretch(1);
    // F10 opens the first menu, as on a desktop menu bar.
    if (firstMenu)
        firstMenu->OpenOn(QKeySequence(Qt::Key_F10), dialog->Page());
    AttachTo(frame_);
}

// A button with its text (and a mnemonic no button before it took), placed after the others.
BarButton* MenuBarWindow::AddButton(LPCWSTR text, UINT command, bool enabled) {
    auto* button = new BarButton(frame_);
    button->setText(WithMnemonic(ToQString(text), takenOnBar_));
    // Reached by Tab as the last stops of the page, so that a keyboard user gets there too.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(dialog_->Units().X(24));
    button->setEnabled(enabled);
    button->setAccessibleName(ToQString(text));
    button->setAccessibleDescription(QStringLiteral("id %1").arg(command));
    button->setProperty("lexoraCommand", command);
    auto* layout = static_cast<QHBoxLayout*>(frame_->layout());
    // Before the stretch that keeps the buttons to the left, once the bar is made.
    const int stretch = layout->count() - 1;
    if (stretch >= 0 && layout->itemAt(stretch)->spacerItem() && !buttons_.empty())
        layout->insertWidget(stretch, button);
    else
        layout->addWidget(button);
    buttons_.push_back(button);
    return button;
}

void MenuBarWindow::SendCommandOnClick(QToolButton* button, UINT command) {
    QObject::connect(button, &QToolButton::clicked, frame_, [this, command] {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    });
}

LRESULT MenuBarWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The bar is its own menu: the handle names the window, so that a bar destroyed is known.
    if (message == SHCMBM_GETMENU)
        return reinterpret_cast<LRESULT>(reinterpret_cast<HMENU>(static_cast<HWND>(this)));
    if (message != TB_ADDBUTTONSW)
        return HWND__::ClassProc(message, wParam, lParam);
    const auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
    if (!added)
        return FALSE;
    for (WPARAM i = 0; i < wParam; ++i) {
        const TBBUTTON& entry = added[i];
        const auto* text = reinterpret_cast<LPCWSTR>(entry.iString);
        const UINT command = static_cast<UINT>(entry.idCommand);
        QToolButton* button =
            AddButton(text ? text : L"", command, (entry.fsState & TBSTATE_ENABLED) != 0);
        SendCommandOnClick(button, command);
    }
    return TRUE;
}

QToolButton* MenuBarWindow::ButtonFor(UINT command) const {
    for (QToolButton* button : buttons_)
        if (button->property("lexoraCommand").toUInt() == command)
            return button;
    return nullptr;
}

QAction* MenuBarWindow::ActionFor(UINT command) const {
    for (QAction* action : actions_)
        if (action->data().toUInt() == command)
            return action;
    return nullptr;
}

MenuBarWindow* MenuBarOf(HWND dialog) {
    if (!IsLive(dialog))
        return nullptr;
    for (HWND child : dialog->children)
        if (child->className == L"menu_worker" && IsLive(child))
            return static_cast<MenuBarWindow*>(child);
    return nullptr;
}

} // namespace win

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !win::IsLive(info->hDlg) ||
        !info->hDlg->IsDialog())
        return FALSE;
    static_cast<win::DialogWindow*>(info->hDlg)->ApplyShellFlags(info->dwFlags);
    return TRUE;
}

namespace {

QAction* MenuItem(HMENU menu, UINT id) {
    auto* window = reinterpret_cast<HWND>(menu);
    if (!win::IsLive(window) || window->className != L"menu_worker")
        return nullptr;
    return static_cast<win::MenuBarWindow*>(window)->ActionFor(id);
}

} // namespace

UINT EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    QAction* item = MenuItem(menu, id);
    if (!item)
        return 0xFFFFFFFF;
    const UINT before = item->isEnabled() ? MF_ENABLED : MF_GRAYED;
    item->setEnabled(!(flags & MF_GRAYED));
    return before;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newId, LPCWSTR text) {
    QAction* item = MenuItem(menu, position);
    if (!item || (flags & (MF_SEPARATOR | MF_POPUP)))
        return FALSE;
    item->setText(win::ToQString(text ? text : L""));
    item->setData(static_cast<UINT>(newId));
    item->setEnabled(!(flags & MF_GRAYED));
    return TRUE;
}

BOOL SHCreateMenuBar(PSHMENUBARINFO info) {
    if (!info || !win::IsLive(info->hwndParent) || !info->hwndParent->IsDialog())
        return FALSE;
    auto* dialog = static_cast<win::DialogWindow*>(info->hwndParent);
    const MenuBarTemplate* bar = win::FindMenuBarTemplate(static_cast<int>(info->nToolBarId));
    if (!bar && !(info->dwFlags & SHCMBF_EMPTYBAR))
        return FALSE;
    static const MenuBarTemplate empty{0, {}};
    auto* menuBar = new win::MenuBarWindow(dialog, bar ? *bar : empty);
    if (win::MenuBarWindow* previous = win::MenuBarOf(dialog))
        DestroyWindow(previous);
    dialog->children.push_back(menuBar);
    dialog->SetMenuBar(menuBar->Widget());
    if (info->dwFlags & SHCMBF_HIDDEN)
        menuBar->Widget()->hide();
    info->hwndMB = menuBar;
    return TRUE;
}

// There is no input panel on a desktop.
BOOL SHSipPreference(HWND, SIPSTATE) {
    return TRUE;
}

// The shell's activation and setting records only matter for the input panel: nothing to do.
BOOL SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD) {
    return TRUE;
}
BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) {
    return TRUE;
}

// The common controls are always there.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
    return classes ? TRUE : FALSE;
}

namespace {

bool HasScheme(const std::wstring& text) {
    const std::size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon < 2)
        return false; // none, or a drive letter
    for (std::size_t i = 0; i < colon; ++i) {
        const WCHAR c = text[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        const bool other =
            i > 0 && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.');
        if (!letter && !other)
            return false;
    }
    return true;
}

} // namespace

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (!info || !info->lpFile)
        return FALSE;
    if (info->lpVerb && *info->lpVerb && std::wstring(info->lpVerb) != L"open")
        return FALSE;
    const std::wstring file = info->lpFile;
    if (file.empty())
        return FALSE;
    QUrl url;
    if (HasScheme(file))
        url = QUrl(win::ToQString(file), QUrl::TolerantMode);
    else
        url = QUrl::fromLocalFile(
            QFile::decodeName(QByteArray::fromStdString(win::NativePath(file.c_str()))));
    if (!url.isValid())
        return FALSE;
    const std::wstring text = win::FromQString(url.toString());
    if (win::Attendant* attendant = win::CurrentAttendant())
        if (const std::optional<bool> opened = attendant->OpenWithShell(text))
            return *opened ? TRUE : FALSE;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return FALSE;
    return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    if (module || !buffer || size == 0)
        return 0;
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        buffer[0] = 0;
        return 0;
    }
    path[length] = 0;
    std::wstring wide = ole::WidePathFromNative(path);
    for (WCHAR& c : wide)
        if (c == L'/')
            c = L'\\';
    return static_cast<DWORD>(win::CopyText(wide, buffer, size));
}
