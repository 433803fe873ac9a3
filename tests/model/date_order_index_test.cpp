// The date order's index beside the schema: a file without it opens and reads unchanged, the
// program's first write makes it (tables and values as they were), the case list's order is then
// read from it with the cases of one date by id, and a restore brings it along.
#include "model/client_record.h"
#include "platform/adoce/engine.h"
#include "storage/client_list.h"
#include "storage/data_backup.h"
#include "storage/database.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char kIndexCount[] =
    "select count(*) from sqlite_master where type = 'index' and name = 'Client_date_order'";
// The inner select hands the rows over by id, so the joined text can be compared as a whole.
const char kRows[] = "select group_concat(id_client || ' ' || lname || ' ' || date_case, '; ') "
                     "from (select * from Client order by id_client)";

// SetUp lets the program make the file, closes it, then inserts the cases from outside the
// records, which leaves the index unmade. Tests move between Open and Close so that the file is
// read directly only while the program has let go of it.
class DateOrderIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        { Database made(folder_.WideFile("vadex.cdb").c_str()); }
        adoce::Connection::CloseAll();
        // Cases written by another program: dates that repeat, rows in another order than ids.
        ExecFile(path_, "insert into Client (id_client, lname, date_case) values "
                        "(5, 'e', '2024-02-01'), (2, 'b', '2024-01-01'), (9, 'i', '2024-02-01'), "
                        "(1, 'a', '2024-02-01'), (7, 'g', '2023-12-31')");
    }
    void TearDown() override {
        database_.reset();
        adoce::Connection::CloseAll();
    }
    // Drops the earlier database and its connections first, so each call acts as a new start on
    // the file.
    void Open() {
        database_.reset();
        adoce::Connection::CloseAll();
        database_ = std::make_unique<Database>(folder_.WideFile("vadex.cdb").c_str());
    }
    void Close() {
        database_.reset();
        adoce::Connection::CloseAll();
    }
    std::vector<LONG> ListedIds() {
        ClientList list(database_.get());
        std::vector<LONG> ids;
        for (list.Open(); !list.IsEOF(); list.MoveNext())
            ids.push_back(list.Current()->Id());
        list.Close();
        return ids;
    }

    TempFolder folder_;
    // Built from folder_, so it must stay declared after it.
    const std::string path_ = folder_.File("vadex.cdb");
    std::unique_ptr<Database> database_;
};

// The first half only reads and compares bytes; the second writes one name and looks for the
// index.
TEST_F(DateOrderIndexTest, AReadLeavesTheFileAsItWasAndTheFirstWriteMakesTheIndex) {
    ASSERT_EQ(QueryFile(path_, kIndexCount), "0") << "a file made elsewhere, without the index";
    const std::string bytes = ReadAll(path_);
    Open();
    const std::vector<LONG> unindexed = ListedIds();
    ASSERT_EQ(unindexed.size(), 5u);
    // Only the two cases with a date of their own are checked: 1, 5 and 9 share 2024-02-01, and
    // their order is not fixed without the index.
    EXPECT_EQ(unindexed[0], 7);
    EXPECT_EQ(unindexed[1], 2);
    Close();
    EXPECT_TRUE(ReadAll(path_) == bytes) << "a start that only read changed the file";

    Open();
    { ClientRecord(database_.get(), 2).set_lname(L"bb"); }
    // The write changed a name and no date, so 7 and 2 still lead and only the tie is now settled,
    // as 1, 5, 9.
    EXPECT_EQ(ListedIds(), (std::vector<LONG>{7, 2, 1, 5, 9})) << "the cases of a date by id";
    Close();
    EXPECT_EQ(QueryFile(path_, kIndexCount), "1");
    EXPECT_EQ(QueryFile(path_, "pragma integrity_check"), "ok");
    EXPECT_EQ(QueryFile(path_, kRows), "1 a 2024-02-01; 2 bb 2024-01-01; 5 e 2024-02-01; "
                                       "7 g 2023-12-31; 9 i 2024-02-01");
    // The column order matters: date first for the list, then id to settle equal dates.
    EXPECT_EQ(QueryFile(path_, "select group_concat(name) from pragma_index_info("
                               "'Client_date_order')"),
              "date_case,id_client");
}

TEST_F(DateOrderIndexTest, ARestoreOfABackupWithoutTheIndexBringsIt) {
    const std::string backup = folder_.File("backup.cdb");
    // Copied before the program's first write, so the backup has neither the index nor the new
    // name.
    WriteAll(backup, ReadAll(path_));
    Open();
    { ClientRecord(database_.get(), 2).set_lname(L"bb"); }
    CheckedBackup checked(folder_.WideFile("backup.cdb").c_str());
    ASSERT_EQ(checked.verdict(), CheckedBackup::Good);
    ASSERT_TRUE(checked.RestoreInto(*database_));
    Close();
    EXPECT_EQ(QueryFile(path_, kIndexCount), "1");
    // The old name shows that the backup's rows replaced the edited ones, so the index found above
    // is not simply left over from an untouched file.
    EXPECT_EQ(QueryFile(path_, "select lname from Client where id_client = 2"), "b");
}

} // namespace
