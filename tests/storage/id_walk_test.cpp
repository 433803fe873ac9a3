// A walk's ids read in bulk are those the walk reads one row at a time, whatever the id column
// holds: whole numbers in and beyond 32 bits, NULL, texts, reals.
#include "storage/record_list.h"
#include "tests/storage/storage_fixture.h"

#include <vector>

namespace {

// The cases' ids in date order, as the case list walks them.
class IdList : public RecordList {
public:
    explicit IdList(Database* database) : RecordList(database) {}
    bool Open() { return OpenCursor(L"select id_client from Client order by date_case"); }
    LONG CurrentCaseId() { return CurrentId(); }
    void AppendCaseIds(std::vector<LONG>& ids) { AppendIdsToEnd(ids); }
};

using IdWalkTest = StorageTest;

TEST_F(IdWalkTest, IdsReadInBulkAreThoseReadOneByOne) {
    ExecFile(path_, "insert into Client (id_client, date_case) values (3, 1), (NULL, 2), "
                    "('x', 3), (7, 4), (1099511627776, 5), (2.5, 6), (-2147483648, 7), "
                    "(2147483647, 8), (9, 9), ('10', 10)");
    std::vector<LONG> oneByOne;
    IdList cases(database_.get());
    for (cases.Open(); !cases.IsEOF(); cases.MoveNext())
        oneByOne.push_back(cases.CurrentCaseId());
    cases.Close();
    ASSERT_EQ(10u, oneByOne.size());
    EXPECT_EQ(-1, oneByOne[1]) << "NULL reads as no row";

    for (int skipped : {0, 1, 4}) {
        std::vector<LONG> inBulk;
        IdList walk(database_.get());
        walk.Open();
        for (int i = 0; i < skipped; ++i) { // a walk already under way goes on from its row
            inBulk.push_back(walk.CurrentCaseId());
            walk.MoveNext();
        }
        walk.AppendCaseIds(inBulk);
        EXPECT_TRUE(walk.IsEOF());
        walk.Close();
        EXPECT_EQ(oneByOne, inBulk) << "after " << skipped << " rows one by one";
    }
}

TEST_F(IdWalkTest, AnEmptyWalkGivesNoId) {
    std::vector<LONG> ids{42};
    IdList cases(database_.get());
    cases.Open();
    cases.AppendCaseIds(ids);
    cases.Close();
    EXPECT_EQ(std::vector<LONG>{42}, ids);
}

} // namespace
