// A fresh database per test (a file, or a database on the test server), and short ways to build
// cases, payments and actions.
#pragma once

#include "model/case_statistics.h"
#include "model/client_record.h"
#include "platform/adoce/engine.h"
#include "storage/client_list.h"
#include "storage/database.h"
#include "tests/support/count_rows.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class CaseDataTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = std::make_unique<Database>(database_.Location().c_str()); }
    void TearDown() override {
        db_.reset();
        adoce::Connection::CloseAll();
    }

    Database* db() { return db_.get(); }

    // A new case with the given arrangement, rate and currency; returns its id.
    LONG AddCase(LONG payType, double agreement = 0.0, LONG currency = USD) {
        ClientRecord client(db());
        client.set_pay_type(payType);
        client.set_pay_agreement(agreement);
        client.set_currency(currency);
        return client.Id();
    }
    void AddPay(LONG idClient, double amount, LPCWSTR date = L"2005-01-10",
                bool writtenOff = false) {
        PayRecord pay(db(), idClient);
        pay.set_amount(amount);
        pay.set_pay_date(date);
        pay.set_written_off(writtenOff);
    }
    void AddAction(LONG idClient, bool billable, LONG hours = 0, LPCWSTR date = L"2005-01-10") {
        WorkDayRecord action(db(), idClient);
        action.set_count(billable);
        action.set_hours(hours);
        action.set_workday_date(date);
    }
    // The number of rows a one-column select gives, read straight from the file.
    int CountRows(const std::wstring& statement) { return ::CountRows(db(), statement); }
    static std::wstring Today() {
        WCHAR today[50];
        TodayShortDate(today, 50);
        return today;
    }

    TempFolder folder_;
    TestDatabase database_{folder_};
    std::unique_ptr<Database> db_;
};
