// The test hook: dialog actions, user input through the widgets, message box answers. It is
// the process's attendant from the moment it is loaded: test programs link it, the program never.
#include "platform/win_test/test_hook.h"

#include "platform/win/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/listview.h"
#include "platform/win/menu_bar.h"
#include "platform/win/program_window.h"
#include "platform/win/property_sheet.h"
#include "platform/win/window_preferences.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <cstdio>

// Qt's own delivery of a key's shortcut, as its test library uses it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep = false, ushort count = 1);
#include <deque>
#include <optional>
#include <sstream>
#include <utility>

namespace win::test {
namespace {

// The queue is a static inside the function, so it is built at the first call, whatever the order
// in which the program's global objects are set up. OnNextDialog adds at the back and
// DialogRunning takes from the front, so the action queued first meets the dialog that runs first.
std::deque<std::function<void(HWND)>>& Actions() {
    static std::deque<std::function<void(HWND)>> actions;
    return actions;
}

// An empty function means that no answer is set. TestAttendant reads this state through
// AnswersMessageBoxes, so the function itself serves as the switch and needs no flag beside it.
std::function<int(const MessageBoxSeen&)>& Answer() {
    static std::function<int(const MessageBoxSeen&)> answer;
    return answer;
}

bool unattended = false;

std::vector<MessageBoxSeen>& Seen() {
    static std::vector<MessageBoxSeen> seen;
    return seen;
}

std::function<bool(const std::wstring&)>& ShellCapture() {
    static std::function<bool(const std::wstring&)> capture;
    return capture;
}

std::function<std::wstring(const FileDialogSeen&)>& FileDialogAnswer() {
    static std::function<std::wstring(const FileDialogSeen&)> answer;
    return answer;
}

// Zero means that progress is not cancelled; CancelsProgressAt acts on values above zero.
long cancelAtStep = 0;
int progressWindowsMade = 0;
long lastProgressSteps = 0;
int waitCursorsSet = 0;

// Makes the program's window the active one, so that focus moves as it does for a user.
void Activate() {
    // Nothing happens without a visible window, or when it is active already, so callers need not
    // check first.
    ProgramWindow* window = ProgramWindow::Existing();
    if (!window || !window->isVisible() || window->isActiveWindow())
        return;
    window->activateWindow();
    // Activation is a request which the window system answers through events, so they must be
    // processed here for isActiveWindow() to turn true. After 500 ms the caller goes on with the
    // window as it is.
    QDeadlineTimer deadline(500);
    while (!window->isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The offscreen platform has no window manager whose late answers need awaiting, so
// AwaitStillWindow and Settle return at once there.
bool RealDisplay() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Notes when the program's window last changed its size or place.
class GeometryWatch : public QObject {
public:
    // The window is the parent and so deletes the watch with itself. The clock starts here because
    // changes before the watch existed are unknown: the first wait counts from this moment.
    explicit GeometryWatch(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
        sinceChange.start();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            sinceChange.restart();
        // The watch takes note and lets the event go on to the window; true would swallow the
        // resize or move.
        return false;
    }
    QElapsedTimer sinceChange;
};

// On a real display the window manager answers a change of the window's size or place a
// moment later, at times in steps: waits until the window has been still for a while since
// its last change (at once when it changed long ago).
void AwaitStillWindow(int stillMs = 100) {
    ProgramWindow* window = ProgramWindow::Existing();
    if (!window || !window->isVisible() || !RealDisplay())
        return;
    GeometryWatch* watch = nullptr;
    // A watch made by an earlier call is found among the window's children, so a window gets one
    // watch, and a new window after StartAfresh gets its own. The class has no Q_OBJECT macro,
    // hence dynamic_cast and not qobject_cast. A child of another kind leaves the pointer null and
    // the search goes on.
    for (QObject* child : window->children())
        if ((watch = dynamic_cast<GeometryWatch*>(child)))
            break;
    if (!watch)
        watch = new GeometryWatch(window);
    QDeadlineTimer deadline(2000);
    // Changes already waiting in the queue must restart the clock before it is read. If the last
    // change was 5000 ms ago and a resize is still queued, the loop below would otherwise see 5000
    // >= 100 and end at once.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A change during the wait starts the count again: with 100 ms of stillness asked, a move
    // arriving after 60 ms puts the end at about 160 ms. The deadline ends the wait after 2000 ms
    // even if the window keeps changing.
    while (watch->sinceChange.elapsed() < stillMs && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The window manager places, frames and activates the window a moment after it is shown: a
// user acts on the window as it then is.
void Settle() {
    ProgramWindow* window = ProgramWindow::Existing();
    if (!window || !window->isVisible() || !RealDisplay())
        return;
    QDeadlineTimer deadline(2000);
    // windowHandle() is null until the widget has a native window, so it is tested before
    // isExposed().
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Activation comes after the window is exposed, and the wait for stillness comes last, so that
    // it also covers changes which the activation brings.
    Activate();
    AwaitStillWindow();
}

// A widget built of several parts may name one of them as its focus proxy. Keys have to go to that
// part, since events sent straight to a widget are not passed on to its proxy. A control that is
// no longer live gives null, which the callers take as nothing to do.
QWidget* FocusTarget(HWND control) {
    if (!IsLive(control))
        return nullptr;
    QWidget* widget = control->Widget();
    return widget->focusProxy() ? widget->focusProxy() : widget;
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (!target)
        return;
    // As the window system delivers a key: a shortcut first.
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text))
        return;
    // This point is reached when no shortcut took the key. A key that a shortcut did take, such as
    // Ctrl+0 in a window given the zoom keys, sends neither press nor release. sendEvent delivers
    // before it returns, so the events can live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

int QtKey(int virtualKey) {
    switch (virtualKey) {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_DELETE:
        return Qt::Key_Delete;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_F10:
        return Qt::Key_F10;
    case VK_OEM_PLUS:
        return Qt::Key_Plus;
    case VK_OEM_MINUS:
        return Qt::Key_Minus;
    default:
        // Letters and digits have the same codes on both sides, their ASCII values: 'A' is 0x41 as
        // a virtual key and as Qt::Key_A. Keys outside that range need a case above, because Qt
        // numbers its special keys differently.
        return virtualKey;
    }
}

// A mouse button press and release at a point of the widget; the press first gives the focus
// as a tap does.
void MouseClick(QWidget* widget, QPoint at, bool twice = false) {
    if (!widget)
        return;
    Activate();
    // The focus goes to the nearest widget, from the clicked one up to its window, that accepts it
    // by clicking. A click on the viewport of a list can thus focus the list around it. The search
    // stops at the window, after trying it too.
    for (QWidget* taker = widget; taker; taker = taker->parentWidget()) {
        if (taker->focusPolicy() & Qt::ClickFocus) {
            taker->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (taker->isWindow())
            break;
    }
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    // The buttons argument is the state after the event: the left button is down after a press and
    // none is after the release. The button that caused the event is the left one in both cases.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt reports a double click as press, release, double click, release, with the double click in
    // place of a second press. Whatever answers a single click therefore runs first, as it does
    // for a user.
    if (twice) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// A check box can be wider than its mark and label, and a click in the middle of the widget may
// then fall beside both. The centre of the indicator hits it at any width; the style is asked
// because the indicator's place depends on it.
QPoint ClickPoint(QWidget* widget) {
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        const QRect indicator =
            check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
        return indicator.center();
    }
    return widget->rect().center();
}

} // namespace

// What the window system asks of the person at the desk, answered as the test set it.
class TestAttendant : public Attendant {
public:
    // The next queued action runs once the dialog's modal loop runs.
    void DialogRunning(HWND dialog) override {
        // The action leaves the queue now, before it runs: a dialog that it opens in turn takes
        // the next one. It is moved out before pop_front, which destroys the element.
        if (Actions().empty() || !IsLive(dialog))
            return;
        std::function<void(HWND)> action = std::move(Actions().front());
        Actions().pop_front();
        // The zero timer fires when the event loop next runs, which is inside the dialog. The
        // dialog's widget is the timer's context, so the action is dropped if the widget is
        // destroyed first. Settle processes events, during which the dialog may end, hence the
        // second check that it is live.
        QTimer::singleShot(0, dialog->Widget(), [dialog, action] {
            Settle();
            if (IsLive(dialog))
                action(dialog);
        });
    }
    bool AnswersMessageBoxes() const override { return static_cast<bool>(Answer()); }
    int AnswerFor(const MessageBoxSeen& box) override { return Answer() ? Answer()(box) : IDOK; }
    bool Unattended() const override { return unattended; }
    void MessageBoxAnswered(const MessageBoxSeen& box) override { Seen().push_back(box); }
    // nullopt says that no answer is set, which differs from an answer the function gives. The
    // check also has to come before the call, since calling an empty std::function throws.
    std::optional<std::wstring> AnswerFileDialog(const FileDialogSeen& dialog) override {
        if (!FileDialogAnswer())
            return std::nullopt;
        return FileDialogAnswer()(dialog);
    }
    std::optional<bool> OpenWithShell(const std::wstring& url) override {
        if (!ShellCapture())
            return std::nullopt;
        return ShellCapture()(url);
    }
    // The step count starts over with a new progress window, so LastProgressSteps speaks of the
    // latest one. The count of windows goes on until ProgressWindowsMade reads it.
    void ProgressWindowMade() override {
        ++progressWindowsMade;
        lastProgressSteps = 0;
    }
    // The step is noted before the decision, so the step that cancels is counted too. With
    // cancelAtStep at 3, steps 1 and 2 go on and 3 cancels. The comparison is >= so that a count
    // jumping from 2 to 5 still cancels.
    bool CancelsProgressAt(long done) override {
        lastProgressSteps = done;
        return cancelAtStep > 0 && done >= cancelAtStep;
    }
    void WaitCursorSet() override { ++waitCursorsSet; }
};

// The order of these two definitions matters: objects in one file are initialised from top to
// bottom, and the attendant must exist before it is handed over.
TestAttendant attendant;
// The initialiser is there for its side effect: the comma expression calls SetAttendant while the
// program loads, before main, and then yields true so that there is a value to store.
const bool attending = (SetAttendant(&attendant), true);

// ---- The hook ----------------------------------------------------------------------------------

void OnNextDialog(std::function<void(HWND dialog)> action) {
    // One action serves one dialog. A test queues it before the call that opens the dialog,
    // because that call may not return until the dialog is closed; several dialogs in a row need
    // one action for each, in the order in which they open.
    Actions().push_back(std::move(action));
}

std::size_t PendingDialogActions() {
    // An action is counted until its dialog begins to run. A number above zero at the end of a
    // test thus tells that fewer dialogs ran than actions were queued.
    return Actions().size();
}

void ClearDialogActions() {
    Actions().clear();
}

// Null when there is no program window or it shows no page.
HWND TopDialog() {
    ProgramWindow* window = ProgramWindow::Existing();
    ProgramPage* top = window ? window->Top() : nullptr;
    return top ? top->Handle() : nullptr;
}

void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    AwaitStillWindow(); // and, on a real display, the window manager's answers
}

void Focus(HWND control) {
    QWidget* target = FocusTarget(control);
    if (!target)
        return;
    // The window is activated first, since the application's focus widget follows setFocus() only
    // in the active window; TypeKeys and ListFindFocused read that widget.
    Activate();
    target->setFocus(Qt::MouseFocusReason);
}

namespace {

// Each character a key of its own (one beyond 16 bits too, as the pair of UTF-16 units its key
// event carries); a line break is Return.
void TypeInto(QWidget* target, std::wstring_view text) {
    for (WCHAR c : text) {
        // Dropping the carriage return makes a Windows line break a single Return: "a\r\nb" is
        // sent as a, Return, b.
        if (c == L'\r')
            continue;
        if (c == L'\n')
            SendKey(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else {
            const auto point = static_cast<char32_t>(c); // WCHAR holds a whole code point here
            // The key code is 0 because the character travels as the event's text, which is what
            // edit fields insert. A character thus needs no entry in QtKey.
            SendKey(target, 0, Qt::NoModifier, QString::fromUcs4(&point, 1));
        }
    }
}

} // namespace

void TypeText(HWND control, std::wstring_view text) {
    QWidget* target = FocusTarget(control);
    if (!target)
        return;
    Focus(control);
    const bool multiLine = qobject_cast<QPlainTextEdit*>(target) != nullptr;
    // Typing adds to what the field holds, so the cursor first goes to the end. In a multi-line
    // field End stops at the end of the line, and Ctrl+End is needed to reach the end of the text.
    SendKey(target, Qt::Key_End, multiLine ? Qt::ControlModifier : Qt::NoModifier, QString());
    TypeInto(target, text);
}

// Unlike TypeText this names no control and moves no cursor. A character that comes while no
// widget has the focus is dropped.
void TypeKeys(std::wstring_view text) {
    Activate();
    // Each key to the widget that has the focus then: a key may move it (into a find field).
    for (std::size_t i = 0; i < text.size(); ++i)
        if (QWidget* target = QApplication::focusWidget())
            TypeInto(target, text.substr(i, 1));
}

void ReplaceText(HWND control, std::wstring_view text) {
    QWidget* target = FocusTarget(control);
    if (!target)
        return;
    Focus(control);
    // Select all and Delete clear the field as a user would, so it passes through its empty and
    // partly typed states, and whatever listens for changes sees them. Empty text leaves the field
    // cleared.
    SendKey(target, Qt::Key_A, Qt::ControlModifier, QString());
    SendKey(target, Qt::Key_Delete, Qt::NoModifier, QString());
    TypeInto(target, text);
}

void PressKey(int virtualKey, HWND control, bool shift, bool ctrl, bool alt) {
    // The target is the given control; without one it is the open popup, such as a menu; and
    // failing both, the widget with the focus. A control that is no longer live also falls through
    // to the focus widget.
    QWidget* target = control ? FocusTarget(control) : QApplication::activePopupWidget();
    // With a popup open the window is left as it is, because activating it could close the popup
    // before the key arrives.
    if (!QApplication::activePopupWidget())
        Activate();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        return;
    int key = QtKey(virtualKey);
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (shift)
        modifiers |= Qt::ShiftModifier;
    if (ctrl)
        modifiers |= Qt::ControlModifier;
    if (alt)
        modifiers |= Qt::AltModifier;
    // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still set. Code
    // that moves the focus backwards looks for that key.
    if (key == Qt::Key_Tab && shift)
        key = Qt::Key_Backtab;
    // The text is what a widget would insert for the key. Return, Space, Escape and Tab are
    // settled before the test for Ctrl and Alt, so Ctrl+Return still carries its character, while
    // Ctrl+A carries none and types nothing. 'A' gives "a", or "A" with shift. Other keys, digits
    // and arrows among them, carry no text.
    QString text;
    if (key == Qt::Key_Return)
        text = QStringLiteral("\r");
    else if (key == Qt::Key_Space)
        text = QStringLiteral(" ");
    else if (key == Qt::Key_Escape)
        text = QString(QChar(0x1b));
    else if (key == Qt::Key_Tab)
        text = QStringLiteral("\t");
    else if (ctrl || alt)
        text.clear();
    else if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = shift ? QString(QChar(key)) : QString(QChar(key)).toLower();
    SendKey(target, key, modifiers, text);
}

std::vector<std::wstring> OpenMenuItems() {
    std::vector<std::wstring> items;
    // The cast gives null when no popup is open and also when the popup is not a menu, such as the
    // list of a combo box; the result is then empty.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items.push_back(FromQString(action->text()));
    return items;
}

void Click(HWND control) {
    if (!IsLive(control))
        return;
    QWidget* widget = control->Widget();
    MouseClick(widget, ClickPoint(widget));
}

void DoubleClick(HWND control) {
    if (!IsLive(control))
        return;
    QWidget* widget = control->Widget();
    MouseClick(widget, ClickPoint(widget), true);
}

// Without a visible button the call prints to stderr and returns, so a test that waits for the
// dialog to end has a hint of why it does not.
void ClickDone(HWND dialog) {
    DialogWindow* owner = DialogOf(dialog);
    if (!owner || !owner->DoneButton()->isVisible()) {
        std::fprintf(stderr, "win::test::ClickDone: the dialog has no OK in its caption\n");
        return;
    }
    MouseClick(owner->DoneButton(), owner->DoneButton()->rect().center());
}

void ClickMenuBarButton(HWND dialog, UINT command) {
    MenuBarWindow* bar = MenuBarOf(dialog);
    QToolButton* button = bar ? bar->ButtonFor(command) : nullptr;
    // A button that has a menu would open it instead of running a command. Its items are reached
    // through ClickMenuItem.
    if (!button || button->menu()) {
        std::fprintf(stderr, "win::test::ClickMenuBarButton: no plain button %u\n", command);
        return;
    }
    MouseClick(button, button->rect().center());
}

void ClickMenuItem(HWND dialog, UINT command) {
    MenuBarWindow* bar = MenuBarOf(dialog);
    QAction* action = bar ? bar->ActionFor(command) : nullptr;
    if (!action) {
        std::fprintf(stderr, "win::test::ClickMenuItem: no menu item %u\n", command);
        return;
    }
    // The action is triggered directly and no menu opens on the screen. The events are then
    // processed so that work the command has posted is done on return.
    action->trigger();
    ProcessEvents();
}

std::wstring MenuItemText(HWND dialog, UINT command) {
    MenuBarWindow* bar = MenuBarOf(dialog);
    QAction* action = bar ? bar->ActionFor(command) : nullptr;
    return action ? FromQString(action->text()) : std::wstring();
}

bool MenuItemEnabled(HWND dialog, UINT command) {
    MenuBarWindow* bar = MenuBarOf(dialog);
    QAction* action = bar ? bar->ActionFor(command) : nullptr;
    return action && action->isEnabled();
}

namespace {

ListViewWindow* ListOf(HWND list) {
    // The class name is checked because the cast below is static: a handle of another kind of
    // control would be read as a list.
    if (!IsLive(list) || list->className != WC_LISTVIEWW)
        return nullptr;
    auto* view = static_cast<ListViewWindow*>(list);
    // Pending rows are flushed before the caller counts or measures rows through the tree.
    view->FlushPendingRows();
    return view;
}

QPoint RowPoint(ListViewWindow* list, int row) {
    QTreeView* tree = list->Tree();
    const int count = tree->model()->rowCount();
    // A row out of range, such as -1, stands for a click on the empty part of the list. With a
    // viewport 200 high and the last row ending at 100, the point is at 103. If that row ends at
    // 198, then 201 does not fit and the point stays at 198, near the bottom edge.
    if (row < 0 || row >= count) {
        // Below the last row, or at the bottom of the view when the rows fill it.
        int y = tree->viewport()->height() - 2;
        if (count > 0) {
            const QRect last = list->RowRect(count - 1);
            if (last.bottom() + 3 < tree->viewport()->height())
                y = last.bottom() + 3;
        }
        return QPoint(4, y);
    }
    // Scrolling comes first, since the row's rectangle is in viewport coordinates and changes with
    // the scroll position.
    tree->scrollTo(tree->model()->index(row, 0));
    const QRect area = list->RowRect(row);
    // The point is 8 pixels inside the row's left end, but not past the middle of the viewport: a
    // viewport 10 wide gives 5.
    return QPoint(std::min(area.left() + 8, tree->viewport()->width() / 2), area.center().y());
}

} // namespace

void ClickListRow(HWND list, int row) {
    // The viewport gets the click because it is the widget that takes the mouse in an item view,
    // and RowPoint counts in its coordinates.
    if (ListViewWindow* view = ListOf(list))
        MouseClick(view->Tree()->viewport(), RowPoint(view, row));
}

void DoubleClickListRow(HWND list, int row) {
    if (ListViewWindow* view = ListOf(list))
        MouseClick(view->Tree()->viewport(), RowPoint(view, row), true);
}

void ClickListHeader(HWND list, int column) {
    ListViewWindow* view = ListOf(list);
    if (!view)
        return;
    QHeaderView* header = view->Tree()->header();
    // The middle of the section keeps clear of its edges, where a press would begin a change of
    // width. A column at 100 that is 60 wide is clicked at 130. The position already allows for
    // sideways scrolling.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    MouseClick(header->viewport(), QPoint(x, header->viewport()->height() / 2));
    ProcessEvents();
}

int ListSortArrow(HWND list, int column) {
    ListViewWindow* view = ListOf(list);
    if (!view)
        return 0;
    const QHeaderView* header = view->Tree()->header();
    // Zero stands for no arrow at this column, whether the header shows none or shows it at
    // another column; otherwise 1 is ascending and -1 descending.
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() != column)
        return 0;
    return header->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : -1;
}

bool ListFindShown(HWND list) {
    ListViewWindow* view = ListOf(list);
    // isHidden() asks about the field's own state. isVisible() would also be false whenever the
    // window around it is not shown.
    return view && view->FindField() && !view->FindField()->isHidden();
}

std::wstring ListFindText(HWND list) {
    ListViewWindow* view = ListOf(list);
    return view && view->FindField() ? FromQString(view->FindField()->text()) : std::wstring();
}

std::wstring ListEmptyText(HWND list) {
    ListViewWindow* view = ListOf(list);
    return view ? FromQString(view->EmptyTextShown()) : std::wstring();
}

bool ListFindFocused(HWND list) {
    ListViewWindow* view = ListOf(list);
    return view && view->FindField() && QApplication::focusWidget() == view->FindField();
}

std::wstring ListFindName(HWND list) {
    ListViewWindow* view = ListOf(list);
    return view && view->FindField() ? FromQString(view->FindField()->accessibleName())
                                     : std::wstring();
}

std::wstring ListFindPlaceholder(HWND list) {
    ListViewWindow* view = ListOf(list);
    return view && view->FindField() ? FromQString(view->FindField()->placeholderText())
                                     : std::wstring();
}

void TurnWheel(HWND control, int notches, bool withControl) {
    if (!IsLive(control))
        return;
    Activate();
    // The widget under the pointer; the parts of a combo box or a date edit (their line edits)
    // leave the wheel to it.
    QWidget* widget = control->Widget();
    const QPoint middle = widget->rect().center();
    // childAt gives the innermost child at the point, or null when the control has none there.
    QWidget* target = widget->childAt(middle) ? widget->childAt(middle) : widget;
    // The climb starts at that child and includes the control itself, but goes no further up.
    for (QWidget* up = target; up && up != widget->parentWidget(); up = up->parentWidget())
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up)) {
            target = up;
            break;
        }
    // Sent as the window system sends it: the widget passes it on to its parents while none
    // accepts it.
    const QPointF at(target->mapFrom(widget, middle));
    // A notch is 120 units, so two notches send 240, which ZoomWheel, when Ctrl is held, takes as
    // two steps. Positive turns are away from the user.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      withControl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is marked as coming from the window system, which Qt's own test header makes
    // possible; an event built in code does not count as such by itself.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(target, &wheel);
    ProcessEvents();
}

void TurnWheelOverSheetTabs(HWND sheet, int notches, bool focusTabs) {
    if (!IsLive(sheet))
        return;
    Activate();
    auto* tabs = sheet->Widget()->findChild<QTabBar*>();
    if (!tabs)
        return;
    // The tab bar can be tried both with the focus and without it, since a widget may treat the
    // wheel differently in the two cases.
    if (focusTabs)
        tabs->setFocus(Qt::TabFocusReason);
    const QPointF at(tabs->rect().center());
    QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(tabs, &wheel);
    ProcessEvents();
}

void ChooseComboItem(HWND combo, int index) {
    if (!IsLive(combo) || combo->className != WC_COMBOBOXW)
        return;
    QComboBox* box = static_cast<ComboWindow*>(combo)->Combo();
    // An index out of range leaves the box as it was, without opening its list.
    if (index < 0 || index >= box->count())
        return;
    Focus(combo);
    // The list has to be open before its item can be scrolled to and measured. The item's index is
    // built from the box's own column and root, so that it is the row which the box counts as this
    // index.
    box->showPopup();
    QAbstractItemView* view = box->view();
    const QModelIndex item = view->model()->index(index, box->modelColumn(), view->rootIndex());
    view->scrollTo(item);
    const QPoint at = view->visualRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
    // Choosing an item normally closes the list; if it is still open, it is closed here so that no
    // popup is left to catch the next input.
    if (view->isVisible())
        box->hidePopup();
    ProcessEvents();
}

void PickDate(HWND picker, int year, int month, int day) {
    if (!IsLive(picker) || picker->className != DATETIMEPICK_CLASSW)
        return;
    auto* window = static_cast<DatePickerWindow*>(picker);
    // setDate works on a disabled field too, so this check keeps the call to what a user could do.
    if (!window->DateEdit()->isEnabled())
        return;
    Focus(picker);
    // The date is set in one step and not typed part by part, which spares the dates in between.
    // QDateEdit ignores a date that does not exist, such as 30 February.
    window->DateEdit()->setDate(QDate(year, month, day));
}

void SetPickerChecked(HWND picker, bool checked) {
    if (!IsLive(picker) || picker->className != DATETIMEPICK_CLASSW)
        return;
    QCheckBox* check = static_cast<DatePickerWindow*>(picker)->CheckBox();
    // A click toggles the box, so it is sent only when the state has to change. The pointer is
    // null for a picker without a check box.
    if (!check || check->isChecked() == checked)
        return;
    MouseClick(check, ClickPoint(check));
}

void SelectSheetPage(HWND sheet, int index) {
    ShowSheetPage(sheet, index);
}

void CloseProgramWindow() {
    if (ProgramWindow* window = ProgramWindow::Existing())
        window->close();
    ProcessEvents();
}

void ResizeProgramWindow(int widthChange, int heightChange) {
    ProgramWindow* window = ProgramWindow::Existing();
    if (!window)
        return;
    const QSize wanted(window->width() + widthChange, window->height() + heightChange);
    AwaitStillWindow();
    window->resize(wanted);
    // The loop body runs at least once, because size() can equal the wanted size right after
    // resize() while the events that follow from it are still waiting. The deadline covers a
    // window manager that grants another size.
    QDeadlineTimer deadline(2000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (window->size() != wanted && !deadline.hasExpired());
    AwaitStillWindow();
}

void MoveProgramWindow(int right, int down) {
    ProgramWindow* window = ProgramWindow::Existing();
    if (!window)
        return;
    const QPoint wanted = window->pos() + QPoint(right, down);
    AwaitStillWindow();
    window->move(wanted);
    // As with resizing, the events are processed at least once, and the deadline ends the wait if
    // the window is put elsewhere.
    QDeadlineTimer deadline(2000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (window->pos() != wanted && !deadline.hasExpired());
    AwaitStillWindow();
}

void StartAfresh() {
    // Changes still on their way to the old window are taken in before it is discarded.
    AwaitStillWindow();
    ProgramWindow::Discard();
    QCoreApplication::processEvents();
}

void KeepPreferences(bool keep) {
    KeepWindowPreferences(keep);
}

RECT ScreenWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // QRect's right and bottom are the last pixels inside, while those of a RECT lie just past the
    // end, hence the + 1: an area from 0 that is 1920 wide has right() 1919 and gives 1920.
    // Without a screen the empty QRect has right() -1, so the result is all zeros.
    return RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
}

void DragColumnEdge(HWND list, int column, int change) {
    QTreeView* tree = IsLive(list) && list->className == WC_LISTVIEWW
                          ? static_cast<ListViewWindow*>(list)->Tree()
                          : nullptr;
    if (!tree)
        return;
    QHeaderView* header = tree->header();
    QWidget* area = header->viewport();
    // This is the column's last pixel, within the strip where the header takes hold of an edge: a
    // column at 0 that is 100 wide is gripped at 99. A change of 30 drags it to 129, and a
    // negative change makes the column narrower.
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const QPoint from(edge, header->height() / 2);
    const QPoint to(edge + change, from.y());
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    // The pointer first moves to the edge with no button down, as a real one would before
    // pressing. The moves name no button as their cause; the second one reports the left button as
    // held, which makes it a drag.
    send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ProcessEvents();
}

void AnswerMessageBoxes(std::function<int(const MessageBoxSeen&)> answer) {
    Answer() = std::move(answer);
}

void StopAnsweringMessageBoxes() {
    Answer() = nullptr;
}

void RunUnattended() {
    // Nothing in this file sets it back, Reset included, so it holds for the rest of the process.
    unattended = true;
}

std::vector<MessageBoxSeen> MessageBoxesSeen() {
    // The caller gets a copy, which later message boxes do not change.
    return Seen();
}

void ClearMessageBoxesSeen() {
    Seen().clear();
}

void CaptureShellOpen(std::function<bool(const std::wstring& url)> open) {
    ShellCapture() = std::move(open);
}

void StopCapturingShellOpen() {
    ShellCapture() = nullptr;
}

void AnswerFileDialogs(std::function<std::wstring(const FileDialogSeen&)> answer) {
    FileDialogAnswer() = std::move(answer);
}

void StopAnsweringFileDialogs() {
    FileDialogAnswer() = nullptr;
}

void CancelProgressAtStep(long step) {
    // Zero or a negative step turns the cancelling off. The setting outlasts a progress window and
    // applies to the next one too.
    cancelAtStep = step;
}

int ProgressWindowsMade() {
    // Reading sets the count back to zero, so a second call tells of windows made since the first.
    return std::exchange(progressWindowsMade, 0);
}

long LastProgressSteps() {
    return lastProgressSteps;
}

int WaitCursorsSet() {
    // This count is not set back by reading, unlike ProgressWindowsMade. To learn what one
    // operation did, compare the values before and after it.
    return waitCursorsSet;
}

bool WaitCursorShown() {
    // The application is checked first because the override cursor belongs to it; overrideCursor()
    // is null when none is set.
    return HaveApplication() && QGuiApplication::overrideCursor() &&
           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

namespace {

// A code has a meaning only together with the kind of control: BN_CLICKED and STN_CLICKED are both
// 0. The kind is therefore settled first, and null means that there is no name for the pair.
const char* CommandCodeName(HWND control, WORD code) {
    if (!control)
        return nullptr;
    const std::wstring& kind = control->className;
    if (kind == WC_BUTTONW)
        return code == BN_CLICKED ? "BN_CLICKED" : nullptr;
    if (kind == WC_STATICW)
        return code == STN_CLICKED ? "STN_CLICKED" : nullptr;
    if (kind == WC_EDITW) {
        switch (code) {
        case EN_SETFOCUS:
            return "EN_SETFOCUS";
        case EN_KILLFOCUS:
            return "EN_KILLFOCUS";
        case EN_CHANGE:
            return "EN_CHANGE";
        case EN_UPDATE:
            return "EN_UPDATE";
        default:
            return nullptr;
        }
    }
    if (kind == WC_COMBOBOXW) {
        switch (code) {
        case CBN_SELCHANGE:
            return "CBN_SELCHANGE";
        case CBN_SETFOCUS:
            return "CBN_SETFOCUS";
        case CBN_KILLFOCUS:
            return "CBN_KILLFOCUS";
        case CBN_EDITCHANGE:
            return "CBN_EDITCHANGE";
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// These codes differ from one another across the controls, so the number alone is enough here.
const char* NotifyCodeName(UINT code) {
    switch (code) {
    case LVN_ITEMCHANGED:
        return "LVN_ITEMCHANGED";
    case LVN_ITEMACTIVATE:
        return "LVN_ITEMACTIVATE";
    case LVN_COLUMNCLICK:
        return "LVN_COLUMNCLICK";
    case LVN_FINDCHANGED:
        return "LVN_FINDCHANGED";
    case DTN_DATETIMECHANGE:
        return "DTN_DATETIMECHANGE";
    case PSN_SETACTIVE:
        return "PSN_SETACTIVE";
    case PSN_KILLACTIVE:
        return "PSN_KILLACTIVE";
    case PSN_APPLY:
        return "PSN_APPLY";
    case PSN_RESET:
        return "PSN_RESET";
    default:
        return nullptr;
    }
}

const char* MessageName(UINT message) {
    switch (message) {
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_SETTEXT:
        return "WM_SETTEXT";
    case WM_GETTEXT:
        return "WM_GETTEXT";
    case WM_PAINT:
        return "WM_PAINT";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_SETTINGCHANGE:
        return "WM_SETTINGCHANGE";
    case WM_GETFONT:
        return "WM_GETFONT";
    case WM_INITDIALOG:
        return "WM_INITDIALOG";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    default:
        return nullptr;
    }
}

} // namespace

std::string DescribeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    std::ostringstream out;
    if (message == WM_COMMAND) {
        HWND control = reinterpret_cast<HWND>(lParam);
        const WORD id = LOWORD(wParam);
        // An id of -1, as static controls often have, arrives cut to 16 bits as 0xFFFF and is
        // written as -1 again.
        out << "WM_COMMAND " << (id == 0xFFFF ? -1 : static_cast<int>(id));
        const WORD code = HIWORD(wParam);
        // The control is looked into only while it is live. A click on button 1 reads "WM_COMMAND
        // 1 BN_CLICKED". A menu command has no control and code 0 and reads "WM_COMMAND 1";
        // without a control but with code 1 it becomes "WM_COMMAND 1 code 1".
        if (const char* name = CommandCodeName(IsLive(control) ? control : nullptr, code))
            out << ' ' << name;
        else if (code != 0 || control)
            out << " code " << code;
        return out.str();
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        out << "WM_NOTIFY " << static_cast<long long>(wParam);
        if (!header)
            return out.str();
        // A code without a name is written as a signed number, since the common notification codes
        // are negative values held in an unsigned field.
        if (const char* name = NotifyCodeName(header->code))
            out << ' ' << name;
        else
            out << " code " << static_cast<int>(header->code);
        // The header is the first member of the larger structures, and its code tells which of
        // them lParam points to. A cast must therefore stay in the branch of its own code. A row
        // that becomes focused and selected reads "LVN_ITEMCHANGED item 2 state 0->3".
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            out << " item " << change->iItem << " state " << change->uOldState << "->"
                << change->uNewState;
        } else if (header->code == LVN_ITEMACTIVATE) {
            out << " item " << reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        } else if (header->code == LVN_COLUMNCLICK) {
            out << " column " << reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
        } else if (header->code == LVN_FINDCHANGED) {
            out << " \""
                << ToQString(reinterpret_cast<const NMLVFINDCHANGEW*>(lParam)->pszText)
                       .toStdString()
                << "\"";
        } else if (header->code == DTN_DATETIMECHANGE) {
            const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
            out << (change->dwFlags == static_cast<DWORD>(GDT_NONE) ? " none" : " valid");
        }
        return out.str();
    }
    // A message without a name shows its number in hexadecimal: 1024 becomes "message 0x400".
    if (const char* name = MessageName(message))
        out << name;
    else
        out << "message 0x" << std::hex << message;
    // The state is in the low word alone; the high word tells whether the window is minimised.
    if (message == WM_ACTIVATE)
        out << (LOWORD(wParam) == WA_INACTIVE ? " inactive" : " active");
    return out.str();
}

bool SaveScreenshot(const std::string& path) {
    ProgramWindow* window = ProgramWindow::Existing();
    if (!window || !window->isVisible())
        return false;
    // grab() draws the widgets into an image instead of copying the screen, so it works offscreen
    // and when other windows cover this one. The result is false if the file cannot be written.
    return window->grab().save(QString::fromStdString(path), "PNG");
}

std::wstring AccessibleName(HWND control) {
    // The name is read from the widget that takes the focus, since that is the one a screen reader
    // announces. The check for a live control comes first because FocusTarget gives null without
    // it.
    return IsLive(control) ? FromQString(FocusTarget(control)->accessibleName()) : std::wstring();
}

std::wstring AccessibleDescription(HWND control) {
    return IsLive(control) ? FromQString(FocusTarget(control)->accessibleDescription())
                           : std::wstring();
}

namespace {

// The editable text a reader finds at the control: the control's own, or a child's (the edit
// field of a combo box).
QAccessibleInterface* ReadersText(HWND control) {
    if (!IsLive(control))
        return nullptr;
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control->Widget());
    // The children are searched only when the control itself has no editable text; the first child
    // that has some is taken.
    if (reader && !reader->editableTextInterface())
        for (int i = 0; i < reader->childCount(); ++i)
            if (QAccessibleInterface* child = reader->child(i);
                child && child->editableTextInterface()) {
                reader = child;
                break;
            }
    // Both interfaces are required: the callers take the length from the text interface, and
    // WriteAsReader changes the text through the editable one.
    return reader && reader->editableTextInterface() && reader->textInterface() ? reader : nullptr;
}

} // namespace

std::wstring ReadAsReader(HWND control) {
    QAccessibleInterface* reader = ReadersText(control);
    if (!reader)
        return std::wstring();
    QAccessibleTextInterface* text = reader->textInterface();
    return FromQString(text->text(0, text->characterCount()));
}

bool WriteAsReader(HWND control, std::wstring_view text) {
    QAccessibleInterface* reader = ReadersText(control);
    if (!reader)
        return false;
    // The range from 0 to the character count covers the whole text, so it is replaced and not
    // added to. This goes through the accessibility interface without key events or a change of
    // focus.
    reader->editableTextInterface()->replaceText(
        0, reader->textInterface()->characterCount(),
        QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())));
    // True tells that an editable text was found and asked to change. ReadAsReader shows what the
    // field made of it.
    return true;
}

std::wstring ProgramWindowTitle() {
    ProgramWindow* window = ProgramWindow::Existing();
    return window ? FromQString(window->windowTitle()) : std::wstring();
}

RECT MenuBarButtonRect(HWND dialog, UINT command) {
    AwaitStillWindow();
    MenuBarWindow* bar = MenuBarOf(dialog);
    QToolButton* button = bar ? bar->ButtonFor(command) : nullptr;
    if (!button)
        return RECT{};
    // The corner is turned into screen coordinates, and adding the width and height gives the
    // RECT's outer bounds directly, with no + 1.
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    return RECT{origin.x(), origin.y(), origin.x() + button->width(),
                origin.y() + button->height()};
}

RECT ProgramWindowFrame() {
    AwaitStillWindow();
    ProgramWindow* window = ProgramWindow::Existing();
    if (!window)
        return RECT{};
    // The frame includes the title bar and borders which the window manager adds, so it can be
    // larger than the window's own size.
    const QRect frame = window->frameGeometry();
    return RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One place more than the length holds the closing null that GetWindowTextW writes. The string
    // is then cut to the number of characters copied: a text of 5 uses a buffer of 6 and ends with
    // a size of 5.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ListCellText(HWND list, int row, int column) {
    // The buffer holds 999 characters and the closing null; longer cell text is cut. It starts
    // zeroed, so it reads as empty if the message writes nothing into it.
    WCHAR text[1000] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1000;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

namespace {

QTreeView* LaidOutTree(HWND list) {
    if (!IsLive(list) || list->className != WC_LISTVIEWW)
        return nullptr;
    // Layout that is still due is done first, since the callers measure columns and scroll ranges,
    // which would otherwise be those from before the last change.
    ProcessEvents();
    return static_cast<ListViewWindow*>(list)->Tree();
}

} // namespace

bool ListScrollsSideways(HWND list) {
    QTreeView* tree = LaidOutTree(list);
    // The scroll bar has a range above zero when the columns are wider than the viewport.
    return tree && tree->horizontalScrollBar()->maximum() > 0;
}

bool ListHeaderTextFits(HWND list, int column) {
    QTreeView* tree = LaidOutTree(list);
    if (!tree || tree->isHeaderHidden())
        return false;
    QHeaderView* header = tree->header();
    const QString text = tree->model()->headerData(column, Qt::Horizontal).toString();
    // The style's margin counts on both sides of the text: a text 60 wide with a margin of 4 needs
    // 68, which fits a column of 70 but not one of 65.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(text) + 2 * margin <=
           header->sectionSize(column);
}

int ListColumnsWidth(HWND list) {
    QTreeView* tree = LaidOutTree(list);
    return tree ? tree->header()->length() : 0;
}

int ListViewportWidth(HWND list) {
    QTreeView* tree = LaidOutTree(list);
    return tree ? tree->viewport()->width() : 0;
}

std::vector<std::vector<std::wstring>> ListRows(HWND list, int columns) {
    std::vector<std::vector<std::wstring>> rows;
    // Count and cells are asked for by list view messages, the interface the dialogs' code uses,
    // and not from the tree. Rows come in the list's present order, with as many cells as the
    // caller asks for.
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column)
            cells.push_back(ListCellText(list, row, column));
        rows.push_back(cells);
    }
    return rows;
}

void Reset() {
    // Dialog actions, message box answers and records, and the shell capture go back to their
    // first state. File dialog answers, the step that cancels progress and the counters are kept;
    // they have calls of their own.
    ClearDialogActions();
    StopAnsweringMessageBoxes();
    StopCapturingShellOpen();
    ClearMessageBoxesSeen();
}

} // namespace win::test
