// Window handles, sending and posting messages, and the functions every window answers.
#include "platform/win/window.h"

#include "platform/win/painting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cwchar>
#include <map>
#include <unordered_set>
#include <utility>

namespace {

// IsLive looks a handle up here by its pointer value alone, so a handle whose window has been
// deleted can still be tested without touching its memory.
std::unordered_set<HWND>& LiveWindows() {
    static std::unordered_set<HWND> windows;
    return windows;
}

// Deletes its window when the widget that carries it is deleted.
class WindowOwner : public QObject {
public:
    WindowOwner(HWND window, QWidget* widget) : QObject(widget), window_(window) {}
    ~WindowOwner() override {
        // Forgotten before the delete, so that the handle no longer counts as live while the
        // destructor runs. After DestroyWindowTree the entry is already gone and the erase does
        // nothing.
        win::ForgetWindow(window_);
        delete window_;
    }

private:
    HWND window_;
};

// Posted messages travel through Qt's event queue, so that they keep their order with each
// other and are delivered by whichever modal loop runs.
class PostedMessage : public QEvent {
public:
    PostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Type()), window(window), message(message), wParam(wParam), lParam(lParam) {}
    // The number is registered once and kept, so that the sender and customEvent compare the same
    // type.
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageQueue : public QObject {
public:
    void customEvent(QEvent* event) override {
        if (event->type() != PostedMessage::Type())
            return;
        auto* posted = static_cast<PostedMessage*>(event);
        // The window may have been destroyed between the posting and the delivery; its message is
        // then dropped.
        if (win::IsLive(posted->window))
            SendMessageW(posted->window, posted->message, posted->wParam, posted->lParam);
    }
};

// Made at the first post and moved to the application's thread, so that messages are delivered
// there whichever thread posted first. The application object must exist by then, which
// PostMessageW checks.
MessageQueue* Queue() {
    static MessageQueue* queue = nullptr;
    if (!queue) {
        queue = new MessageQueue;
        queue->moveToThread(QCoreApplication::instance()->thread());
    }
    return queue;
}

const char* const kWindowProperty = "lexoraWindow";

} // namespace

// The handle is live from here on, while Widget() belongs to the derived class, so nothing may
// send it a message until construction is complete.
HWND__::HWND__(std::wstring className, HWND parent, int id, DWORD style, DWORD exStyle)
    : className(std::move(className)), parent(parent), id(id), style(style), exStyle(exStyle),
      windowProc(&win::ClassWindowProc) {
    win::RegisterWindow(this);
}

HWND__::~HWND__() = default;

// Call it once for each window: every call adds an owner that deletes the window. The property is
// what WindowOfWidget finds, and the owner, as a child of the widget, needs no pointer kept to it.
void HWND__::AttachTo(QWidget* widget) {
    widget->setProperty(kWindowProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    new WindowOwner(this, widget);
}

std::wstring HWND__::Text() const {
    return win::FromQString(Widget()->windowTitle());
}

void HWND__::SetText(const std::wstring& text) {
    Widget()->setWindowTitle(win::ToQString(text));
}

// Text, SetText and FontHandle are virtual, so a control can change what these messages work on
// without handling them itself. Unhandled messages answer 0.
LRESULT HWND__::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        SetText(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
        return TRUE;
    case WM_GETTEXT:
        return win::CopyText(Text(), reinterpret_cast<LPWSTR>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text().size());
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FontHandle());
    case WM_PAINT:
        win::PaintDefault(this);
        return 0;
    default:
        return 0;
    }
}

// WM_DESTROY goes out while the widgets still exist. The deletion waits for the event loop because
// this call may come from one of the widget's own event handlers; until then the HWND__ stays in
// memory, though its handle is no longer live.
BOOL HWND__::Destroy() {
    QWidget* widget = Widget();
    win::DestroyWindowTree(this);
    widget->hide();
    widget->deleteLater();
    return TRUE;
}

