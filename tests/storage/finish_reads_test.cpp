// A file's reader keeps every other process from committing: a read left standing while the
// window waits for its user is read to its end, so that others can write meanwhile; a walk read
// a slice at a time goes on as it is.
#include "tests/storage/storage_fixture.h"

#include <string>

namespace {

using FinishReads = StorageTest;

// Whether another connection can commit a write at once (no waiting for locks).
bool OtherCanWrite(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const bool written =
        sqlite3_exec(db, "update Uid set id_pay = id_pay", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return written;
}

TEST_F(FinishReads, AReadLeftStandingIsFinishedAndAWalkUnderWayGoesOn) {
    ExecFile(path_, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
                    "insert into Client (id_client, lname) select i, 'Case ' || i from n");
    DbRecordset walk(database_->Connection());
    ASSERT_TRUE(walk.Open(L"select id_client from Client", adOpenForwardOnly, adLockReadOnly));
    walk.MoveNext();
    ASSERT_FALSE(OtherCanWrite(path_)) << "a read under way holds the file";

    database_->FinishReads(); // a first look
    EXPECT_FALSE(OtherCanWrite(path_));
    walk.MoveNext();
    database_->FinishReads(); // read since the last look: a walk under way, left alone
    EXPECT_FALSE(OtherCanWrite(path_));
    database_->FinishReads(); // nothing read since the last look: left standing
    EXPECT_TRUE(OtherCanWrite(path_));
    int rows = 2;
    for (; !walk.IsEOF(); walk.MoveNext())
        ++rows;
    EXPECT_EQ(rows, 500) << "the walk goes on with its rows, read to the end";
}

} // namespace
