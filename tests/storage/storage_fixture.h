// A database in a fresh folder, and direct SQLite access to its file for checking what is
// really stored.
#pragma once

#include "storage/database.h"
#include "tests/support/file_query.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

// Read-write: a hot journal left by a killed writer is rolled back by SQLite itself.
inline std::string QueryFile(const std::string& path, const std::string& sql) {
    return QueryFileOpenedWith(SQLITE_OPEN_READWRITE, path, sql);
}

// The file as it is: a hot journal still beside it makes the query fail ("<error>") instead of
// being rolled back, so that a check after the program has met the file sees what the program
// decided about the journal, not what SQLite would have.
inline std::string QueryFileAsItIs(const std::string& path, const std::string& sql) {
    return QueryFileOpenedWith(SQLITE_OPEN_READONLY, path, sql);
}

inline void ExecFile(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(db);
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.File("vadex.cdb");
        widePath_ = folder_.WideFile("vadex.cdb");
        database_ = std::make_unique<Database>(widePath_.c_str());
    }

    std::string Query(const std::string& sql) const { return QueryFile(path_, sql); }
    bool Run(const wchar_t* sql) {
        DbRecordset recordset(database_->Connection());
        return recordset.Open(sql, adOpenForwardOnly, adLockReadOnly);
    }

    TempFolder folder_;
    std::string path_;
    std::wstring widePath_;
    std::unique_ptr<Database> database_;
};
