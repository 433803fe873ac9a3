// Changes a database as another program does while Lexora has it open: the sqlite3 shell on a
// file, psql on a server's database, in a process of its own, running the statements given.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// True when every statement ran. With meanwhile, the other program runs while meanwhile is
// called again and again (the test's windows going on, as a user's would): it waits up to five
// seconds for a file that Lexora's reads hold.
inline bool RunAsAnotherProgram(const std::string& file, const std::string& statements,
                                const std::function<void()>& meanwhile = nullptr) {
    const bool server = file.find("dbname=") != std::string::npos;
    const std::string command =
        server ? "psql -q -X -v ON_ERROR_STOP=1 '" + file + "' >/dev/null"
               : "sqlite3 -bail -cmd '.timeout 5000' '" + file + "' >/dev/null";
    if (!meanwhile) {
        FILE* shell = ::popen(command.c_str(), "w");
        if (!shell)
            return false;
        std::fputs(statements.c_str(), shell);
        return ::pclose(shell) == 0;
    }
    int input[2];
    if (::pipe(input) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input[0], 0);
        ::close(input[0]);
        ::close(input[1]);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    const bool written = ::write(input[1], statements.data(), statements.size()) ==
                         static_cast<ssize_t>(statements.size());
    ::close(input[1]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, WNOHANG) == 0) {
        meanwhile();
        ::usleep(5000);
    }
    return child > 0 && written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
