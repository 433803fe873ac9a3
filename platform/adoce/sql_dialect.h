// The statement dialect the system sends, translated into SQLite statements with parameters.
//
// Literals never reach SQLite as text: strings and numbers become bound parameters, so a
// value can only ever be a value. Whatever the input, translation either succeeds or says no.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace adoce {

struct Literal {
    enum Kind { Text, Integer, Real, Boolean, Null } kind = Null;
    std::wstring text;
    std::int64_t integer = 0;
    double real = 0;
};

struct Translation {
    enum Kind {
        CreateDatabase, // path holds the file to create
        CreateTable,    // table is the new table
        Insert,         // literals are converted by the table's declared column types
        Query,          // select: returns rows
        CreateIndex,
        Command, // delete
    } kind = Command;
    std::string sql;               // SQLite text with ? for every literal
    std::vector<Literal> literals; // in order of their ?
    std::wstring path;             // CreateDatabase
    std::string table;             // CreateTable, Insert, and a select of a single table
    bool singleTable = false;      // a select from one table, without joins
    std::size_t fromOffset = 0;    // where the select's FROM begins in sql
    // A select's condition: sql[whereBegin, whereEnd), whose parameters are the literals
    // [whereLiteralsBegin, whereLiteralsEnd); empty without a where.
    std::size_t whereBegin = 0;
    std::size_t whereEnd = 0;
    std::size_t whereLiteralsBegin = 0;
    std::size_t whereLiteralsEnd = 0;
};

// A name as an identifier of a statement, whatever it holds (its quotes doubled).
std::string QuotedName(const std::string& name);

// Translates one statement; false (with nothing else changed) for anything outside the dialect.
bool Translate(std::wstring_view statement, Translation& result);

// For a single-table select opened for writing: the same select with the row id as an extra,
// last column, so that a row can be updated in place.
std::string WithRowId(const Translation& select);

// The condition of a select, with the literals it binds; empty text when it has none.
std::string ConditionOf(const Translation& select);
std::vector<Literal> ConditionLiteralsOf(const Translation& select);

} // namespace adoce
