/*
 * Two input helpers for controls: an event filter that stops the wheel before an unfocused control
 * handles it, and a key handler that finds a list's button by its caption among the list's
 * siblings.
 */
#include "platform/win/desktop.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace win {
namespace {

class WheelGuard : public QObject {
public:
    explicit WheelGuard(QWidget* control) : QObject(control), control_(control) {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        const QWidget* focused = QApplication::focusWidget();
        // isAncestorOf is false for the control itself, so both tests are needed; the second
        // covers focus in an inner edit field.
        if (focused && (focused == control_ || control_->isAncestorOf(focused)))
            return false;
        event->ignore(); // passed on to the widget beneath
        return true;
    }

private:
    QWidget* control_;
};

} // namespace

void WheelOnlyWithFocus(QWidget* valueControl) {
    // The control owns the guard as its QObject parent and deletes it.
    new WheelGuard(valueControl);
}

bool ListKeyPressesButton(QWidget* list, const QKeyEvent* key) {
    // The mask drops the keypad flag, so Delete on the numeric keypad counts as unmodified.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QString wanted;
    if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier)
        wanted = QStringLiteral("Delete");
    else if ((key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) ||
             (key->key() == Qt::Key_N && modifiers == Qt::ControlModifier))
        wanted = QStringLiteral("Add");
    if (wanted.isEmpty() || !list->parentWidget())
        return false;
    for (QPushButton* button :
         list->parentWidget()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // "&Delete" matches "Delete"; a hidden or disabled match is passed over.
        if (button->text().remove(QLatin1Char('&')) == wanted && button->isVisible() &&
            button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace win
