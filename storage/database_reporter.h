// What storage has to tell the user, handed as values to the reporter the program installs.
// Storage itself never shows a window nor ends the process: the program decides what is told.
#pragma once

#include "platform/adoce/error.h"

#include <string>
#include <vector>

// A failure that leaves the program without its database.
struct FatalDatabaseError {
    enum class What {
        CreateFailed,  // a new file could not be made or read back
        CannotOpen,    // a file that may be sound is kept from being opened by the system
        WrongFormat,   // the file is not a database of this program
        WrongVersion,  // the file's db_version is not this program's
        RowUnreachable // a record's row statement cannot run
    };
    What what;
    std::wstring path;      // the database file
    std::wstring statement; // the row statement, for RowUnreachable
    adoce::Error error;     // the component's failure (none for WrongVersion)
};

// One thing the file did not take: fields of a record, a whole record, or a new row.
struct UnsavedChange {
    std::wstring what;                 // "Client 5"; a new row's own words when there are no fields
    std::vector<std::wstring> fields;  // the record's fields whose change was lost
    adoce::Error error;                // why, as the component reported it
    const wchar_t* goneNoun = nullptr; // set when another program deleted the record
};

class DatabaseReporter {
public:
    virtual ~DatabaseReporter() = default;
    // The database cannot be used. When this returns, the Database or record that met it is
    // left unusable: it reads nothing and writes nothing.
    virtual void Fatal(const FatalDatabaseError& error) = 0;
    // Something the user should know about a file just opened; nothing was lost.
    virtual void Notice(const std::wstring& text) = 0;
    // A statement first found the file damaged; it may come while a list is being drawn.
    virtual void Damaged(const std::wstring& path, const adoce::Error& error) = 0;
    // Changes the file did not take, gathered over one piece of work.
    virtual void Unsaved(const std::vector<UnsavedChange>& changes) = 0;
};

// The reporter storage tells; none (the start) tells nobody. Answers the one it replaces.
DatabaseReporter* SetDatabaseReporter(DatabaseReporter* reporter);
DatabaseReporter* CurrentDatabaseReporter();
