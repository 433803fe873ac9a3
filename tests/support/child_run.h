// A test that runs part of itself in a child: the child is this test program started again
// with only the running test selected.
#pragma once

#include <gtest/gtest.h>

#include <string>

// "--gtest_filter=<suite>.<test>" of the test that is running.
inline std::string CurrentTestFilter() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
}
