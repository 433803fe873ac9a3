// Every row of some tables, read straight from a database file through SQLite, as text: for
// checking that something changed nothing.
#pragma once

#include <sqlite3.h>

#include <initializer_list>
#include <string>

inline std::string FileRows(const std::string& path, std::initializer_list<const char*> tables) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and it must still be
        // closed.
        sqlite3_close(db);
        return "<cannot open>";
    }
    std::string rows;
    for (const char* table : tables) {
        sqlite3_stmt* statement = nullptr;
        // Sorting by the first column gives the text a steady order, so two calls can be compared
        // as strings. A table t holding one row (1, null) gives "t:", then "1|<null>|" on the next
        // line.
        const std::string sql = std::string("select * from ") + table + " order by 1";
        rows += std::string(table) + ":\n";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            rows += "<cannot read>\n";
        // After a failed prepare the statement is still null: the loop is skipped and finalizing
        // null does nothing.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const unsigned char* text = sqlite3_column_text(statement, column);
                rows += text ? reinterpret_cast<const char*>(text) : "<null>";
                rows += '|';
            }
            rows += '\n';
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}
