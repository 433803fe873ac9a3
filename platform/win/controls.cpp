// The controls of dialog templates over Qt widgets (see controls.h for the mapping).
#include "platform/win/controls.h"

#include "platform/win/accessibility.h"
#include "platform/win/desktop.h"
#include "platform/win/painting.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>
#include <cwctype>

namespace win {
namespace {

// One below the largest 32-bit signed int, so the cast to int for QLineEdit::setMaxLength keeps
// the value.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;
// Holds for an edit field until EM_LIMITTEXT changes it. It bounds what is typed or pasted, not
// the template's text, which goes in through SetText and passes the limit by.
constexpr std::size_t kDefaultLimit = 30000;

// Zero asks for the largest limit, not for a field that takes nothing: 0 gives kLargestLimit, 20
// gives 20, and anything above kLargestLimit is brought down to it.
std::size_t LimitFromMessage(WPARAM wParam) {
    if (wParam == 0 || wParam > kLargestLimit)
        return kLargestLimit;
    return static_cast<std::size_t>(wParam);
}

// Focus notifications: the dialog hears of the focus moving between the program's controls.
// A message box, a menu or another program taking the window's focus does not leave the
// field, and the window getting it back does not enter it again.
HWND focusNotified = nullptr; // the control the dialogs were last told has the focus

// Turns Qt focus events into the control's gain and lose commands. The watchers share
// focusNotified, which may go on naming a control after Qt has taken the focus from it; that is
// how a return from a popup is told from a real move. The filter answers false on every path, so
// the widget still handles the event itself.
class FocusWatcher : public QObject {
public:
    FocusWatcher(HWND control, QWidget* widget, WORD gainCode, WORD loseCode)
        : QObject(widget), control_(control), gainCode_(gainCode), loseCode_(loseCode) {
        widget->installEventFilter(this);
    }
    // Without this a later focus move could reach a destroyed control through focusNotified, or a
    // new control made at the same address would count as already told.
    ~FocusWatcher() override {
        if (focusNotified == control_)
            focusNotified = nullptr;
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (!IsLive(control_))
            return false;
        if (event->type() == QEvent::FocusIn) {
            // The focus is back from a popup or another window: the dialog was not told of a loss,
            // so it is not told of a gain.
            if (focusNotified == control_)
                return false;
            // The earlier control's FocusOut was passed over. Example: field A has the focus, a
            // message box opens (A stays notified), and on closing the focus goes to B: A's lose
            // code is sent now, then B's gain code.
            if (IsLive(focusNotified))
                LoseFocus(focusNotified);
            // Set before the command goes out, since the dialog's handler may move the focus
            // itself and the nested event must find this control as the one notified.
            focusNotified = control_;
            control_->NotifyCommand(gainCode_);
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // The popup test also covers a focus loss that carries another reason while a menu or
            // drop-down list is open.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                QApplication::activePopupWidget())
                return false;
            if (focusNotified == control_) {
                // Cleared first: if the handler moves the focus on, the next control's FocusIn
                // finds nothing notified and the lose code is not sent a second time.
                focusNotified = nullptr;
                control_->NotifyCommand(loseCode_);
            }
        }
        return false;
    }

private:
    // Finds the control's own watcher among its widget's children, where the constructor put it,
    // because the lose code differs by class (EN_KILLFOCUS, CBN_KILLFOCUS). A control whose widget
    // has no watcher is told nothing.
    static void LoseFocus(HWND control) {
        for (QObject* child : control->Widget()->children())
            if (auto* watcher = dynamic_cast<FocusWatcher*>(child)) {
                focusNotified = nullptr;
                control->NotifyCommand(watcher->loseCode_);
                // Leaves the loop at once, as the handler just run may have changed the list of
                // children being walked.
                return;
            }
    }
    HWND control_;
    WORD gainCode_;
    WORD loseCode_;
};

// Decoded whole first: a character beyond 16 bits is one WCHAR, not its two UTF-16 halves.
std::wstring CrLfFromLines(const QString& text) {
    const std::wstring lines = FromQString(text);
    std::wstring result;
    result.reserve(lines.size());
    // Each line feed grows into two characters: "a\nb", 3 long, becomes "a\r\nb", 4 long. The
    // reserved size is therefore just a start.
    for (const WCHAR c : lines) {
        if (c == L'\n')
            result += L"\r\n";
        else
            result += c;
    }
    return result;
}

// The pairs must go before the single carriage returns: "a\r\nb\rc" becomes "a\nb\nc", while the
// other order would turn the pair into two line breaks.
QString LinesFromCrLf(const std::wstring& text) {
    QString result = ToQString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Characters as the device counts them: a line break is two.
std::size_t DeviceLength(const QString& text) {
    // "ab\ncd" has 5 characters in the widget and counts as 6 here, the length its text has once
    // CrLfFromLines has written it out.
    return static_cast<std::size_t>(text.size() + text.count(QLatin1Char('\n')));
}

// Gives a read-only field the window's background colour and a writable one the usual field
// colour. Both come from the application's palette and not from the widget's, so switching back
// and forth loses nothing.
void ShowReadOnly(QWidget* widget, bool readOnly) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, readOnly ? QApplication::palette().color(QPalette::Window)
                                              : QApplication::palette().color(QPalette::Base));
    widget->setPalette(palette);
}

// ES_RIGHT wins when both alignment bits are set; with neither the text is left-aligned.
Qt::Alignment EditAlignment(DWORD style) {
    if (style & ES_RIGHT)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (style & ES_CENTER)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Without WS_TABSTOP the control is passed over by Tab but still takes the focus from a click.
Qt::FocusPolicy FocusPolicyFor(DWORD style) {
    return (style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
}

// Common first step for the controls: geometry from dialog units, font, focus policy and the
// initial state. Constructors that need something else (a static's focus policy, a combo box's
// closed height) must set it after this call, or it is overwritten here.
void PlaceWidget(QWidget* widget, const DialogItem& item, ControlHost* dialog) {
    widget->setGeometry(dialog->Units().Rect(item.x, item.y, item.cx, item.cy));
    widget->setFont(dialog->Font());
    widget->setFocusPolicy(FocusPolicyFor(item.style));
    if (item.style & WS_DISABLED)
        widget->setEnabled(false);
    // An explicit hide keeps the child hidden when its dialog is shown; a child that was not
    // hidden by name would appear together with its parent.
    if (!(item.style & WS_VISIBLE))
        widget->hide();
}

} // namespace

void WatchFocus(HWND control, QWidget* widget, WORD gainCode, WORD loseCode) {
    // Not kept anywhere: the widget is the watcher's parent and deletes it.
    new FocusWatcher(control, widget, gainCode, loseCode);
}

void NameForAssistiveTechnology(HWND control, QWidget* widget, const std::wstring& name) {
    widget->setAccessibleName(ToQString(name));
    // The description carries the control's id, such as "id 1001", which tells apart controls that
    // share a name.
    widget->setAccessibleDescription(QStringLiteral("id %1").arg(control->id));
}

// Names a control after the label beside it. A button keeps its own text in the name, after the
// label's and without the '&' marks; other controls are named by the label alone.
// StaticWindow::SetText calls this again for the controls it names when its text changes.
void NameByLabel(HWND control, const std::wstring& label) {
    const bool button = control->className == WC_BUTTONW;
    if (button && label.empty())
        return; // keeps its own text
    control->accessibleLabel = label;
    std::wstring name = label;
    if (button) {
        QString text = ToQString(control->Text());
        name += FromQString(text.remove(QLatin1Char('&'))); // "Payment..." beside "Payment"
    }
    NameForAssistiveTechnology(control, control->Widget(), name);
    // In a compound control the focus sits in a part and not in the outer widget: a date picker's
    // check box and date field each get the name. Direct children alone are taken, so the inner
    // widgets of those parts are left as they are.
    for (QWidget* part :
         control->Widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (part->focusPolicy() != Qt::NoFocus)
            NameForAssistiveTechnology(control, part, name);
}

// ---- Static --------------------------------------------------------------------------------

class StaticWindow::Label : public QLabel {
public:
    Label(StaticWindow* window, QWidget* parent) : QLabel(parent), window_(window) {}

protected:
    // With the class's own procedure the label draws itself. Once the program has put its own
    // procedure in place, painting goes through that, with QLabel's drawing handed along as a
    // callback, and the focus frame is drawn last so that it lies on top.
    void paintEvent(QPaintEvent* event) override {
        if (window_->windowProc == &ClassWindowProc) {
            QLabel::paintEvent(event);
            return;
        }
        PaintThroughProcedure(window_, this, event, [this, event] { QLabel::paintEvent(event); });
        if (hasFocus() && focusShown_) {
            QStylePainter painter(this);
            QStyleOptionFocusRect option;
            option.initFrom(this);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
        }
    }
    // A link shows its focus once the keyboard has brought it there, as on the desktop: not
    // when a click or the window's activation gave it the focus.
    void focusInEvent(QFocusEvent* event) override {
        const Qt::FocusReason reason = event->reason();
        focusShown_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                      reason == Qt::ShortcutFocusReason;
        if (focusShown_)
            update();
    }
    void focusOutEvent(QFocusEvent*) override {
        // update() merely schedules a paint, which runs after the flag below is cleared, so the
        // frame is gone from the next drawing.
        if (focusShown_)
            update();
        focusShown_ = false;
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // A label that takes no focus is no link. Other keys, and keys with a modifier, go on to
        // QLabel so that the dialog can still have them.
        if (focusPolicy() == Qt::NoFocus || event->modifiers() != Qt::NoModifier ||
            (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)) {
            QLabel::keyPressEvent(event);
            return;
        }
        ClickLink(this);
    }
    // QLabel's handler is not called here or in the two below, so the event stays accepted and
    // does not pass to the dialog's widget as a second click.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            SendMouse(WM_LBUTTONDOWN, event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            SendMouse(WM_LBUTTONUP, event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            SendMouse(WM_LBUTTONDBLCLK, event);
    }

private:
    void SendMouse(UINT message, QMouseEvent* event) {
        // Positions are in the label's own pixels. A release outside the label can be negative: -3
        // is packed as 65533 and reads as -3 again when the receiver takes the word as signed.
        const QPoint at = event->position().toPoint();
        SendMessageW(window_, message, MK_LBUTTON,
                     MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
    }
    StaticWindow* window_;
    bool focusShown_ = false;
};

StaticWindow::StaticWindow(const DialogItem& item, ControlHost* dialog)
    : HWND__(WC_STATICW, dialog->Handle(), item.id, item.style, item.exStyle),
      label_(new Label(this, dialog->Widget())), host_(dialog) {
    PlaceWidget(label_, item, dialog);
    // Replaces the policy PlaceWidget has just set, so a static takes no focus from here even with
    // WS_TABSTOP.
    label_->setFocusPolicy(Qt::NoFocus);
    // Text holding something like "<b>" is shown letter for letter; QLabel's automatic mode could
    // read it as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setMargin(0);
    const DWORD type = item.style & SS_TYPEMASK;
    if (type == SS_ICON) {
        // The icon is made in the label's size, which PlaceWidget must have set before. An icon's
        // template text is not shown.
        label_->setPixmap(ProgramIcon().pixmap(label_->size()));
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        label_->setWordWrap(type != SS_LEFTNOWORDWRAP);
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (type == SS_CENTER)
            horizontal = Qt::AlignHCenter;
        else if (type == SS_RIGHT)
            horizontal = Qt::AlignRight;
        label_->setAlignment(horizontal |
                             ((item.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        // The template's text may be a resource number in place of a pointer; such a value must
        // not be read as a string, and the label is then empty.
        SetText(item.text && !IS_INTRESOURCE(item.text) ? item.text : L"");
    }
    AttachTo(label_);
}

QWidget* StaticWindow::Widget() const {
    return label_;
}

// Passes a new text on in turn: to the label, to the host, which may make more room, to the
// label's own accessible name, and to the controls named after it. Those can be destroyed before
// the label, hence the IsLive test.
void StaticWindow::SetText(const std::wstring& text) {
    text_ = text;
    label_->setText(ToQString(text));
    host_->ContentChanged(this);
    NameForAssistiveTechnology(this, label_, text);
    for (HWND control : named_)
        if (IsLive(control))
            NameByLabel(control, text);
}

// Uses the same test as the label's paintEvent, so the label counts as a link just while it paints
// through a replaced procedure.
void StaticWindow::ProcedureChanged() {
    ExposeAsLink(label_, windowProc != &ClassWindowProc);
}

LRESULT StaticWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // The click is told on the press and needs SS_NOTIFY. A double click arrives as down, up,
        // double click, up, and so gives one STN_CLICKED.
        if (style & SS_NOTIFY)
            NotifyCommand(STN_CLICKED);
        return 0;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return 0;
    default:
        return HWND__::ClassProc(message, wParam, lParam);
    }
}

// ---- Button --------------------------------------------------------------------------------

ButtonWindow::ButtonWindow(const DialogItem& item, ControlHost* dialog)
    : HWND__(WC_BUTTONW, dialog->Handle(), item.id, item.style, item.exStyle) {
    const DWORD type = item.style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
        type == BS_AUTO3STATE)
        button_ = new QCheckBox(dialog->Widget());
    else {
        auto* push = new QPushButton(dialog->Widget());
        // In a QDialog a push button is auto-default by default and would answer Enter when it has
        // the focus.
        push->setAutoDefault(false);
        button_ = push;
    }
    PlaceWidget(button_, item, dialog);
    SetText(item.text ? item.text : L"");
    // The clicked signal comes from the user and from click(), not from setChecked: BM_CLICK thus
    // sends BN_CLICKED, while BM_SETCHECK changes the mark silently.
    QObject::connect(button_, &QAbstractButton::clicked, button_,
                     [this] { NotifyCommand(BN_CLICKED); });
    AttachTo(button_);
}

bool ButtonWindow::IsCheckBox() const {
    return qobject_cast<QCheckBox*>(button_) != nullptr;
}

std::wstring ButtonWindow::Text() const {
    return FromQString(button_->text());
}

// The button keeps the '&' that marks its access key, and Text() returns it; the accessible name
// goes without it: "&Save" is named "Save".
void ButtonWindow::SetText(const std::wstring& text) {
    button_->setText(ToQString(text));
    QString plain = ToQString(text);
    plain.remove(QLatin1Char('&'));
    NameForAssistiveTechnology(this, button_, FromQString(plain));
}

LRESULT ButtonWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_GETCHECK:
        return button_->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Push buttons ignore the message. For a check box BST_CHECKED sets the mark and any other
        // value clears it.
        if (IsCheckBox())
            button_->setChecked(wParam == BST_CHECKED);
        return 0;
    case BM_GETSTATE:
        // Combines the check state with 0x0004 while the button is held down and 0x0008 while it
        // has the focus: checked and focused but not held gives 1 + 8 = 9.
        return (button_->isChecked() ? BST_CHECKED : BST_UNCHECKED) |
               (button_->isDown() ? 0x0004 : 0) | (button_->hasFocus() ? 0x0008 : 0);
    case BM_CLICK:
        // Takes the same path as a user's click, including the check box's toggle; a disabled
        // button does nothing.
        button_->click();
        return 0;
    default:
        return HWND__::ClassProc(message, wParam, lParam);
    }
}

// ---- Edit ----------------------------------------------------------------------------------

namespace {

// Refuses typing beyond the limit and, without ES_AUTOHSCROLL, beyond the field's width; a text
// set by a message may be longer and can still be shortened.
class LimitValidator : public QValidator {
public:
    // The limit is held by address, so a new EM_LIMITTEXT value counts from the next keystroke.
    // The number pointed at must live as long as the field.
    LimitValidator(QLineEdit* line, const std::size_t* limit, bool autoScroll)
        : QValidator(line), line_(line), limit_(limit), autoScroll_(autoScroll) {
        // The field holds the edited text while it asks, so the length before is kept here.
        connect(line, &QLineEdit::textChanged, this,
                [this](const QString& text) { accepted_ = text.size(); });
    }