HGDIOBJ__* HWND__::FontHandle() const {
    return win::FontObject(Widget()->font());
}

// The base Listening answers false, so only a parent whose class overrides it receives
// notifications.
bool HWND__::ParentListening() const {
    return alive && parent && win::IsLive(parent) && parent->Listening();
}

void HWND__::NotifyCommand(WORD code) {
    if (!ParentListening())
        return;
    // The id fills the low 16 bits and the code the high ones: id 5 with EN_CHANGE (0x0300) gives
    // wParam 0x03000005.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                 reinterpret_cast<LPARAM>(this));
}

// The parent handles the header before this returns, so it may live on the caller's stack. When
// the parent is not listening, the header stays unfilled and the answer is 0.
LRESULT HWND__::NotifyParent(NMHDR* header, UINT code) {
    if (!ParentListening())
        return 0;
    header->hwndFrom = this;
    header->idFrom = static_cast<UINT_PTR>(id);
    header->code = code;
    return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(id),
                        reinterpret_cast<LPARAM>(header));
}

namespace win {

// A WNDPROC is a plain function pointer; this one leads from it to the virtual ClassProc.
LRESULT ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window->ClassProc(message, wParam, lParam);
}

void RegisterWindow(HWND window) {
    LiveWindows().insert(window);
}

void ForgetWindow(HWND window) {
    LiveWindows().erase(window);
}

bool IsLive(HWND window) {
    return window && LiveWindows().count(window) != 0;
}

HWND WindowOfWidget(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(kWindowProperty);
        if (value.isValid()) {
            HWND window = reinterpret_cast<HWND>(value.value<quintptr>());
            // The nearest widget carrying the property decides. If its window is already destroyed
            // the answer is null, not a window further out.
            return IsLive(window) ? window : nullptr;
        }
    }
    return nullptr;
}

// The window hears WM_DESTROY before its children do, and stays live until they are all done, so
// their handlers can still send to it. No widget is touched here; Destroy hides and deletes its
// own afterwards.
void DestroyWindowTree(HWND window) {
    if (!IsLive(window))
        return;
    SendMessageW(window, WM_DESTROY, 0, 0);
    // Copied because each child erases itself from window->children as it ends, which would upset
    // a loop over the original.
    const std::vector<HWND> children = window->children;
    for (HWND child : children)
        DestroyWindowTree(child);
    window->alive = false;
    ForgetWindow(window);
    if (window->parent && IsLive(window->parent)) {
        auto& siblings = window->parent->children;
        std::erase(siblings, window);
    }
}

QString ToQString(LPCWSTR text) {
    return text ? QString::fromWCharArray(text) : QString();
}

QString ToQString(const std::wstring& text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::wstring FromQString(const QString& text) {
    return text.toStdWString();
}

// With "Hello" and a size of 4, three characters and the zero are written and the answer is 3. A
// size of 0 leaves no room even for the zero, so nothing is written.
int CopyText(const std::wstring& text, LPWSTR buffer, WPARAM size) {
    if (!buffer || size == 0)
        return 0;
    const std::size_t copied = text.size() < size - 1 ? text.size() : size - 1;
    std::wmemcpy(buffer, text.data(), copied);
    buffer[copied] = 0;
    return static_cast<int>(copied);
}

bool HaveApplication() {
    // A plain QCoreApplication does not count, since widgets need a QApplication; no application
    // at all gives false too.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace win

// ---- The window functions ------------------------------------------------------------------

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!win::IsLive(window))
        return 0;
    // Goes through windowProc rather than ClassProc, so that a subclassing procedure sees the
    // message first.
    return window->windowProc(window, message, wParam, lParam);
}

