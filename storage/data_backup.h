// Backups of the database file: written while the program runs, and read back in place of the
// data once they have been checked.
#pragma once

#include "storage/database.h"

#include <memory>

namespace adoce {
class DatabaseImage;
}

// Writes a consistent copy of the data to target (owner-only, complete or not at all).
// False when it cannot be written; adoce::LastErrorDescription says why.
bool BackUpData(Database& database, LPCWSTR target);

// A backup read and checked, ready to replace the data.
class CheckedBackup {
public:
    enum Verdict {
        Good,
        Missing,
        Unreadable,
        NotADatabase,
        Damaged,
        Foreign,
        NewerVersion,
        OlderVersion
    };

    explicit CheckedBackup(LPCWSTR path);
    ~CheckedBackup();
    CheckedBackup(const CheckedBackup&) = delete;
    CheckedBackup& operator=(const CheckedBackup&) = delete;

    // Good when the file opens as a database whose every page is sound, holds the tables of
    // this program with their columns, and is of this program's schema version.
    Verdict verdict() const { return verdict_; }

    // Replaces the data with the backup's, all or nothing; only for a Good backup. The records
    // and lists made before hold no rows of the replaced data (every getter reads the file).
    bool RestoreInto(Database& database);

private:
    std::unique_ptr<adoce::DatabaseImage> image_;
    Verdict verdict_ = Missing;
};
