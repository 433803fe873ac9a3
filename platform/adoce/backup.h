// Copies of a database file: a backup written while the program runs, and a backup read back
// in place of the data. Both go through SQLite's online backup interface, never a byte copy of
// a file in use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace adoce {

// Writes a consistent copy of the database file at databasePath (opened by this process or
// not) to target: copied page by page into an unnamed, owner-only (0600) file in the target's
// folder, with memory bounded whatever the file's size, flushed to the disk and only then
// given the target's name, so that a failure (full disk, read-only folder, a kill) leaves no
// half file. Paths as the system writes them. False with the reason as the component's last
// error.
// A database on a server is copied row by row, in one snapshot of its data, into a new file of
// schema (the program's create statements in the system's dialect).
bool BackUpDatabase(const std::wstring& databasePath, const std::wstring& target,
                    const std::vector<std::wstring>& schema = {});

// Copies the open database file at filePath into the empty database on the server at location:
// the program's tables made there by schema (in one transaction with the rows), every row
// copied, then every table read back from the server and compared with the file's, row by row.
// Refuses a server database that holds any table already. False with the reason as the
// component's last error; a copy that fails leaves the server's database without the tables.
bool CopyDatabaseToServer(const std::wstring& filePath, const std::wstring& location,
                          const std::vector<std::wstring>& schema);

// A database file chosen to be read back in place of the data. It is read through its
// descriptor only, so that nothing beside it (a journal, a log, a lock) has a say in what is
// read and nothing is ever written to it, and a page at a time, so that the memory used does not
// grow with the file.
class BackupFile {
public:
    enum Problem { None, Missing, Unreadable, NotADatabase, Damaged };

    // The file at path once its header, its size and then every page have been checked, or null
    // with the problem. A file that is no database is told by its header alone.
    static std::unique_ptr<BackupFile> Open(const std::wstring& path, Problem& problem);
    ~BackupFile();
    BackupFile(const BackupFile&) = delete;
    BackupFile& operator=(const BackupFile&) = delete;

    // The integer in the first column of the statement's first row; false when the statement
    // cannot run or gives no row.
    bool QueryInteger(const char* sql, std::int64_t& value);

    // How the file stands against the tables that schema makes (its create table statements in
    // the system's dialect; the others are left out): each of them must be a table of the file
    // with the same columns in the same order (names, and the kinds of their declared types),
    // and each value of theirs must read as its column's kind. A table's first column is its
    // key, and holds a value in every row.
    struct Fit {
        enum Kind { Fits, OtherTables, OtherValues } kind = Fits;
        std::string difference; // the first one found, in words
    };
    Fit FitTo(const std::vector<std::wstring>& schema);

    // Replaces the whole content of the database file at databasePath, opened by this process,
    // with a database made by schema alone (its tables and indexes; none of its rows) that holds
    // the rows of those tables copied from this file, each value checked as FitTo checks it. That
    // database is built page by page in an unnamed file beside the data file, then copied into
    // the data file in one transaction of it (all or nothing); reads still under way on the data
    // file are finished first. False with the reason as the component's last error.
    bool RestoreInto(const std::wstring& databasePath, const std::vector<std::wstring>& schema);

private:
    BackupFile(int fd, sqlite3* db) : fd_(fd), db_(db) {}
    int fd_;
    sqlite3* db_;
};

} // namespace adoce
