// Work kept back until the program's window is drawn: it runs once the window has been drawn and
// the loop is idle, once; Finish runs what the window did not let run; a dropped task never runs.
#include "platform/win/idle_task.h"
#include "tests/platform/win_fixture.h"

#include <chrono>
#include <vector>

namespace {

const DialogItem kItems[] = {
    {L"Drawn", -1, WC_STATICW, SS_LEFT | WS_VISIBLE, 4, 4, 60, 8},
};
const DialogTemplate kTemplate = {L"Idle", WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 30, 8, L"Tahoma",
                                  kItems};

class IdleTaskTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        win::test::StartAfresh(); // no program window drawn yet
    }
    // Lets the loop run until the task ran, for up to two seconds.
    static void IdleUntil(const win::IdleTask& task) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!task.Ran() && std::chrono::steady_clock::now() < end)
            win::test::ProcessEvents();
    }
};

TEST_F(IdleTaskTest, RunsOnceTheProgramsWindowHasBeenDrawnInTheOrderMade) {
    int runs = 0;
    std::vector<int> order;
    win::IdleTask task([&runs, &order] {
        ++runs;
        order.push_back(1);
    });
    win::IdleTask second([&order] { order.push_back(2); });
    win::test::ProcessEvents();
    EXPECT_EQ(runs, 0) << "no window was drawn";
    EXPECT_FALSE(task.Ran());
    ASSERT_NE(Open(kTemplate), nullptr);
    IdleUntil(task);
    IdleUntil(second);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(task.Ran());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    task.Finish();
    Open(kTemplate);
    EXPECT_EQ(runs, 1) << "a task runs once";
}

TEST_F(IdleTaskTest, FinishRunsWhatTheWindowDidNotLetRunAndADroppedTaskNeverRuns) {
    int finished = 0;
    int dropped = 0;
    {
        win::IdleTask task([&finished] { ++finished; });
        task.Finish();
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(task.Ran());
    }
    {
        win::IdleTask task([&dropped] { ++dropped; });
    }
    ASSERT_NE(Open(kTemplate), nullptr);
    win::IdleTask later([] {});
    IdleUntil(later); // the loop has been idle after the window was drawn
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(dropped, 0);
}

} // namespace
