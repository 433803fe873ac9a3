// Copies of a database file: a backup written while the program runs, and a backup read back
// in place of the data. Both go through SQLite's online backup interface, never a byte copy of
// a file in use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;

namespace adoce {

// Writes a consistent copy of the database file at databasePath (opened by this process or
// not) to target: copied page by page into an unnamed, owner-only (0600) file in the target's
// folder, with memory bounded whatever the file's size, flushed to the disk and only then
// given the target's name, so that a failure (full disk, read-only folder, a kill) leaves no
// half file. Paths as the system writes them. False with the reason as the component's last
// error.
bool BackUpDatabase(const std::wstring& databasePath, const std::wstring& target);

// A database file read whole into memory and checked there, so that nothing beside it (a log,
// a lock) and nothing done to it afterwards has a say in what is restored.
class DatabaseImage {
public:
    enum Problem { None, Missing, Unreadable, NotADatabase, Damaged };

    // The image of the file at path, or null with the problem.
    static std::unique_ptr<DatabaseImage> Load(const std::wstring& path, Problem& problem);
    ~DatabaseImage();
    DatabaseImage(const DatabaseImage&) = delete;
    DatabaseImage& operator=(const DatabaseImage&) = delete;

    // The integer in the first column of the statement's first row; false when the statement
    // cannot run or gives no row.
    bool QueryInteger(const char* sql, std::int64_t& value);

    // Replaces the whole content of the database file at databasePath, opened by this process,
    // with the image, in one transaction of that file (all or nothing). Reads still under way
    // on the file are finished first. False with the reason as the component's last error.
    bool RestoreInto(const std::wstring& databasePath);

private:
    explicit DatabaseImage(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

} // namespace adoce
