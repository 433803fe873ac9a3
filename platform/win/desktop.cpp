#include "platform/win/desktop.h"

#include <QApplication>
#include <QEvent>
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
    new WheelGuard(valueControl);
}

} // namespace win
