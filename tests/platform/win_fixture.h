// Shared by the window system's tests: a dialog procedure that records what it receives, and
// a fixture that resets the test hook around each test.
#pragma once

#include "platform/win/windows.h"
#include "platform/win_test/test_hook.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace wintest {

// What the recording procedure received, as readable lines (win::test::DescribeMessage).
inline std::vector<std::string>& Received() {
    static std::vector<std::string> lines;
    return lines;
}

// Runs for each message after it is recorded; answers what the procedure answers.
inline std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& Behaviour() {
    static std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> behaviour;
    return behaviour;
}

inline bool Recorded(UINT message) {
    return message == WM_INITDIALOG || message == WM_COMMAND || message == WM_NOTIFY ||
           message == WM_CLOSE;
}

inline INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Recorded(message))
        Received().push_back(win::test::DescribeMessage(message, wParam, lParam));
    if (Behaviour())
        return Behaviour()(dialog, message, wParam, lParam);
    return message == WM_COMMAND || message == WM_NOTIFY;
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& line : lines)
        out << "    " << line << '\n';
    return out.str();
}

// Compares the recorded sequence with the expected one and prints both in full when they
// differ; clears the record.
inline ::testing::AssertionResult SequenceIs(const std::vector<std::string>& expected) {
    const std::vector<std::string> got = Received();
    Received().clear();
    if (got == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected:\n"
                                         << Lines(expected) << "received:\n"
                                         << Lines(got);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::test::Reset();
        Received().clear();
        Behaviour() = nullptr;
    }
    void TearDown() override {
        for (HWND dialog : open_)
            DestroyWindow(dialog);
        win::test::ProcessEvents();
        win::test::Reset();
        Behaviour() = nullptr;
        Received().clear();
    }

    // A modeless dialog of the template with the recording procedure, shown in the program's
    // window; destroyed after the test. The initialisation's messages are cleared.
    HWND Open(const DialogTemplate& dialogTemplate, bool keepInitMessages = false) {
        HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate,
                                                 nullptr, RecordingProc, 0);
        if (dialog)
            open_.push_back(dialog);
        win::test::ProcessEvents();
        if (!keepInitMessages)
            Received().clear();
        return dialog;
    }

private:
    std::vector<HWND> open_;
};

} // namespace wintest
