/*
 * Puts Client rows in with one insert statement per id, then reads or writes one row's columns by
 * ordinal through the record handle's field calls.
 */
#include "bench/client_rows.h"

#include <cwchar>

namespace bench {

void FillClientRows(Database& database, int rows) {
    DbRecordset insert(database.Connection());
    for (int id = 0; id < rows; ++id) {
        WCHAR statement[400];
        // No columns are named, so the 26 values must stay in the table's column order, the one
        // ReadAllColumns walks as ordinals 0 to 25.
        std::swprintf(statement, 400,
                      L"insert into Client values (%d, TRUE, \"Lastname\", \"First\", \"Middle\", "
                      L"\"A case about a contract\", FALSE, FALSE, \"2024-01-01\", FALSE, "
                      L"\"2024-01-01\", \"2024-01-01\", \"Court\", \"Judge\", \"Note\", 4, 0, 0, "
                      L"FALSE, \"2024-01-01\", \"0.25\", 30,  FALSE, \"2024-01-01\", FALSE, "
                      L"\"2024-01-01\")",
                      id);
        insert.Open(statement, adOpenForwardOnly, adLockReadOnly);
    }
}

double ClientRow::ReadAllColumns() {
    double sum = 0;
    for (LONG ordinal = 0; ordinal < 26; ++ordinal) {
        const FieldValue value = ReadField(ordinal, L"Client", L"id_client", id_);
        // Text adds its length, so "Lastname" adds 8; any other type adds only its type tag,
        // whatever value it holds.
        sum += value.vt == VT_BSTR ? SysStringLen(value.bstrVal) : value.vt;
    }
    return sum;
}

void ClientRow::WriteText(LONG ordinal, BSTR text) {
    FieldValue value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text;
    WriteField(ordinal, L"Client", L"id_client", id_, value);
}

} // namespace bench
