#include "platform/win/accessibility.h"

#include "platform/win/window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QValidator>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace win {
namespace {

const char kDialogProperty[] = "lexoraDialog";
const char kLinkProperty[] = "lexoraLink";
const char kFieldProperty[] = "lexoraField";

// A reader's action is carried out once the event loop runs again: the reader has its answer
// by then, whatever the action opens.
template <typename Function> void Later(QObject* target, Function function) {
    QMetaObject::invokeMethod(target, function, Qt::QueuedConnection);
}

QString WithoutMnemonic(QString text) {
    return text.remove(QLatin1Char('&'));
}

// ---- Dialogs -------------------------------------------------------------------------------

class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* page) : QAccessibleWidget(page, QAccessible::Dialog) {}
};

// ---- Buttons and check boxes ---------------------------------------------------------------

// Whatever presses or toggles a button does it as a click, so that the dialog hears
// BN_CLICKED as from the pointer or the Space key (Qt's own toggle would change a check box
// silently).
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {}

    // A menu may be given to the button after a reader first asked for it.
    QAccessible::Role role() const override {
        if (qobject_cast<QCheckBox*>(Button()))
            return QAccessible::CheckBox;
        if (qobject_cast<QRadioButton*>(Button()))
            return QAccessible::RadioButton;
        return Menu() ? QAccessible::ButtonMenu : QAccessible::PushButton;
    }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return Button()->accessibleName().isEmpty() ? WithoutMnemonic(Button()->text())
                                                        : Button()->accessibleName();
        case QAccessible::Accelerator: {
            const QKeySequence mnemonic = QKeySequence::mnemonic(Button()->text());
            return mnemonic.toString(QKeySequence::NativeText);
        }
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (Button()->isCheckable()) {
            state.checkable = true;
            state.checked = Button()->isChecked();
        }
        state.pressed = Button()->isDown();
        if (auto* push = qobject_cast<QPushButton*>(Button()))
            state.defaultButton = push->isDefault();
        if (Menu())
            state.hasPopup = true;
        return state;
    }

    // A drop-down button holds its menu, so that a reader finds the items (a menu that is not
    // open is no window of the program's).
    int childCount() const override { return Menu() ? 1 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (QMenu* menu = Menu())
            return index == 0 ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (QMenu* menu = Menu())
            return child && child->object() == menu ? 0 : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override {
        if (Menu())
            return {showMenuAction(), pressAction()};
        if (Button()->isCheckable())
            return {toggleAction(), pressAction()};
        return {pressAction()};
    }

    void doAction(const QString& action) override {
        if (!Button()->isEnabled() || !actionNames().contains(action))
            return;
        QAbstractButton* button = Button();
        if (QMenu* menu = Menu())
            Later(button, [button, menu] {
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            });
        else
            Later(button, [button] { button->click(); });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
    QMenu* Menu() const {
        auto* tool = qobject_cast<QToolButton*>(Button());
        return tool ? tool->menu() : nullptr;
    }
};

// ---- Fields --------------------------------------------------------------------------------

// A dialog's single-line field. It reads as Qt's own line edit reads; what a reader writes goes
// in through the field's own insertion, as typed or pasted text does, so that the field checks
// it, counts it as the user's change and tells its dialog (Qt's own would set the text as a
// program does: unchecked, and heard by the dialog as no change of the user's).
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* line)
        : QAccessibleWidget(line, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? Shown() : QAccessibleWidget::text(kind);
    }
    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value)
            Write(0, characterCount(), text);
        else
            QAccessibleWidget::setText(kind, text);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        state.readOnly = Line()->isReadOnly();
        state.passwordEdit = Line()->echoMode() != QLineEdit::Normal;
        return state;
    }

    // Text
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && Line()->hasSelectedText()) {
            *start = Line()->selectionStart();
            *end = Line()->selectionEnd();
        }
    }
    int selectionCount() const override { return Line()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            Line()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0)
            Line()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Line()->cursorPosition(); }
    void setCursorPosition(int position) override { Line()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        const QString shown = Shown();
        if (start < 0 || end < start || start > shown.size())
            return QString();
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    // Measured from the cursor, which knows how far the field has scrolled its text.
    QRect characterRect(int offset) const override {
        const QString character = text(offset, offset + 1);
        if (character.isEmpty())
            return QRect();
        const QString shown = Shown();
        const QFontMetrics metrics = Line()->fontMetrics();
        const QRect cursor = Line()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = cursor.center().x() + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(Line()->cursorPosition()));
        const QRect rect(x, cursor.top(), metrics.horizontalAdvance(character), cursor.height());
        return QRect(Line()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Line()->cursorPositionAt(Line()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override {
        Line()->setCursorPosition(end);
        Line()->setCursorPosition(start);
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

    // Editable text
    void deleteText(int start, int end) override { Write(start, end, QString()); }
    void insertText(int offset, const QString& text) override { Write(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { Write(start, end, text); }

private:
    QLineEdit* Line() const { return static_cast<QLineEdit*>(widget()); }
    QString Shown() const {
        return Line()->echoMode() == QLineEdit::Normal ? Line()->text() : Line()->displayText();
    }

    // Puts text in place of [start, end) as the keyboard does: the range deleted, then the text
    // typed in, as far as the field takes it (its limit, and its width when it does not scroll).
    void Write(int start, int end, const QString& text) {
        QLineEdit* line = Line();
        if (!line->isEnabled() || line->isReadOnly())
            return;
        const int size = static_cast<int>(line->text().size());
        start = std::clamp(start, 0, size);
        end = std::clamp(end, start, size);
        if (line->text().mid(start, end - start) == text)
            return; // no change, as Qt's own setting of the same text is none
        if (end > start) {
            line->setSelection(start, end - start);
            line->del();
        }
        const QString taken = text.left(Fitting(line->text(), start, text));
        if (taken.isEmpty())
            return;
        line->deselect();
        line->setCursorPosition(start);
        line->insert(taken);
    }

    // How many characters of text the field takes at offset: the longest start of it that the
    // field's checks accept, never half of a surrogate pair.
    int Fitting(const QString& now, int offset, const QString& text) const {
        auto takes = [&](int count) {
            QString candidate = now;
            candidate.insert(offset, text.left(count));
            if (candidate.size() > Line()->maxLength())
                return false;
            const QValidator* validator = Line()->validator();
            int position = offset + count;
            return !validator || validator->validate(candidate, position) != QValidator::Invalid;
        };
        int low = 0; // taken
        int high = static_cast<int>(text.size());
        if (takes(high))
            return high;
        while (high - low > 1) { // low is taken, high is not
            const int middle = low + (high - low) / 2;
            (takes(middle) ? low : high) = middle;
        }
        if (low > 0 && text.at(low - 1).isHighSurrogate())
            --low;
        return low;
    }
};

// ---- Combo boxes ---------------------------------------------------------------------------

// An item of a combo box's list: a reader's press chooses it as the user does from the
// drop-down list, so that the dialog hears CBN_SELCHANGE.
class ComboItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ComboItemAccessible(QComboBox* combo, int index) : combo_(combo), index_(index) {}

    bool isValid() const override { return combo_ && index_ < combo_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return combo_ ? combo_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return combo_ ? QAccessible::queryAccessibleInterface(combo_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? combo_->itemText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.selected = isValid() && combo_->currentIndex() == index_;
        state.disabled = !combo_ || !combo_->isEnabled();
        state.invisible = true; // the list is shown only while it drops down
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction() || !isValid() || !combo_->isEnabled())
            return;
        QComboBox* combo = combo_;
        const int index = index_;
        Later(combo, [combo, index] {
            if (index >= combo->count())
                return;
            combo->setCurrentIndex(index);
            emit combo->activated(index);
            emit combo->textActivated(combo->itemText(index));
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QComboBox> combo_;
    int index_;
};

// A combo box whose items are its children, each chosen by a reader's press; its own press
// drops the list down. An editable one holds its edit field first, a field a reader reads and
// writes as any other (its place stays the same however many items the list holds).
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    ~ComboAccessible() override {
        for (QAccessible::Id id : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return EntryCount() + Combo()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (index < EntryCount())
            return Entry();
        const int item = index - EntryCount();
        while (items_.size() <= static_cast<std::size_t>(item)) {
            auto* made = new ComboItemAccessible(Combo(), static_cast<int>(items_.size()));
            items_.push_back(QAccessible::registerAccessibleInterface(made));
        }
        return QAccessible::accessibleInterface(items_[static_cast<std::size_t>(item)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (EntryCount() && child == Entry())
            return 0;
        for (std::size_t i = 0; i < items_.size() && static_cast<int>(i) < Combo()->count(); ++i)
            if (QAccessible::accessibleInterface(items_[i]) == child)
                return EntryCount() + static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* entry = EntryCount() ? Entry() : nullptr;
        return entry && entry->rect().contains(x, y) ? entry : nullptr;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return Combo()->currentText();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Combo()->view() && Combo()->view()->isVisible();
        state.editable = Combo()->isEditable();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (!Combo()->isEnabled() || !actionNames().contains(action))
            return;
        QComboBox* combo = Combo();
        Later(combo, [combo] { combo->showPopup(); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    int EntryCount() const { return Combo()->lineEdit() ? 1 : 0; }
    QAccessibleInterface* Entry() const {
        return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    }
    mutable std::vector<QAccessible::Id> items_;
};

// ---- Links ---------------------------------------------------------------------------------

class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction() || !widget()->isEnabled())
            return;
        QWidget* label = widget();
        Later(label, [label] { ClickLink(label); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Asked for each class of an object, the most derived first: the program's interfaces are
// given there, before Qt's own are looked for.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(kDialogProperty).toBool())
        return new DialogAccessible(widget);
    // The program's window (a plain widget): a window, named by its title, that holds the
    // dialogs.
    if (widget->isWindow() && className == QLatin1String("QWidget"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (widget->property(kLinkProperty).toBool())
        return new LinkAccessible(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return new ComboAccessible(combo);
    if (auto* line = qobject_cast<QLineEdit*>(widget);
        line && line->property(kFieldProperty).toBool())
        return new FieldAccessible(line);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return new ButtonAccessible(button);
    return nullptr;
}

// Forgets the interface a reader may already hold for the widget, so that the next one asked
// for reflects what the widget has become.
void Renew(QWidget* widget) {
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void ExposeAsDialog(QWidget* page) {
    InstallAccessibility();
    page->setProperty(kDialogProperty, true);
    Renew(page);
}

void ExposeAsField(QLineEdit* line) {
    InstallAccessibility();
    line->setProperty(kFieldProperty, true);
    Renew(line);
}

void ClickLink(QWidget* label) {
    HWND window = WindowOfWidget(label);
    if (!IsLive(window))
        return;
    const QPoint middle = label->rect().center();
    const LPARAM at = MAKELPARAM(static_cast<WORD>(middle.x()), static_cast<WORD>(middle.y()));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    if (IsLive(window))
        SendMessageW(window, WM_LBUTTONUP, 0, at);
}

void ExposeAsLink(QWidget* label, bool link) {
    if (label->property(kLinkProperty).toBool() == link)
        return;
    InstallAccessibility();
    label->setProperty(kLinkProperty, link);
    label->setFocusPolicy(link ? Qt::TabFocus : Qt::NoFocus); // a click opens it, no more
    Renew(label);
}

} // namespace win
