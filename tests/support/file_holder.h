// Another program's connection holding a database file in a transaction of its own, until it
// is released or ends: for tests of what the program does while it cannot write.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

class FileHolder {
public:
    // begin: the statements that open the transaction ("begin immediate", ...).
    FileHolder(const std::string& path, const char* begin) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);
        EXPECT_EQ(sqlite3_exec(db_, begin, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~FileHolder() { Release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    void Release() {
        if (db_) {
            sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
        }
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};
