// What the records write to the debugger output: an integer asked of a value of another kind.
#include "storage/field_integer.h"
#include "tests/model/case_data_fixture.h"

#include <sqlite3.h>

#include <functional>

namespace {

using DebuggerOutput = CaseDataTest;

// The number is E_INVALIDARG (0x80070057) printed as a signed 32-bit integer. The tests compare
// the whole output with this text, line end included, so a second report for the same read would
// fail them as surely as a missing one.
constexpr const char* kInvalidArgument = "_com_issue_error(-2147024809)\n";

// Runs read and returns what it wrote to the debugger output.
std::string OutputOf(const std::function<void()>& read) {
    // Googletest allows one stderr capture at a time, so read must not start another. What the
    // capture collects ends at GetCapturedStderr, which leaves each call with its own output only.
    testing::internal::CaptureStderr();
    read();
    return testing::internal::GetCapturedStderr();
}

// The fallback -5 is not the value of any accepted row, so getting it back shows that the kind was
// refused and not that a number was read. A boolean counts as an integer here: VARIANT_TRUE is -1.
// An error code is handed over as a plain number, without being reported as a failure itself.
TEST(FieldIntegerTest, IntegerKindsGiveTheirValueOthersAreReported) {
    struct Case {
        const char* name;
        FieldValue value;
        LONG expected;
        bool reported;
    };
    // VariantInit comes first because it sets the type to VT_EMPTY; vt is then overwritten and set
    // fills the union member that belongs to it. VT_NULL has no member to fill, hence its empty
    // lambda.
    auto make = [](VARTYPE vt, auto set) {
        FieldValue value;
        VariantInit(&value);
        value.vt = vt;
        set(value);
        return value;
    };
    // The text row borrows this pointer, so the string has to live until the loop has read it and
    // is freed once, by the test. It holds a digit to show that text is refused by its kind, even
    // when it looks like a number.
    BSTR text = SysAllocString(L"7");
    const Case cases[] = {
        {"integer", make(VT_I4, [](FieldValue& v) { v.lVal = 40001; }), 40001, false},
        {"short", make(VT_I2, [](FieldValue& v) { v.iVal = -3; }), -3, false},
        {"boolean", make(VT_BOOL, [](FieldValue& v) { v.boolVal = VARIANT_TRUE; }), -1, false},
        {"error code", make(VT_ERROR, [](FieldValue& v) { v.scode = E_INVALIDARG; }), E_INVALIDARG,
         false},
        {"double", make(VT_R8, [](FieldValue& v) { v.dblVal = 2.0; }), -5, true},
        {"text", make(VT_BSTR, [&](FieldValue& v) { v.bstrVal = text; }), -5, true},
        {"nothing", make(VT_NULL, [](FieldValue&) {}), -5, true},
    };
    for (const Case& c : cases) {
        LONG read = 0;
        const std::string output = OutputOf([&] { read = FieldInteger(c.value, -5); });
        EXPECT_EQ(c.expected, read) << c.name;
        EXPECT_EQ(c.reported ? kInvalidArgument : "", output) << c.name;
    }
    SysFreeString(text);
}

// Only one case, one payment-free, with one action exists, so key 77 matches no row in any of the
// three tables. The integer getters then return 0 and report; the stored values come back
// silently.
TEST_F(DebuggerOutput, IntegerColumnsOfAMissingRowAreReportedOncePerRead) {
    const LONG id = AddCase(Daily, 100.0);
    AddAction(id, true, 3);
    ClientRecord client(db(), id);
    ClientRecord missing(db(), 77);
    PayRecord missingPay(db(), id, 77);
    WorkDayRecord missingAction(db(), id, 77);

    struct Case {
        const char* name;
        std::function<LONG()> read;
        LONG expected;
        const char* output;
    };
    const Case cases[] = {
        {"stored pay_type", [&] { return client.get_pay_type(); }, Daily, ""},
        {"stored currency", [&] { return client.get_currency(); }, USD, ""},
        {"billable hours", [&] { return client.SumBillableHours(); }, 3, ""},
        {"missing pay_type", [&] { return missing.get_pay_type(); }, 0, kInvalidArgument},
        {"missing mrot option", [&] { return missing.get_mrot_selected_option(); }, 0,
         kInvalidArgument},
        {"missing n", [&] { return missingPay.get_n(); }, 0, kInvalidArgument},
        {"missing hours", [&] { return missingAction.get_hours(); }, 0, kInvalidArgument},
        // A text or a flag is no integer asked for.
        {"missing text", [&] { return static_cast<LONG>(*missing.get_lname() == L'\0'); }, 0, ""},
        {"missing flag", [&] { return static_cast<LONG>(missing.get_status()); }, 0, ""},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a read which never assigned its result cannot pass for the 0
        // expected of the missing rows.
        LONG read = -1;
        const std::string output = OutputOf([&] { read = c.read(); });
        EXPECT_EQ(c.expected, read) << c.name;
        EXPECT_EQ(c.output, output) << c.name;
    }
}

// Hours stored as a fraction by another program are no integer: the statistics read them as the
// payment status does (reported, counted as none), so the two agree on what is due.
TEST_F(DebuggerOutput, FractionalHoursCountAsNoneInStatusAndStatistics) {
    SKIP_ON_SERVER("a server's columns hold values of their own type only");
    const LONG id = AddCase(Hourly, 10.0);
    AddAction(id, true, 2);
    AddAction(id, true, 3);
    sqlite3* other = nullptr; // another program's write
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder_.File("vadex.cdb").c_str(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "update WorkDay set hours = 2.5 where id_workday = 1",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(other);
    AddPay(id, 20.0);

    double due = -1;
    const std::string statistics = OutputOf([&] { due = CaseStatistics(db()).usd_due; });
    EXPECT_EQ(20.0, due);
    EXPECT_EQ(kInvalidArgument, statistics);
    PaymentStatus status = PaymentStatus{};
    const std::string payment =
        OutputOf([&] { status = ClientRecord(db(), id).GetPaymentStatus(); });
    EXPECT_EQ(kInvalidArgument, payment);
    EXPECT_EQ(Paid, status) << "20.00 paid of 20.00 due";
}

// Values of any kind that another program stored among the amounts, agreements and hours are
// added as they read one by one: a number as itself (beyond 32 bits too), anything else as
// none; an hour that is no 32-bit whole number is reported each time it is read.
TEST_F(DebuggerOutput, StatisticsAddOddValuesAsTheyReadOneByOne) {
    SKIP_ON_SERVER("a server's columns hold values of their own type only");
    const LONG hourly = AddCase(Hourly, 10.0);
    for (int i = 0; i < 6; ++i)
        AddAction(hourly, true, 1);
    const LONG fixed = AddCase(Fixed, 0.0);
    for (int i = 0; i < 6; ++i)
        AddPay(hourly, 1.0);
    sqlite3* other = nullptr; // another program's writes
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder_.File("vadex.cdb").c_str(), &other));
    const std::string writes =
        "update WorkDay set hours = case id_workday - (select min(id_workday) from WorkDay) "
        "when 0 then 2 when 1 then 2.5 when 2 then NULL when 3 then 'x' when 4 then 8589934592 "
        "else 3 end;"
        "update Pay set amount = case id_pay - (select min(id_pay) from Pay) "
        "when 0 then 10.5 when 1 then 'abc' when 2 then NULL when 3 then 3 "
        "when 4 then 1099511627776 else 0.25 end;"
        "update Client set pay_agreement = 'seven' where id_client = " +
        std::to_string(fixed) + ";";
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, writes.c_str(), nullptr, nullptr, nullptr));
    sqlite3_close(other);

    double due = -1;
    double received = -1;
    const std::string output = OutputOf([&] {
        const CaseStatistics figures(db());
        due = figures.usd_due;
        received = figures.usd_received;
    });
    EXPECT_EQ(10.0 * (2 + 3), due) << "2.5, NULL, 'x' and 2^33 hours count as none";
    EXPECT_EQ(10.5 + 3 + 1099511627776.0 + 0.25, received);
    std::string reported;
    for (int i = 0; i < 4; ++i)
        reported += kInvalidArgument;
    EXPECT_EQ(reported, output);
}

} // namespace
