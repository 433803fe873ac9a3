/*
 * Reads and writes single columns of one row, converting between the database's variants and C++
 * values. Each reader except ReadDate leaves a note when it had to answer a substitute for what is
 * stored, and the writers consult that note first, so the order of reads and writes on a column
 * matters. A write that passes this check goes through Write, which drops it when the record has
 * no row of its own.
 */
#include "model/typed_record.h"

#include "storage/field_integer.h"

#include <cwchar>

TypedRecord::TypedRecord(Database* database, LPCWSTR table, LPCWSTR keyColumn, LONG key)
    : RecordHandle(database), table_(table), keyColumn_(keyColumn), key_(key), created_(true) {}

// Without an id the key becomes 0 and created_ starts false, so the insert is skipped and later
// writes do nothing.
TypedRecord::TypedRecord(Database* database, LPCWSTR table, LPCWSTR keyColumn,
                         std::optional<LONG> key)
    : RecordHandle(database), table_(table), keyColumn_(keyColumn), key_(key.value_or(0)),
      created_(key.has_value()) {}

void TypedRecord::CreationFailed(LPCWSTR what) {
    created_ = false;
    ReportUnsavedChange(what);
}

void TypedRecord::InsertTodaysRowOfCase(LONG idClient, LPCWSTR otherValues, LPCWSTR what) {
    // With no id drawn the key is only the filler 0, so no statement may be run with it.
    if (!created_) {
        CreationFailed(what);
        return;
    }
    WCHAR today[50];
    TodayShortDate(today, 50);
    WCHAR statement[200];
    std::swprintf(statement, 200, L"insert into %ls values (%d, %d, \"%ls\", %ls)", table_,
                  static_cast<int>(key_), static_cast<int>(idClient), today, otherValues);
    DbRecordset insert(GetDatabase()->Connection());
    if (!insert.Open(statement, adOpenForwardOnly, adLockReadOnly))
        CreationFailed(what);
}

// Testing for non-zero accepts both the usual VARIANT_TRUE (-1) and the 1 that WriteBit stores;
// NULL and other kinds read as false.
bool FieldBit(const FieldValue& value) {
    if (value.vt == VT_BOOL)
        return value.boolVal != 0;
    if (value.vt == VT_I4)
        return value.lVal != 0;
    return false;
}

double FieldReal(const FieldValue& value) {
    if (value.vt == VT_R8)
        return value.dblVal;
    if (value.vt == VT_I4)
        return value.lVal;
    return 0.0;
}

LPCWSTR FieldText(const FieldValue& value) {
    if (value.vt != VT_BSTR || !value.bstrVal)
        return L"";
    return value.bstrVal;
}

void TypedRecord::NoteRead(LONG ordinal, bool asStored, double number, LPCWSTR text) {
    if (asStored)
        standIns_.erase(ordinal);
    else
        standIns_[ordinal] = StandIn{number, text};
}

// Example: a NULL integer reads as 0 and is noted. Writing 0 back returns true and the NULL stays;
// writing 5 drops the note and is stored, and from then on a 0 is stored too, since it is now a
// real change. A column without a note is always written.
bool TypedRecord::KeepsStored(LONG ordinal, double number) {
    const auto found = standIns_.find(ordinal);
    if (found == standIns_.end())
        return false;
    if (found->second.number == number)
        return true;
    standIns_.erase(found);
    return false;
}

bool TypedRecord::KeepsStored(LONG ordinal, LPCWSTR text) {
    const auto found = standIns_.find(ordinal);
    if (found == standIns_.end())
        return false;
    // A null text counts as empty here, just as WriteText would store it.
    if (found->second.text == (text ? text : L""))
        return true;
    standIns_.erase(found);
    return false;
}

bool TypedRecord::ReadBit(LONG ordinal) {
    const FieldValue value = ReadField(ordinal, table_, keyColumn_, key_);
    const bool bit = FieldBit(value);
    NoteRead(ordinal, value.vt == VT_BOOL || value.vt == VT_I4, bit ? 1 : 0);
    return bit;
}

LPCWSTR TypedRecord::ReadText(LONG ordinal) {
    const FieldValue value = ReadField(ordinal, table_, keyColumn_, key_);
    LPCWSTR text = FieldText(value);
    NoteRead(ordinal,
             value.vt == VT_BSTR && value.bstrVal &&
                 SysStringLen(value.bstrVal) == std::wcslen(value.bstrVal),
             0, text);
    return text;
}

LPCWSTR TypedRecord::ReadDate(LONG ordinal) {
    return ReadFieldAsText(ordinal, table_, keyColumn_, key_);
}

LONG TypedRecord::ReadInteger(LONG ordinal) {
    const FieldValue value = ReadField(ordinal, table_, keyColumn_, key_);
    const LONG number = FieldInteger(value);
    NoteRead(ordinal, value.vt == VT_I4, number);
    return number;
}

double TypedRecord::ReadReal(LONG ordinal) {
    const FieldValue value = ReadField(ordinal, table_, keyColumn_, key_);
    const double number = FieldReal(value);
    NoteRead(ordinal, value.vt == VT_R8 || value.vt == VT_I4, number);
    return number;
}

// A record without its row has a key that may be another row's: nothing is written for it.
void TypedRecord::Write(LONG ordinal, const FieldValue& value) {
    if (created_)
        WriteField(ordinal, table_, keyColumn_, key_, value);
}

void TypedRecord::WriteBit(LONG ordinal, bool value) {
    if (KeepsStored(ordinal, value ? 1 : 0))
        return;
    FieldValue flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = value ? 1 : 0;
    Write(ordinal, flag);
}

void TypedRecord::WriteText(LONG ordinal, LPCWSTR value) {
    if (KeepsStored(ordinal, value))
        return;
    FieldValue text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(value ? value : L"");
    // SysAllocString gives null when memory runs out; raising the error keeps a null string from
    // being written as the text.
    if (!text.bstrVal)
        _com_issue_error(E_OUTOFMEMORY);
    Write(ordinal, text);
    SysFreeString(text.bstrVal);
}

void TypedRecord::WriteInteger(LONG ordinal, LONG value) {
    if (KeepsStored(ordinal, value))
        return;
    FieldValue number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = value;
    Write(ordinal, number);
}

void TypedRecord::WriteReal(LONG ordinal, double value) {
    if (KeepsStored(ordinal, value))
        return;
    FieldValue number;
    VariantInit(&number);
    number.vt = VT_R8;
    number.dblVal = value;
    Write(ordinal, number);
}

void TodayShortDate(LPWSTR buffer, int size) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // When formatting fails the buffer becomes an empty text, so callers don't read uninitialised
    // characters; a size of 0 leaves no room even for the terminator.
    if (GetDateFormatW(0, DATE_SHORTDATE, &now, nullptr, buffer, size) == 0 && size > 0)
        buffer[0] = L'\0';
}