    // A text set by a message is taken as it is.
    bool settingText = false;

    State validate(QString& input, int&) const override {
        if (settingText)
            return Acceptable;
        const qsizetype current = accepted_;
        // Not growing is enough to pass. With limit 5 and a text of 8 set by message, deleting one
        // character gives 7 and is accepted; typing one then gives 8, which is more than 7 and
        // more than 5, and is refused.
        if (input.size() <= current)
            return Acceptable;
        if (static_cast<std::size_t>(input.size()) > *limit_)
            return Invalid;
        if (!autoScroll_) {
            const QMargins margins = line_->textMargins();
            // Room is the inner width less the text margins and 6 pixels: in a field 100 wide
            // without margins, a text 95 pixels wide is refused and one of 94 is accepted.
            const int room = line_->contentsRect().width() - margins.left() - margins.right() - 6;
            if (line_->fontMetrics().horizontalAdvance(input) > room)
                return Invalid;
        }
        return Acceptable;
    }

private:
    QLineEdit* line_;
    const std::size_t* limit_;
    bool autoScroll_;
    qsizetype accepted_ = 0;
};

} // namespace

// A multi-line field that keeps its text within the limit, however it is typed or pasted.
class EditWindow::MultiLineEdit : public QPlainTextEdit {
public:
    // The document reports contentsChange before the editor's textChanged, so Enforce has already
    // cut the text by the time the second handler compares it with what was shown last.
    MultiLineEdit(EditWindow* window, QWidget* parent) : QPlainTextEdit(parent), window_(window) {
        connect(document(), &QTextDocument::contentsChange, this,
                [this](int position, int, int added) { Enforce(position, added); });
        // Typing that the limit refused in full leaves the text as it was: no change.
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            if (quiet || toPlainText() == shown_)
                return;
            // Recorded before the notification, because a handler may set another text through
            // TakeText, which records its own.
            shown_ = toPlainText();
            // Drops the text kept from the last message before EN_CHANGE goes out, so that a
            // handler reading the field gets what was typed.
            window_->Changed(true);
            window_->NotifyCommand(EN_CHANGE);
        });
    }
    bool quiet = false;
    // Takes the text as set by message, from which a change is told.
    void TakeText(const QString& text) {
        // While quiet is set, the signals from setPlainText neither cut the text to the limit nor
        // tell the dialog of a change.
        quiet = true;
        setPlainText(text);
        shown_ = toPlainText();
        quiet = false;
    }

