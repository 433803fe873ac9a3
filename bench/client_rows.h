// What the row benchmarks share: Client rows put in through the program's own inserts, and a
// record handle on one of them that reads or writes its columns as the typed records do.
#pragma once

#include "storage/record_handle.h"

namespace bench {

// Rows with ids 0 to rows - 1, every column filled.
void FillClientRows(Database& database, int rows);

class ClientRow : public RecordHandle {
public:
    ClientRow(Database* database, LONG id) : RecordHandle(database), id_(id) {}
    // Reads all 26 columns; a sum of what was read, so that the reads cannot be left out.
    double ReadAllColumns();
    // Writes the text into the column, committed at once.
    void WriteText(LONG ordinal, BSTR text);

private:
    LONG id_;
};

} // namespace bench
