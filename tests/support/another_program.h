// Changes a database as another program does while Lexora has it open: the sqlite3 shell on a
// file, psql on a server's database, in a process of its own, running the statements given.
#pragma once

#include <cstdio>
#include <string>

// True when every statement ran.
inline bool RunAsAnotherProgram(const std::string& file, const std::string& statements) {
    const bool server = file.find("dbname=") != std::string::npos;
    const std::string command = server ? "psql -q -X -v ON_ERROR_STOP=1 '" + file + "' >/dev/null"
                                       : "sqlite3 -bail '" + file + "' >/dev/null";
    FILE* shell = ::popen(command.c_str(), "w");
    if (!shell)
        return false;
    std::fputs(statements.c_str(), shell);
    return ::pclose(shell) == 0;
}

// A statement that copies the row of table whose column key is from into a new row with the
// changes given ("id_pay = 1000, pay_date = '2024-02-01'"): a row of every column, as another
// program might add it.
inline std::string CopyRowStatement(const std::string& table, const std::string& key, long from,
                                    const std::string& changes) {
    return "create temp table copied as select * from " + table + " where " + key + " = " +
           std::to_string(from) + ";\nupdate copied set " + changes + ";\ninsert into " + table +
           " select * from copied;\ndrop table copied;\n";
}
