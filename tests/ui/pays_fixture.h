// What the tests of the money and tools windows share: a fresh database file
// per test, cases with actions and payments, dialogs driven as a user with a
// safety net, and the ways the tests look at the real controls and at the file.
#pragma once

#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "platform/adoce/engine.h"
#include "platform/win/windows.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/support/count_rows.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/dialog_reading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The result with which the safety net ends a dialog that the test's actions
// left open.
constexpr INT_PTR kLeftOpen = -7;

class MoneyDialogsTest : public ::testing::Test, protected DialogReading {
protected:
    void SetUp() override {
        win::test::Reset();
        win::test::ClearMessageBoxesSeen();
        db_ = std::make_unique<Database>(folder_.WideFile("vadex.cdb").c_str());
    }
    void TearDown() override {
        EXPECT_EQ(0u, win::test::PendingDialogActions())
            << "a dialog the test waited for never opened";
        win::test::StopCapturingShellOpen();
        win::test::Reset();
        db_.reset();
        adoce::Connection::CloseAll();
    }

    Database* db() { return db_.get(); }

    // The next dialog runs the actions, then is ended with kLeftOpen if they left
    // it open, so a failed expectation never leaves a test waiting in a modal
    // loop.
    static void OnNextDialog(std::function<void(HWND)> actions) {
        win::test::OnNextDialog([actions = std::move(actions)](HWND dialog) {
            actions(dialog);
            EndDialog(dialog, kLeftOpen);
        });
    }

    // A case with an arrangement; the rest keeps a new case's defaults.
    LONG AddCase(LONG payType, double agreement = 0.0, LONG currency = USD,
                 double mrotPercent = 0.25) {
        ClientRecord client(db());
        client.set_pay_type(payType);
        client.set_pay_agreement(agreement);
        client.set_currency(currency);
        client.set_mrot_percent(mrotPercent);
        return client.Id();
    }
    LONG AddAction(LONG idClient, bool billable, LONG hours = 0) {
        WorkDayRecord action(db(), idClient);
        action.set_count(billable);
        action.set_hours(hours);
        return action.Id();
    }
    LONG AddPay(LONG idClient, double amount, const std::wstring& date, LONG number = 0,
                bool writtenOff = false) {
        PayRecord pay(db(), idClient);
        pay.set_amount(amount);
        pay.set_pay_date(date.c_str());
        pay.set_n(number);
        pay.set_written_off(writtenOff);
        return pay.Id();
    }

    // One value straight from the file, as text ("" when there is no row).
    std::wstring Query(const std::wstring& statement) {
        DbRecordset rows(db()->Connection());
        if (!rows.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly) || !rows.MoveFirst() ||
            rows.IsEOF())
            return L"";
        FieldValue value = rows.GetValue(0);
        VARIANT text;
        VariantInit(&text);
        if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
            return L"<no text>";
        std::wstring result = text.bstrVal ? text.bstrVal : L"";
        VariantClear(&text);
        return result;
    }
    double QueryReal(const std::wstring& statement) {
        DbRecordset rows(db()->Connection());
        if (!rows.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly) || !rows.MoveFirst() ||
            rows.IsEOF())
            return -12345.0;
        FieldValue value = rows.GetValue(0);
        VARIANT real;
        VariantInit(&real);
        if (FAILED(VariantChangeType(&real, &value, 0, VT_R8)))
            return -12345.0;
        return real.dblVal;
    }
    int CountRows(const std::wstring& statement) { return ::CountRows(db(), statement); }
    std::wstring ClientColumn(LONG idClient, const std::wstring& column) {
        return Query(L"select " + column + L" from Client where id_client = " +
                     std::to_wstring(idClient));
    }
    bool ClientFlag(LONG idClient, const std::wstring& column) {
        DbRecordset rows(db()->Connection());
        const std::wstring statement =
            L"select " + column + L" from Client where id_client = " + std::to_wstring(idClient);
        if (!rows.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly) || !rows.MoveFirst() ||
            rows.IsEOF())
            return false;
        FieldValue value = rows.GetValue(0);
        EXPECT_EQ(VT_BOOL, value.vt);
        return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
    }
    double ClientReal(LONG idClient, const std::wstring& column) {
        return QueryReal(L"select " + column + L" from Client where id_client = " +
                         std::to_wstring(idClient));
    }

    static bool ReadOnly(HWND dialog, int id) {
        return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY) != 0;
    }
    static int ComboSelection(HWND dialog, int id) {
        return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
    }

    // The page a property sheet shows: showing a page puts the focus on its first field.
    static HWND CurrentPage(HWND sheet) {
        HWND focus = GetFocus();
        HWND page = focus ? GetParent(focus) : nullptr;
        EXPECT_NE(nullptr, page);
        EXPECT_EQ(sheet, page ? GetParent(page) : nullptr);
        return page;
    }

    // The message boxes shown so far, as "caption|text".
    static std::vector<std::wstring> MessagesSeen() {
        std::vector<std::wstring> seen;
        for (const win::test::MessageBoxSeen& box : win::test::MessageBoxesSeen())
            seen.push_back(box.caption + L"|" + box.text);
        return seen;
    }

    // With LEXORA_SCREENSHOT_DIR set, saves a picture of the program's window
    // there.
    static void Snapshot(const std::string& name) {
        if (const char* folder = std::getenv("LEXORA_SCREENSHOT_DIR")) {
            EXPECT_TRUE(win::test::SaveScreenshot(std::string(folder) + "/" + name + ".png"));
        }
    }

    TempFolder folder_;
    std::unique_ptr<Database> db_;
};