private:
    // Takes characters off the end of what was just inserted, leaving the text around it alone.
    // Limit 5, "abcd", "xyz" pasted at position 2: "abxyzcd" counts 7, so "z" and then "y" go and
    // "abxcd" stays.
    void Enforce(int position, int added) {
        if (quiet || added <= 0)
            return;
        const QString text = toPlainText();
        if (DeviceLength(text) <= window_->Limit())
            return;
        quiet = true;
        QTextCursor cursor(document());
        int removed = 0;
        // Measured afresh each time, since removing a line break saves two. The bound on removed
        // protects the older text: if a message set it beyond the limit, just the new characters
        // are taken out.
        while (DeviceLength(toPlainText()) > window_->Limit() && removed < added) {
            cursor.setPosition(position + added - removed - 1);
            cursor.setPosition(position + added - removed, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            ++removed;
        }
        quiet = false;
    }
    EditWindow* window_;
    QString shown_;
};

// Makes exactly one of multi_ and line_ and leaves the other null; the other methods test line_ to
// know which kind they have.
EditWindow::EditWindow(const DialogItem& item, ControlHost* dialog)
    : HWND__(WC_EDITW, dialog->Handle(), item.id, item.style, item.exStyle), limit_(kDefaultLimit) {
    QWidget* widget;
    if (item.style & ES_MULTILINE) {
        multi_ = new MultiLineEdit(this, dialog->Widget());
        multi_->setTabChangesFocus(true);
        multi_->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
        multi_->setLineWrapMode((item.style & (ES_AUTOHSCROLL | WS_HSCROLL))
                                    ? QPlainTextEdit::NoWrap
                                    : QPlainTextEdit::WidgetWidth);
        if (!(item.style & WS_BORDER))
            multi_->setFrameShape(QFrame::NoFrame);
        widget = multi_;
    } else {
        line_ = new QLineEdit(dialog->Widget());
        // QLineEdit's own default maximum of 32767 would cut a longer text set by message. Typing
        // is bounded by the validator.
        line_->setMaxLength(static_cast<int>(kLargestLimit));
        line_->setAlignment(EditAlignment(item.style));
        line_->setFrame((item.style & WS_BORDER) != 0);
        line_->setValidator(new LimitValidator(line_, &limit_, (item.style & ES_AUTOHSCROLL) != 0));
        if (item.style & ES_PASSWORD)
            line_->setEchoMode(QLineEdit::Password);
        // textChanged also fires for changes made by code, so SetText raises settingText_ to keep
        // its text from being dropped. textEdited, below, does not fire for setText, so a text set
        // by message sends no EN_CHANGE.
        QObject::connect(line_, &QLineEdit::textChanged, line_, [this] {
            if (!settingText_)
                Changed(false);
        });
        QObject::connect(line_, &QLineEdit::textEdited, line_, [this] {
            Changed(true);
            NotifyCommand(EN_CHANGE);
        });
        ExposeAsField(line_);
        widget = line_;
    }
    PlaceWidget(widget, item, dialog);
    // Called for writable fields too, so that widget, background and style bit agree from the
    // start.
    SetReadOnly((item.style & ES_READONLY) != 0);
    if (item.text && !IS_INTRESOURCE(item.text))
        SetText(item.text);
    WatchFocus(this, widget, EN_SETFOCUS, EN_KILLFOCUS);
    AttachTo(widget);
}

