// Backups of the database file: written while the program runs, and read back in place of the
// data once they have been checked.
#pragma once

#include "storage/database.h"

#include <memory>
#include <string>

namespace adoce {
class BackupFile;
}

// Writes a consistent copy of the data to target (owner-only, complete or not at all).
// False when it cannot be written; adoce::LastErrorDescription says why.
bool BackUpData(Database& database, LPCWSTR target);

// Copies the open data file into the empty database on the server at location (a libpq
// connection string), checked row by row; refuses a server database that is not empty. False
// with adoce::LastFailure's reason.
bool CopyDataToServer(Database& database, LPCWSTR location);

// A backup read and checked, ready to replace the data.
class CheckedBackup {
public:
    enum Verdict {
        Good,
        Missing,
        Unreadable,
        NotADatabase,
        Damaged,
        Foreign,       // not our tables and columns
        ForeignValues, // our tables, holding values this program never writes
        NewerVersion,
        OlderVersion
    };

    explicit CheckedBackup(LPCWSTR path);
    ~CheckedBackup();
    CheckedBackup(const CheckedBackup&) = delete;
    CheckedBackup& operator=(const CheckedBackup&) = delete;

    // Good when the file opens as a database whose every page is sound, of this program's schema
    // version, whose tables are this program's tables with their columns and whose every value
    // reads as its column's type, with the one row of id counters.
    Verdict verdict() const { return verdict_; }
    // For Foreign and ForeignValues: what differs first, in words.
    const std::wstring& Difference() const { return difference_; }
    // The number of cases the backup holds; only for a Good backup.
    long Cases() const { return cases_; }

    // Replaces the data with the backup's, all or nothing; only for a Good backup. The data file
    // then holds this program's own schema, as a new file has it, with the backup's rows. The
    // records and lists made before hold no rows of the replaced data (every getter reads the
    // file).
    bool RestoreInto(Database& database);

private:
    std::unique_ptr<adoce::BackupFile> file_;
    Verdict verdict_ = Missing;
    std::wstring difference_;
    long cases_ = 0;
};
