#include "platform/win/idle_task.h"

#include "platform/win/program_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace win {

struct IdleTask::State {
    std::function<void()> task;
    bool ran = false;

    void Run() {
        if (ran)
            return;
        ran = true;
        std::exchange(task, nullptr)();
    }
};

namespace {

// The tasks waiting for the program's window to be drawn, in the order they were made.
std::vector<std::weak_ptr<IdleTask::State>>& Waiting() {
    static std::vector<std::weak_ptr<IdleTask::State>> waiting;
    return waiting;
}

void RunWaiting() {
    for (const std::weak_ptr<IdleTask::State>& waiting : std::exchange(Waiting(), {}))
        if (const std::shared_ptr<IdleTask::State> state = waiting.lock())
            state->Run();
}

bool ProgramWindowDrawn() {
    const ProgramWindow* window = ProgramWindow::Existing();
    return window && window->isVisible() && window->windowHandle() &&
           window->windowHandle()->isExposed();
}

// Watches the application's paint events, while tasks wait, until one draws a widget of the
// program's window; the tasks then run once the loop is idle: after that drawing, and whatever
// else was waiting.
class FirstDrawWatch : public QObject {
public:
    static void Arm() {
        static QPointer<FirstDrawWatch> watch; // goes with its application
        if (!watch)
            watch = new FirstDrawWatch(QCoreApplication::instance());
        if (ProgramWindowDrawn())
            QTimer::singleShot(0, watch, RunWaiting);
        else
            QCoreApplication::instance()->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Paint || !target->isWidgetType())
            return false;
        const ProgramWindow* window = ProgramWindow::Existing();
        if (!window || static_cast<QWidget*>(target)->window() != window)
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, RunWaiting);
        return false;
    }

private:
    explicit FirstDrawWatch(QObject* parent) : QObject(parent) {}
};

} // namespace

IdleTask::IdleTask(std::function<void()> task) : state_(std::make_shared<State>()) {
    state_->task = std::move(task);
    if (!QCoreApplication::instance())
        return; // nothing is drawn: Finish runs it
    Waiting().push_back(state_);
    FirstDrawWatch::Arm();
}

IdleTask::~IdleTask() = default;

void IdleTask::Finish() {
    state_->Run();
}

bool IdleTask::Ran() const {
    return state_->ran;
}

} // namespace win
