// The history of a database file: every insert, change and delete the program makes is kept in
// the file's table lexora_history (when, by whom, which table, row and column, the value before
// and after), by triggers of the program's own connection.
//
// The connection runs no trigger a file brings (a foreign file must not run code of its own), so
// the triggers are TEMP ones, made afresh on each connection from the columns the file's tables
// have. Values are kept as stored, of whatever type, so that a value put back is the same value.
#pragma once

struct sqlite3;

namespace adoce {

// The history's table in a file. A server keeps a history of its own (by its own triggers), so
// the table is not one of the data a file gives a server.
constexpr char kFileHistoryTable[] = "lexora_history";

// Makes lexora_history in the file when it is not there, and the connection's triggers that
// fill it, naming the system's login as the user. Does nothing (and keeps no history) when the
// file holds a table of that name of other columns. Before the connection's first write.
void KeepFileHistory(sqlite3* db);

// Drops the connection's history triggers (before the file is replaced by another's content,
// which may have no history table for them to write into).
void ForgetFileHistory(sqlite3* db);

} // namespace adoce
