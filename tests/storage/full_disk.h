// A full disk for the process that calls it (a child: the limit binds the whole process): every
// file it writes may grow no larger than the database file is now, which the engine meets as a
// full disk; then writes until the file must grow.
#pragma once

#include "storage/db_recordset.h"

#include <csignal>
#include <cwchar>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

inline void LimitFileSizesTo(const std::string& path) {
    struct stat info;
    stat(path.c_str(), &info);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(info.st_size), static_cast<rlim_t>(info.st_size)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Inserts actions until the file refuses one; false when it took them all.
inline bool InsertActionsUntilRefused(DbConnection* connection) {
    DbRecordset recordset(connection);
    for (int inserted = 0; inserted < 2000; ++inserted) {
        WCHAR insert[200];
        std::swprintf(insert, 200,
                      L"insert into WorkDay values (%d, 1, \"2024-01-01\", \"%ls\", TRUE, 0, \"\")",
                      inserted, L"a long enough action text to fill pages quickly");
        if (!recordset.Open(insert, adOpenForwardOnly, adLockReadOnly))
            return true;
    }
    return false;
}
