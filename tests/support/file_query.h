// One query on a database file through a SQLite connection of the test's own, for checking what
// the file really holds.
#pragma once

#include <sqlite3.h>

#include <string>

// Runs one query on the file through a separate SQLite connection opened with flags and returns
// the first column of the first row as text ("<none>" without a row, "<error>" when it fails).
inline std::string QueryFileOpenedWith(int flags, const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result = "<error>";
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                result = text ? reinterpret_cast<const char*>(text) : "<null>";
            } else if (rc == SQLITE_DONE) {
                result = "<none>";
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}