// Only the values of wParam and lParam are queued, so whatever they point to must still exist at
// delivery. The event queue takes ownership of the event.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!win::IsLive(window) || !QCoreApplication::instance())
        return FALSE;
    QCoreApplication::postEvent(Queue(), new PostedMessage(window, message, wParam, lParam));
    return TRUE;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    if (!procedure || !win::IsLive(window))
        return 0;
    // Calls the given procedure, not window->windowProc, so a subclassing procedure can pass a
    // message on to the one it replaced without calling itself.
    return procedure(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!win::IsLive(window))
        return 0;
    // The qualified name bypasses virtual dispatch: the base handling runs even where a class
    // overrides ClassProc, and such an override can call this without recursing.
    return window->HWND__::ClassProc(message, wParam, lParam);
}

LONG_PTR GetWindowLongW(HWND window, int index) {
    if (!win::IsLive(window))
        return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->windowProc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(GetModuleHandleW(nullptr));
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->parent);
    case GWL_ID:
        return window->id;
    // ShowWindow and EnableWindow change only the widget, so these two bits are taken from it and
    // not from the stored style. A stored WS_CHILD | WS_VISIBLE (0x50000000) on a hidden, enabled
    // widget reads as 0x40000000.
    case GWL_STYLE: {
        DWORD style = window->style & ~(WS_VISIBLE | WS_DISABLED);
        if (IsWindowVisible(window))
            style |= WS_VISIBLE;
        if (!IsWindowEnabled(window))
            style |= WS_DISABLED;
        return static_cast<LONG_PTR>(style);
    }
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case GWL_USERDATA:
        return window->userData;
    default:
        return window->DialogLong(index);
    }
}

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value) {
    if (!win::IsLive(window))
        return 0;
    // Read before the change; for GWL_STYLE it therefore includes the widget's current visible and
    // disabled bits.
    LONG_PTR previous = GetWindowLongW(window, index);
    switch (index) {
    case GWL_WNDPROC:
        // A value of 0 gives the class procedure back. ProcedureChanged follows the assignment, so
        // an override finds the new procedure in place.
        window->windowProc = value ? reinterpret_cast<WNDPROC>(value) : &win::ClassWindowProc;
        window->ProcedureChanged();
        break;
    case GWL_ID:
        window->id = static_cast<int>(value);
        break;
    case GWL_STYLE:
        // Only recorded: the widget is neither shown, hidden, enabled nor disabled by it.
        window->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        window->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_USERDATA:
        window->userData = value;
        break;
    default:
        return window->SetDialogLong(index, value);
    }
    return previous;
}

// Setting a name again replaces its data and releases the window's share of the old.
void SetWindowData(HWND window, LPCWSTR name, std::shared_ptr<void> data) {
    if (!win::IsLive(window) || !name)
        return;
    if (data)
        window->data[name] = std::move(data);
    else
        window->data.erase(name);
}

// The caller gets a share of its own, which keeps the data alive even if the name is cleared
// meanwhile.
std::shared_ptr<void> GetWindowData(HWND window, LPCWSTR name) {
    if (!win::IsLive(window) || !name)
        return nullptr;
    const auto found = window->data.find(name);
    return found == window->data.end() ? nullptr : found->second;
}

BOOL IsWindow(HWND window) {
    return win::IsLive(window);
}

HWND GetParent(HWND window) {
    return win::IsLive(window) ? window->parent : nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    if (!win::IsLive(window))
        return FALSE;
    QWidget* widget = window->Widget();
    // Qt also reports a widget as disabled when an ancestor is, so this can be true for a window
    // never disabled itself.
    const bool wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    return win::IsLive(window) && window->Widget()->isEnabled();
}