QWidget* EditWindow::Widget() const {
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(multi_);
}

// A text set by message comes back as it was given until the field changes: the widget may
// show it otherwise (line breaks) and the typing limit may be shorter.
std::wstring EditWindow::Text() const {
    // For a multi-line field set to "a\rb" this returns "a\rb"; read back from the widget it would
    // be "a\r\nb".
    if (filled_)
        return *filled_;
    return line_ ? FromQString(line_->text()) : CrLfFromLines(multi_->toPlainText());
}

void EditWindow::SetText(const std::wstring& text) {
    settingText_ = true;
    if (line_) {
        // The cast relies on the constructor, which gives every single-line field a
        // LimitValidator; a validator of another type must not be set there without changing this.
        auto* validator = static_cast<LimitValidator*>(const_cast<QValidator*>(line_->validator()));
        validator->settingText = true;
        line_->setText(ToQString(text));
        validator->settingText = false;
        // Shows the beginning of a text longer than the field, where setText would leave the
        // cursor at its end.
        line_->setCursorPosition(0);
    } else {
        static_cast<MultiLineEdit*>(multi_)->TakeText(LinesFromCrLf(text));
    }
    settingText_ = false;
    filled_ = text;
    modified_ = false;
}

// Any change makes the text kept from the last message stale, but the modified mark is set by the
// user's changes alone. SetText and EM_SETMODIFY can clear it again.
void EditWindow::Changed(bool byUser) {
    filled_.reset();
    if (byUser)
        modified_ = true;
}

