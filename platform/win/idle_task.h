// Work that must not stand in front of the program's window, as the backup at a start: it runs
// once the window has been drawn and the event loop is idle after it. Finish runs it at once
// where it has not run yet (the window closed before it was drawn); a task that ends unrun and
// unfinished is dropped. Tasks made before the same drawing run in the order they were made.
#pragma once

#include <functional>
#include <memory>

namespace win {

class IdleTask {
public:
    explicit IdleTask(std::function<void()> task);
    ~IdleTask();
    IdleTask(const IdleTask&) = delete;
    IdleTask& operator=(const IdleTask&) = delete;

    void Finish();
    bool Ran() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace win