BOOL ShowWindow(HWND window, int command) {
    if (!win::IsLive(window))
        return FALSE;
    QWidget* widget = window->Widget();
    // isHidden asks about the widget's own state, so a control shown inside a hidden dialog still
    // counts as visible. Every command except SW_HIDE simply shows the widget.
    const bool wasVisible = !widget->isHidden();
    widget->setVisible(command != SW_HIDE);
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    return win::IsLive(window) && !window->Widget()->isHidden();
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size) {
    // Emptied first, so that a dead window, or a procedure that writes nothing, leaves the caller
    // an empty string.
    if (buffer && size > 0)
        buffer[0] = 0;
    if (size <= 0)
        return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) {
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

int GetClassNameW(HWND window, LPWSTR buffer, int size) {
    if (!win::IsLive(window) || size <= 0)
        return 0;
    return win::CopyText(window->className, buffer, static_cast<WPARAM>(size));
}

HWND SetFocus(HWND window) {
    // Must be read before the focus moves.
    HWND previous = GetFocus();
    if (win::IsLive(window)) {
        QWidget* target = window->Widget();
        if (target->focusProxy())
            target = target->focusProxy();
        target->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

HWND GetFocus() {
    if (!win::HaveApplication())
        return nullptr;
    // The focus may be on an inner widget that has no handle, so the search climbs to the window
    // around it.
    return win::WindowOfWidget(QApplication::focusWidget());
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!win::IsLive(window) || !rect)
        return FALSE;
    // Right and bottom lie one past the last pixel: a width of 200 gives right = 200, where
    // QRect::right() would say 199.
    const QRect area = window->Widget()->rect();
    *rect = RECT{0, 0, area.width(), area.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!win::IsLive(window) || !rect)
        return FALSE;
    QWidget* widget = window->Widget();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    *rect =
        RECT{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
    return TRUE;
}

// The painting is only scheduled here; UpdateWindow paints before it returns. A null rect means
// the whole widget.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
    if (!win::IsLive(window))
        return FALSE;
    if (rect)
        window->Widget()->update(
            QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        window->Widget()->update();
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (!win::IsLive(window))
        return FALSE;
    window->Widget()->repaint();
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    if (!win::IsLive(window))
        return FALSE;
    return window->Destroy();
}

namespace {

// The running timers of windows; each is a child of its window's widget, so it ends with it.
std::map<std::pair<HWND, UINT_PTR>, QTimer*>& Timers() {
    // Keyed by window and id together, because two windows may use the same timer id.
    static std::map<std::pair<HWND, UINT_PTR>, QTimer*> timers;
    return timers;
}

} // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    if (procedure || !win::IsLive(window) || !window->Widget() || !QCoreApplication::instance())
        return 0;
    // Inserts a null entry for a new id. The reference stays good because std::map does not move
    // its elements.
    QTimer*& kept = Timers()[{window, id}];
    if (!kept) {
        auto* timer = new QTimer(window->Widget());
        QObject::connect(timer, &QTimer::timeout, timer, [window, id] {
            if (win::IsLive(window))
                SendMessageW(window, WM_TIMER, id, 0);
        });
        // Removes the entry when the widget takes its timer with it. The pointer is compared
        // because a timer ended by KillTimer is deleted later, when SetTimer may already have put
        // a new one under the same key.
        QObject::connect(timer, &QObject::destroyed, [window, id, timer] {
            const auto found = Timers().find({window, id});
            if (found != Timers().end() && found->second == timer)
                Timers().erase(found);
        });
        kept = timer;
    }
    // Starting a running QTimer restarts it with the new interval.
    kept->start(static_cast<int>(elapse));
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    const auto found = Timers().find({window, id});
    if (found == Timers().end())
        return FALSE;
    QTimer* timer = found->second;
    // Erased at once, so that a SetTimer straight afterwards makes a new timer. The deletion is
    // put off because KillTimer may be called from the WM_TIMER handler, inside this timer's own
    // signal.
    Timers().erase(found);
    timer->stop();
    timer->deleteLater();
    return TRUE;
}

DWORD CharLowerBuffW(LPWSTR buffer, DWORD length) {
    if (!buffer)
        return 0;
    ole::LowerCase(buffer, length);
    return length;
}
