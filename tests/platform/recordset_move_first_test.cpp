// MoveFirst of the component's recordset: it fails on a result without rows, as ADO does,
// which is how a list over no rows opens with false.
#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Each test works on a new database file in a temporary folder, with the recordset created through
// COM from its ProgID and a table T of one integer column made through that same recordset. Run
// sends a statement with the database path as its connection, and the tests then move the cursor
// and ask AtEnd where it stands. SetUp creates the connection for the path before the first Run,
// and TearDown releases the recordset before it closes the connections.
class RecordsetMoveFirst : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, 0);
        CLSID clsid;
        ASSERT_TRUE(SUCCEEDED(CLSIDFromProgID(L"ADOCE.Recordset.3.0", &clsid)));
        ASSERT_TRUE(
            SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ADOCERecordset,
                                       reinterpret_cast<LPVOID*>(&recordset_))));
        ASSERT_NE(adoce::Connection::Create(path_), nullptr);
        Run(L"create table T (id INTEGER)");
    }
    void TearDown() override {
        if (recordset_)
            recordset_->Release();
        adoce::Connection::CloseAll();
    }
    // Both strings belong to this method, so the result is held until they are freed, whether Open
    // succeeded or not. The recordset is opened again for each statement with no Close between.
    HRESULT Run(LPCWSTR sql) {
        VARIANT source, active;
        source.vt = VT_BSTR;
        source.bstrVal = SysAllocString(sql);
        active.vt = VT_BSTR;
        active.bstrVal = SysAllocString(path_.c_str());
        const HRESULT hr =
            recordset_->Open(source, active, adOpenForwardOnly, adLockReadOnly, adCmdUnknown);
        SysFreeString(source.bstrVal);
        SysFreeString(active.bstrVal);
        return hr;
    }
    bool AtEnd() {
        VARIANT_BOOL eof = VARIANT_FALSE;
        EXPECT_TRUE(SUCCEEDED(recordset_->get_EOF(&eof)));
        return eof == VARIANT_TRUE;
    }

    TempFolder folder_;
    // Built from folder_, which must therefore stay declared before it.
    std::wstring path_ = folder_.WideFile("move.cdb");
    ADOCERecordset* recordset_ = nullptr;
};

TEST_F(RecordsetMoveFirst, FailsWithoutRows) {
    // SetUp made T and put nothing in it, so this result has no rows.
    ASSERT_TRUE(SUCCEEDED(Run(L"select id from T")));
    EXPECT_TRUE(FAILED(recordset_->MoveFirst()));
    EXPECT_TRUE(AtEnd());
}

TEST_F(RecordsetMoveFirst, LandsOnTheFirstRowAgainAfterAWalk) {
    ASSERT_TRUE(SUCCEEDED(Run(L"insert into T values (1)")));
    ASSERT_TRUE(SUCCEEDED(Run(L"insert into T values (2)")));
    ASSERT_TRUE(SUCCEEDED(Run(L"select id from T order by id")));
    EXPECT_TRUE(SUCCEEDED(recordset_->MoveFirst()));
    EXPECT_TRUE(SUCCEEDED(recordset_->MoveNext()));
    // With rows 1 and 2, the first MoveNext reaches row 2 and this one steps past it, still a
    // success.
    EXPECT_TRUE(SUCCEEDED(recordset_->MoveNext()));
    EXPECT_TRUE(AtEnd());
    EXPECT_TRUE(SUCCEEDED(recordset_->MoveFirst()));
    EXPECT_FALSE(AtEnd());
    ADOCEFields* fields = nullptr;
    ASSERT_TRUE(SUCCEEDED(recordset_->get_Fields(&fields)));
    ADOCEField* field = nullptr;
    VARIANT index;
    index.vt = VT_I4;
    index.lVal = 0;
    ASSERT_TRUE(SUCCEEDED(fields->get_Item(index, &field)));
    VARIANT value;
    VariantInit(&value);
    ASSERT_TRUE(SUCCEEDED(field->get_Value(&value)));
    EXPECT_EQ(VT_I4, value.vt);
    // The other row holds 2, so the value shows which row MoveFirst landed on.
    EXPECT_EQ(1, value.lVal);
    field->Release();
    fields->Release();
}

} // namespace
