/*
 * Records changes to the program's tables, value by value, in a table of the same database file,
 * using temporary triggers that SQLite runs inside the writing statement. KeepFileHistory drops
 * this connection's old triggers, makes and checks the history table, registers the function that
 * names the user, and then builds triggers from the columns each table has at that moment.
 * Temporary triggers belong to one connection and end with it, so every connection that is to
 * record needs its own call, and another after a table's columns change.
 */
#include "platform/adoce/file_history.h"

#include "platform/adoce/adoce.h"
#include "platform/adoce/sql_dialect.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace adoce {
namespace {

constexpr const char* kHistoryColumns[] = {"id",     "at",          "by_user",   "table_name",
                                           "row_id", "column_name", "old_value", "new_value"};

// The two value columns have no type, so a number stays a number and text stays text. A table
// already there under this name is left as it is, which is why its columns are compared
// afterwards.
constexpr const char* kMakeHistory =
    "create table if not exists lexora_history (id integer primary key, at text not null, "
    "by_user text, table_name text not null, row_id integer, column_name text not null, "
    "old_value, new_value)";

constexpr const char* kEvents[] = {"insert", "update", "delete"};

// A name the file gave, as a string of a statement.
std::string String(const std::string& text) {
    // Doubling each quote keeps it inside the literal: it's becomes 'it''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// Column names in table order; the list is empty when the table does not exist or the query fails,
// and callers take that as a table that does not fit.
std::vector<std::string> ColumnsOf(sqlite3* db, const char* table) {
    std::vector<std::string> columns;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select name from pragma_table_info(?1, 'main') order by cid", -1,
                           &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return columns;
}

// Creating and dropping both take the name from here, so the two always agree.
std::string TriggerName(const HistoryTable& table, const char* event) {
    return std::string("lexora_history_") + table.name + "_" + event;
}

// One trigger: a history row for every column whose value the event changed (from nothing, for
// an insert; to nothing, for a delete).
std::string Trigger(const HistoryTable& table, const char* event,
                    const std::vector<std::string>& columns) {
    const std::string event_(event);
    const char* before = event_ == "insert" ? nullptr : "old.";
    const char* after = event_ == "delete" ? nullptr : "new.";
    // A union of one row per column (a VALUES list cannot name the trigger's rows).
    std::string values;
    // For an update of columns a and b this gives, name quoting aside: select 'a' as c, old.a as
    // o, new.a as n union all select 'b', old.b, new.b. Only the first select needs the aliases,
    // since a union takes its column names from there.
    for (const std::string& column : columns) {
        const bool first = values.empty();
        values += first ? "select " : " union all select ";
        values += String(column) + (first ? " as c, " : ", ");
        values += before ? before + QuotedName(column) : std::string("null");
        values += first ? " as o, " : ", ";
        values += after ? after + QuotedName(column) : std::string("null");
        values += first ? " as n" : "";
    }
    // "is not" compares nulls as values: null to 5 is recorded, while 5 to 5 or an insert's null
    // is not. A delete has no new row, so its key comes from the old one.
    return "create temp trigger " + QuotedName(TriggerName(table, event)) + " after " + event_ +
           " on main." + QuotedName(table.name) +
           " begin insert into lexora_history (at, by_user, table_name, row_id, column_name, "
           "old_value, new_value) select strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), "
           "lexora_writer(), " +
           String(table.name) + ", " + (after ? after : before) + QuotedName(table.key) +
           ", c, o, n from (" + values + ") where o is not n; end";
}

// The system's name of the user the program runs as.
std::string LoginName() {
    // The entry's strings lie in this buffer, so the name is copied into the result before the
    // buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(geteuid());
}

bool Run(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// lexora_writer(): the user the history names, as a function of this connection only (no
// statement of the file can call it: the file's own triggers and views never run here).
bool NameWriter(sqlite3* db) {
    // SQLite owns the string from here and deletes it through the last callback, also when
    // registering fails; it therefore outlives each call that returns its text as static.
    auto* name = new std::string(LoginName());
    return sqlite3_create_function_v2(
               db, "lexora_writer", 0, SQLITE_UTF8, name,
               [](sqlite3_context* context, int, sqlite3_value**) {
                   const auto* user = static_cast<const std::string*>(sqlite3_user_data(context));
                   sqlite3_result_text(context, user->c_str(), -1, SQLITE_STATIC);
               },
               nullptr, nullptr,
               [](void* user) { delete static_cast<std::string*>(user); }) == SQLITE_OK;
}

} // namespace

void KeepFileHistory(sqlite3* db) {
    // A trigger left standing would make the create below fail and would keep its old column list.
    ForgetFileHistory(db);
    Run(db, kMakeHistory);
    const std::vector<std::string> history = ColumnsOf(db, "lexora_history");
    // Names, order and number must all match; otherwise the connection is left with no history
    // triggers.
    if (!std::equal(history.begin(), history.end(), std::begin(kHistoryColumns),
                    std::end(kHistoryColumns)) ||
        !NameWriter(db))
        return;
    for (const HistoryTable& table : kHistoryTables) {
        const std::vector<std::string> columns = ColumnsOf(db, table.name);
        if (std::find(columns.begin(), columns.end(), table.key) == columns.end())
            continue; // not the program's table
        for (const char* event : kEvents)
            Run(db, Trigger(table, event, columns));
    }
}

// Only the triggers go; the history table and its rows stay in the file.
void ForgetFileHistory(sqlite3* db) {
    for (const HistoryTable& table : kHistoryTables)
        for (const char* event : kEvents)
            Run(db, "drop trigger if exists temp." + QuotedName(TriggerName(table, event)));
}

} // namespace adoce
