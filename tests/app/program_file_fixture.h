// The program's windows over a data file of the test's own: the file is the program's database
// while the test runs; afterwards every dialog the test waited for must have opened, and the
// file is closed.
#pragma once

#include "app/startup.h"
#include "platform/adoce/engine.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::test::Reset();
        OpenDatabase(data_.Location());
    }
    void TearDown() override {
        EXPECT_EQ(0u, win::test::PendingDialogActions())
            << "a dialog the test waited for never opened";
        win::test::Reset();
        g_database = nullptr;
        database_.reset();
        adoce::Connection::CloseAll();
    }
    void OpenDatabase(const std::wstring& path) {
        database_ = std::make_unique<Database>(path.c_str());
        g_database = database_.get();
    }

    TempFolder folder_;
    TestDatabase data_{folder_};
    std::unique_ptr<Database> database_;
};
