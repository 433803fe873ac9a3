// The number of rows a statement gives, read through the program's own recordset.
#pragma once

#include "storage/database.h"

#include <string>

// -1 when the statement cannot be opened.
inline int CountRows(Database* database, const std::wstring& statement) {
    DbRecordset rows(database->Connection());
    if (!rows.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly))
        return -1;
    int count = 0;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext())
        ++count;
    return count;
}
