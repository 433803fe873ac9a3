// What names a file's committed state changes with every commit, the program's own or another
// program's, and with a copy put in the file's place, and never with a read; where it cannot be
// told (a journal left standing, a write-ahead log, a file that is no database, a server) it
// is empty.
#include "tests/storage/storage_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

using CommittedStateTest = StorageTest;

TEST_F(CommittedStateTest, ChangesWithEveryCommitAndNothingElse) {
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 0, FALSE)"));
    const std::string first = database_->CommittedState();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(Run(L"select * from Pay"));
    EXPECT_EQ(first, database_->CommittedState()) << "a read";

    ASSERT_TRUE(Run(L"insert into Pay values (4, 1, \"2024-01-02\", 5, 0, FALSE)"));
    const std::string own = database_->CommittedState();
    EXPECT_NE(first, own) << "the program's own commit";

    ExecFile(path_, "update Pay set amount = 6 where id_pay = 3");
    const std::string other = database_->CommittedState();
    EXPECT_NE(own, other) << "another program's commit";

    // A copy of the same bytes put in the file's place.
    const std::string copy = folder_.File("copy.cdb");
    std::filesystem::copy_file(path_, copy);
    std::filesystem::rename(copy, path_);
    EXPECT_NE(other, database_->CommittedState()) << "a copy in the file's place";
}

TEST_F(CommittedStateTest, IsEmptyWhereItCannotBeTold) {
    ASSERT_FALSE(database_->CommittedState().empty());
    {
        std::ofstream journal(path_ + "-journal");
        journal << "a journal left by a writer killed in its commit";
    }
    EXPECT_EQ("", database_->CommittedState()) << "a journal left standing";
    std::filesystem::remove(path_ + "-journal");
    { std::ofstream wal(path_ + "-wal"); }
    EXPECT_EQ("", database_->CommittedState()) << "a write-ahead log";
    std::filesystem::remove(path_ + "-wal");
    EXPECT_FALSE(database_->CommittedState().empty());

    const std::string other = folder_.File("notes.txt");
    std::ofstream(other) << std::string(200, 'x');
    EXPECT_EQ("", adoce::CommittedStateOf(folder_.WideFile("notes.txt"))) << "no database";
    EXPECT_EQ("", adoce::CommittedStateOf(folder_.WideFile("missing.cdb"))) << "no file";
    EXPECT_EQ("", adoce::CommittedStateOf(L"host=/tmp dbname=lexora")) << "a server";
}

} // namespace