void EditWindow::SetReadOnly(bool readOnly) {
    if (line_)
        line_->setReadOnly(readOnly);
    else
        multi_->setReadOnly(readOnly);
    ShowReadOnly(Widget(), readOnly);
    // Keeps the stored style in step, so that reading it shows the present state and not the
    // template's.
    if (readOnly)
        style |= ES_READONLY;
    else
        style &= ~ES_READONLY;
}

LRESULT EditWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_LIMITTEXT:
        // A text already longer than the new limit is left whole; the limit is applied when
        // something is next added.
        limit_ = LimitFromMessage(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(limit_);
    case EM_GETMODIFY:
        return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
        modified_ = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        SetReadOnly(wParam != 0);
        return TRUE;
    case EM_SETSEL: {
        const int length = static_cast<int>(Text().size());
        // Going through the 32-bit LONG makes a -1 come out as -1 even if it was passed as an
        // unsigned value.
        int start = static_cast<int>(static_cast<LONG>(wParam));
        int end = static_cast<int>(lParam);
        if (start < 0) {
            if (line_)
                line_->deselect();
            return 0;
        }
        // A negative end means the end of the text: in a single-line "hello", start 0 and end -1
        // select all 5 characters.
        if (end < 0 || end > length)
            end = length;
        start = std::min(start, length);
        if (line_)
            line_->setSelection(start, end - start);
        else {
            QTextCursor cursor = multi_->textCursor();
            // The first call sets the anchor, the second moves the cursor away from it.
            // textCursor() returns a copy, so the selection shows only after setTextCursor.
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            multi_->setTextCursor(cursor);
        }
        return 0;
    }
    case EM_GETSEL: {
        int start = 0;
        int end = 0;
        if (line_) {
            // QLineEdit gives -1 as the selection's start when nothing is selected; both ends are
            // then the cursor's position.
            start = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
            end = line_->hasSelectedText() ? line_->selectionEnd() : start;
        } else {
            start = multi_->textCursor().selectionStart();
            end = multi_->textCursor().selectionEnd();
        }
        // Either pointer may be null. The result holds just the low 16 bits of each end, so
        // positions above 65535 come out whole through the pointers alone.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_REPLACESEL: {
        const QString text = lParam ? ToQString(reinterpret_cast<LPCWSTR>(lParam)) : QString();
        // Replaces the selection, or inserts at the cursor when there is none. Unlike SetText this
        // is an edit: the field's limit applies. A null text counts as empty.
        if (line_)
            line_->insert(text);
        else
            multi_->insertPlainText(text);
        return 0;
    }
    case EM_GETLINECOUNT:
        // Counts line breaks plus one; a long line wrapped over several rows counts once.
        return line_ ? 1 : multi_->document()->blockCount();
    default:
        return HWND__::ClassProc(message, wParam, lParam);
    }
}

