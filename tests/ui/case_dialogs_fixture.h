// A fresh database file per test and the ways the case dialog tests look at the real windows:
// control texts, list rows, the selected row, picker dates; and every window ended between
// tests.
#pragma once

#include "model/client_record.h"
#include "model/work_day_record.h"
#include "platform/adoce/engine.h"
#include "platform/win/commctrl.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/support/count_rows.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/dialog_reading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CaseDialogsTest : public ::testing::Test, protected DialogReading {
protected:
    void SetUp() override {
        win::test::Reset();
        db_ = std::make_unique<Database>(folder_.WideFile("vadex.cdb").c_str());
    }
    void TearDown() override {
        EXPECT_EQ(0u, win::test::PendingDialogActions())
            << "a dialog the test waited for never opened";
        win::test::Reset();
        db_.reset();
        adoce::Connection::CloseAll();
    }

    Database* db() { return db_.get(); }

    // A case with the given names; the rest keeps a new case's defaults.
    LONG AddCase(LPCWSTR lname = L"", LPCWSTR fname = L"", LPCWSTR mname = L"",
                 bool company = false) {
        ClientRecord client(db());
        client.set_lname(lname);
        client.set_fname(fname);
        client.set_mname(mname);
        client.set_juvenile(company);
        return client.Id();
    }
    LONG AddAction(LONG idClient, LPCWSTR date, LPCWSTR text, bool billable = true,
                   LONG hours = 0) {
        WorkDayRecord action(db(), idClient);
        action.set_workday_date(date);
        action.set_action(text);
        action.set_count(billable);
        action.set_hours(hours);
        return action.Id();
    }
    int CountRows(const std::wstring& statement) { return ::CountRows(db(), statement); }

    static int SelectedCount(HWND list) {
        return static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    }

    TempFolder folder_;
    std::unique_ptr<Database> db_;
};

// Records what a dialog procedure receives, in the readable form of the test hook, and passes
// every message on to the procedure it replaced.
class MessageRecorder {
public:
    // Installs the recorder on a running dialog (inside an OnNextDialog action).
    static void Attach(HWND dialog) {
        original_ = reinterpret_cast<DLGPROC>(GetWindowLongW(dialog, DWL_DLGPROC));
        SetWindowLongW(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(&Record));
    }
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    // The recorded lines that start with one of the prefixes, in order.
    static std::vector<std::string> Filtered(const std::vector<std::string>& prefixes) {
        std::vector<std::string> kept;
        for (const std::string& line : Seen())
            for (const std::string& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) {
                    kept.push_back(line);
                    break;
                }
        return kept;
    }

private:
    static INT_PTR Record(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        Seen().push_back(win::test::DescribeMessage(message, wParam, lParam));
        return original_(dialog, message, wParam, lParam);
    }
    static inline DLGPROC original_ = nullptr;
};
