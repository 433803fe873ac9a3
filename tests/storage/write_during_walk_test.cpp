// A save made while a walk of every case is under way, as the case list's Edit and Delete do
// (they keep the walk open while the editor saves): the write reaches the file at once, the
// walk goes on with its rows, and the rows the walk has not reached yet are not copied into
// memory, whatever the number of cases.
#include "storage/record_handle.h"
#include "tests/storage/storage_fixture.h"

#include <fstream>
#include <string>

namespace {

double StatusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

class WriteDuringWalk : public StorageTest {
protected:
    // Cases 0 to count - 1, their case dates running backwards.
    void AddCases(int count) {
        ExecFile(path_,
                 "with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
                     std::to_string(count - 1) +
                     ") insert into Client (id_client, lname, date_case) select i, "
                     "'Name' || i, date('2030-01-01', '-' || i || ' days') from n");
    }
    // Saves the case's last name through its row, as a record's setter does.
    void SaveLastName(LONG id, LPCWSTR name) {
        RecordHandle row(database_.get());
        FieldValue value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(name);
        row.WriteField(2, L"Client", L"id_client", id, value);
        VariantClear(&value);
    }
    static LONG CurrentId(DbRecordset& walk) { return walk.GetValue(0).lVal; }
};

TEST_F(WriteDuringWalk, TheWriteReachesTheFileAndTheWalkGoesOnWithItsRows) {
    AddCases(6);
    DbRecordset walk(database_->Connection());
    ASSERT_TRUE(walk.Open(L"select id_client from Client order by date_case", adOpenForwardOnly,
                          adLockReadOnly));
    ASSERT_TRUE(walk.MoveFirst());
    walk.MoveNext();
    ASSERT_EQ(4, CurrentId(walk));

    SaveLastName(4, L"Saved");
    EXPECT_EQ("Saved", Query("select lname from Client where id_client = 4"));

    std::vector<LONG> rest;
    for (; !walk.IsEOF(); walk.MoveNext())
        rest.push_back(CurrentId(walk));
    EXPECT_EQ((std::vector<LONG>{4, 3, 2, 1, 0}), rest);
}

TEST_F(WriteDuringWalk, TheRowsAheadOfTheWalkAreNotCopiedIntoMemory) {
    constexpr int kCases = 100000; // copied, their rows would take some 10 MiB
    AddCases(kCases);
    SaveLastName(kCases - 2, L"Warm"); // the write's own statements, made once
    DbRecordset walk(database_->Connection());
    ASSERT_TRUE(walk.Open(L"select id_client from Client order by date_case", adOpenForwardOnly,
                          adLockReadOnly));
    ASSERT_TRUE(walk.MoveFirst());

    const double before = StatusMiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark starts again here
    SaveLastName(kCases - 1, L"Saved");
    const double added = StatusMiB("VmHWM:") - before;
    EXPECT_LT(added, 4.0) << "the save added " << added << " MiB";
    EXPECT_EQ("Saved",
              Query("select lname from Client where id_client = " + std::to_string(kCases - 1)));

    int walked = 0;
    for (; !walk.IsEOF(); walk.MoveNext())
        ++walked;
    EXPECT_EQ(kCases, walked);
}

} // namespace