// ---- Combo box -----------------------------------------------------------------------------

ComboWindow::ComboWindow(const DialogItem& item, ControlHost* dialog)
    : HWND__(WC_COMBOBOXW, dialog->Handle(), item.id, item.style, item.exStyle),
      combo_(new QComboBox(dialog->Widget())) {
    const DWORD type = item.style & 0x3;
    PlaceWidget(combo_, item, dialog);
    const DialogUnits& units = dialog->Units();
    // The template's height includes the open list, so the closed box gets at most 12 units and
    // the rest sets the number of rows shown. If a unit were 2 pixels and an item 18, a height of
    // 60 gives 120 - 24 = 96 pixels, or 5 rows.
    const int closedHeight = std::min(units.Y(item.cy), units.Y(12));
    combo_->resize(combo_->width(), closedHeight);
    const int itemHeight = std::max(1, combo_->fontMetrics().height() + 2);
    combo_->setMaxVisibleItems(std::max(1, (units.Y(item.cy) - closedHeight) / itemHeight));
    if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
        // Must come before the lines below: it creates the line edit they set up.
        combo_->setEditable(true);
        // Otherwise Enter would add the typed text to the list; without the completer, typing is
        // not filled up from the items either.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        combo_->setCompleter(nullptr);
        // Static because the validators keep its address. All combo boxes share it and nothing
        // changes it, so in practice the field's width is what stops typing, and that just without
        // CBS_AUTOHSCROLL.
        static std::size_t unlimited = kLargestLimit;
        combo_->lineEdit()->setValidator(new LimitValidator(combo_->lineEdit(), &unlimited,
                                                            (item.style & CBS_AUTOHSCROLL) != 0));
        QObject::connect(combo_->lineEdit(), &QLineEdit::textChanged, combo_, [this] {
            if (!settingText_)
                filled_.reset();
        });
        QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, combo_, [this] {
            modified_ = true;
            NotifyCommand(CBN_EDITCHANGE);
        });
        ExposeAsField(combo_->lineEdit());
    }
    // Qt emits activated for the user's choice, not for setCurrentIndex, so CB_SETCURSEL sends no
    // CBN_SELCHANGE. The text kept from a message is dropped first, so that a handler reads the
    // chosen item.
    QObject::connect(combo_, &QComboBox::activated, combo_, [this] {
        modified_ = true;
        filled_.reset();
        NotifyCommand(CBN_SELCHANGE);
    });
    WatchFocus(this, combo_, CBN_SETFOCUS, CBN_KILLFOCUS);
    WheelOnlyWithFocus(combo_);
    AttachTo(combo_);
}

// Adding an item chooses nothing and leaves the edit field as it was.
void ComboWindow::InsertItem(int at, const QString& text) {
    // Qt chooses the first item by itself when it is added to an empty combo box, and an editable
    // box then shows it. Both the missing choice and the edit text are noted here and put back
    // after the insertion.
    const bool none = combo_->currentIndex() < 0;
    const QString shown = combo_->isEditable() ? combo_->lineEdit()->text() : QString();
    combo_->insertItem(at, text);
    if (none)
        combo_->setCurrentIndex(-1);
    if (combo_->isEditable() && combo_->lineEdit()->text() != shown)
        ShowEditText(shown);
}

std::wstring ComboWindow::Text() const {
    if (filled_)
        return *filled_;
    return FromQString(combo_->currentText());
}

void ComboWindow::SetText(const std::wstring& text) {
    // A pure drop-down list has no free text: it stays as it is, and WM_SETTEXT answers CB_ERR.
    if (!combo_->isEditable())
        return;
    ShowEditText(ToQString(text));
    filled_ = text;
    modified_ = false;
}

// Puts text into the edit field without counting it as a change of the text set by message.
void ComboWindow::ShowEditText(const QString& text) {
    auto* validator =
        static_cast<LimitValidator*>(const_cast<QValidator*>(combo_->lineEdit()->validator()));
    // Two flags for two listeners: settingText_ keeps the textChanged handler from dropping
    // filled_, the validator's lets the text pass whatever its width. filled_ and modified_ are
    // left for the caller to set.
    settingText_ = true;
    validator->settingText = true;
    combo_->lineEdit()->setText(text);
    validator->settingText = false;
    settingText_ = false;
    combo_->lineEdit()->setCursorPosition(0);
}

LRESULT ComboWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Read as signed, so that the -1 many of these messages use arrives as -1. For CB_GETLBTEXT
    // lParam is the buffer to fill, so it is not decoded as a text.
    const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    const QString text = lParam && message != CB_GETLBTEXT
                             ? ToQString(reinterpret_cast<LPCWSTR>(lParam))
                             : QString();
    switch (message) {
    case CB_ADDSTRING: {
        int at = combo_->count();
        // Goes in before the first item that compares greater, case ignored, so equals keep their
        // order of arrival: into "Apple", "pear", "Banana" goes at 1 and "Pear" at 2. The items
        // must already be in order, which CB_INSERTSTRING does not see to.
        if (style & CBS_SORT)
            for (at = 0; at < combo_->count(); ++at)
                if (QString::compare(combo_->itemText(at), text, Qt::CaseInsensitive) > 0)
                    break;
        InsertItem(at, text);
        return at;
    }
    case CB_INSERTSTRING: {
        // An index below zero or past the end appends.
        const int at = index < 0 || index > combo_->count() ? combo_->count() : index;
        InsertItem(at, text);
        return at;
    }
    case CB_DELETESTRING:
        if (index < 0 || index >= combo_->count())
            return CB_ERR;
        combo_->removeItem(index);
        return combo_->count();
    case CB_RESETCONTENT:
        combo_->clear();
        return CB_OKAY;
    case CB_GETCOUNT:
        return combo_->count();
    case CB_GETCURSEL:
        return combo_->currentIndex() < 0 ? CB_ERR : combo_->currentIndex();
    case CB_SETCURSEL:
        // An index out of range, -1 included, clears the choice and the edit text. The answer is
        // CB_ERR even when clearing was what the caller wanted.
        if (index < 0 || index >= combo_->count()) {
            combo_->setCurrentIndex(-1);
            if (combo_->isEditable())
                combo_->lineEdit()->clear();
            return CB_ERR;
        }
        if (combo_->isEditable()) {
            auto* validator = static_cast<LimitValidator*>(
                const_cast<QValidator*>(combo_->lineEdit()->validator()));
            // Lets an item wider than the field be shown. settingText_ stays false here on purpose
            // of the result: the change of text drops filled_, and Text() then gives the chosen
            // item.
            validator->settingText = true;
            combo_->setCurrentIndex(index);
            validator->settingText = false;
        } else {
            combo_->setCurrentIndex(index);
        }
        return index;
    case CB_GETLBTEXTLEN:
        if (index < 0 || index >= combo_->count())
            return CB_ERR;
        // The ending zero is not counted, so a buffer for CB_GETLBTEXT needs one more.
        return combo_->itemText(index).size();
    case CB_GETLBTEXT: {
        if (index < 0 || index >= combo_->count() || !lParam)
            return CB_ERR;
        const std::wstring item = FromQString(combo_->itemText(index));
        // The message carries no buffer size: the caller must have room for the whole text and its
        // ending zero.
        return CopyText(item, reinterpret_cast<LPWSTR>(lParam), item.size() + 1);
    }
    case CB_FINDSTRINGEXACT:
    case CB_FINDSTRING: {
        // Searches from the item after index and wraps round, looking at index itself last: with 4
        // items and index 2 the order is 3, 0, 1, 2. Index -1 starts at the first item. In an
        // empty list the loop does not run, so there is no division by zero.
        const int start = index < 0 ? 0 : index + 1;
        for (int i = 0; i < combo_->count(); ++i) {
            const int at = (start + i) % combo_->count();
            const QString item = combo_->itemText(at);
            const bool match = message == CB_FINDSTRINGEXACT
                                   ? QString::compare(item, text, Qt::CaseInsensitive) == 0
                                   : item.startsWith(text, Qt::CaseInsensitive);
            if (match)
                return at;
        }
        return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            combo_->showPopup();
        else
            combo_->hidePopup();
        return TRUE;
    case CB_LIMITTEXT:
        return TRUE;
    case EM_GETMODIFY: // for the edit field
        return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
        modified_ = wParam != 0;
        return 0;
    case WM_SETTEXT:
        if (!combo_->isEditable())
            return CB_ERR;
        SetText(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
        return TRUE;
    default:
        return HWND__::ClassProc(message, wParam, lParam);
    }
}

// ---- Date picker -----------------------------------------------------------------------------

namespace {

QString QtDateFormat() {
    return ToQString(ole::ShortDatePattern());
}

bool ToQDate(const SYSTEMTIME& time, QDate& date) {
    // The time of day is ignored. An impossible day such as 31 February gives an invalid date and
    // false.
    date = QDate(time.wYear, time.wMonth, time.wDay);
    return date.isValid();
}

} // namespace

namespace {

// Tab leaves the picker for the next control, as it leaves every other field (Qt's date edit
// would walk its day, month and year first); the arrow keys move between those parts.
class PickerDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

DatePickerWindow::DatePickerWindow(const DialogItem& item, ControlHost* dialog)
    : HWND__(DATETIMEPICK_CLASSW, dialog->Handle(), item.id, item.style, item.exStyle),
      frame_(new QWidget(dialog->Widget())), edit_(new PickerDateEdit(frame_)) {
    auto* layout = new QHBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (item.style & DTS_SHOWNONE) {
        check_ = new QCheckBox(frame_);
        check_->setChecked(true);
        check_->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(check_);
        // Connected to clicked, which setChecked does not emit: DTM_SETSYSTEMTIME can set the box
        // without a notification, but must then enable or disable the date field itself.
        QObject::connect(check_, &QCheckBox::clicked, frame_, [this](bool checked) {
            edit_->setEnabled(checked);
            NotifyChange();
        });
    }
    layout->addWidget(edit_, 1);
    PlaceWidget(frame_, item, dialog);
    frame_->setFocusPolicy(Qt::NoFocus);
    // The frame takes no focus of its own; focus given to the control goes to the check box if
    // there is one, else to the date.
    frame_->setFocusProxy(check_ ? static_cast<QWidget*>(check_) : edit_);
    edit_->setFont(dialog->Font());
    edit_->setFocusPolicy(FocusPolicyFor(item.style));
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QtDateFormat());
    edit_->setMinimumDate(QDate(1601, 1, 1));
    edit_->setMaximumDate(QDate(9999, 12, 31));
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Today's date goes in before dateChanged is connected, so making the picker notifies nobody.
    edit_->setDate(QDate::currentDate());
    WheelOnlyWithFocus(edit_);
    QObject::connect(edit_, &QDateEdit::dateChanged, frame_, [this] {
        if (!settingByMessage_)
            NotifyChange();
    });
    AttachTo(frame_);
}

void DatePickerWindow::NotifyChange() {
    NMDATETIMECHANGE change{};
    change.dwFlags = static_cast<DWORD>(check_ && !check_->isChecked() ? GDT_NONE : GDT_VALID);
    const QDate date = edit_->date();
    change.st.wYear = static_cast<WORD>(date.year());
    change.st.wMonth = static_cast<WORD>(date.month());
    change.st.wDay = static_cast<WORD>(date.day());
    // Qt numbers Monday to Sunday 1 to 7, SYSTEMTIME counts Sunday as 0: the remainder turns 7
    // into 0 and leaves the others. The date is filled in even when dwFlags says GDT_NONE.
    change.st.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    NotifyParent(&change.nmhdr, DTN_DATETIMECHANGE);
}

std::wstring DatePickerWindow::Text() const {
    return FromQString(edit_->text());
}

LRESULT DatePickerWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case DTM_GETSYSTEMTIME: {
        // The shown date is given also when the check box is clear.
        auto* time = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!time)
            return GDT_ERROR;
        const QDate date = edit_->date();
        *time = SYSTEMTIME{};
        time->wYear = static_cast<WORD>(date.year());
        time->wMonth = static_cast<WORD>(date.month());
        time->wDay = static_cast<WORD>(date.day());
        time->wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
        return check_ && !check_->isChecked() ? GDT_NONE : GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        if (static_cast<LRESULT>(wParam) == GDT_NONE) {
            // Without the check box the picker cannot be empty, so the request is refused. With
            // it, the date shown stays and is just disabled.
            if (!check_)
                return FALSE;
            check_->setChecked(false);
            edit_->setEnabled(false);
            return TRUE;
        }
        const auto* time = reinterpret_cast<const SYSTEMTIME*>(lParam);
        QDate date;
        // The order matters: the pointer is tested before it is read, and ToQDate fills date
        // before it is compared. A day before the minimum, such as 31 December 1600, is refused
        // here because the date field would not take it.
        if (static_cast<LRESULT>(wParam) != GDT_VALID || !time || !ToQDate(*time, date) ||
            date < edit_->minimumDate())
            return FALSE;
        // dateChanged fires for setDate as well; the flag keeps a date set by message from being
        // told back to the dialog as the user's change.
        settingByMessage_ = true;
        edit_->setDate(date);
        settingByMessage_ = false;
        if (check_) {
            check_->setChecked(true);
            edit_->setEnabled(true);
        }
        return TRUE;
    }
    default:
        return HWND__::ClassProc(message, wParam, lParam);
    }
}

} // namespace win
