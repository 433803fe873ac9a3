// The accessor conventions shared by the typed records: how a column of each SQL type is read
// into a C++ value and written back. Every access goes to the database at once.
#pragma once

#include "storage/record_handle.h"

#include <map>
#include <optional>
#include <string>

class TypedRecord : public RecordHandle {
public:
    // Whether the record has its row. A new record whose id could not be drawn, or whose row
    // the file refused, has none: the user has been told, nothing may be shown or entered for
    // it, and its setters write nothing.
    bool Created() const { return created_; }
    // Whether the record's row is in the database now (another program may have deleted it).
    bool Exists() { return RowRead(table_, keyColumn_, key_); }

protected:
    // The record's row: table, key column and key value, passed with every column access.
    TypedRecord(Database* database, LPCWSTR table, LPCWSTR keyColumn, LONG key);
    // A new record's row, keyed by the id drawn for it; without an id the record is not created.
    TypedRecord(Database* database, LPCWSTR table, LPCWSTR keyColumn, std::optional<LONG> key);

    LONG Key() const { return key_; }

    // Adds the record's row as a new row of case idClient dated today: its key, the case,
    // today's date, then otherValues (the remaining columns, as statement literals). The key is
    // used up whether or not the insert succeeds; a failed insert, or no key, is reported as
    // `what` lost and leaves the record not created.
    void InsertTodaysRowOfCase(LONG idClient, LPCWSTR otherValues, LPCWSTR what);
    // Tells the user that the new record `what` was not saved, and leaves it not created.
    void CreationFailed(LPCWSTR what);

    // The readers answer a stand-in for a stored value that is not of the column's kind (NULL, a
    // text in a number column, a number beyond 32 bits, a text with a zero character in it); a
    // writer handed back just that stand-in keeps the stored value, so that a field shown and
    // left alone changes nothing. Any other value is written as ever.

    // BIT: true when the stored boolean is non-zero.
    bool ReadBit(LONG ordinal);
    // VARCHAR: the stored text, valid until the next column access; empty when it is no text.
    LPCWSTR ReadText(LONG ordinal);
    // DATETIME: the date in the short-date format, owned by the record; empty when none.
    LPCWSTR ReadDate(LONG ordinal);
    // INTEGER: as stored; 0 when the column holds no integer.
    LONG ReadInteger(LONG ordinal);
    // FLOAT: as stored; 0.0 when the column holds no number.
    double ReadReal(LONG ordinal);

    // A flag is written as the boolean value 1 or 0.
    void WriteBit(LONG ordinal, bool value);
    // Texts and dates are written as strings; the database turns a date text into a date.
    void WriteText(LONG ordinal, LPCWSTR value);
    void WriteInteger(LONG ordinal, LONG value);
    void WriteReal(LONG ordinal, double value);

private:
    void Write(LONG ordinal, const FieldValue& value);

    // Notes what the last read of the column answered: the value as stored, or a stand-in.
    void NoteRead(LONG ordinal, bool asStored, double number, LPCWSTR text = L"");
    // Whether a write of number or text would only put the column's stand-in over it.
    bool KeepsStored(LONG ordinal, double number);
    bool KeepsStored(LONG ordinal, LPCWSTR text);

    struct StandIn {
        double number;
        std::wstring text;
    };
    std::map<LONG, StandIn> standIns_;
    LPCWSTR table_;
    LPCWSTR keyColumn_;
    LONG key_;
    bool created_;
};

// A BIT column's value: true when the stored boolean is non-zero.
bool FieldBit(const FieldValue& value);
// A VARCHAR column's value: the text, empty when it is no text.
LPCWSTR FieldText(const FieldValue& value);
// A FLOAT column's value: the number (a whole number too), 0 when it is none.
double FieldReal(const FieldValue& value);

// A DATETIME column's value as its record reads it: the text of the date in the short-date
// format. The text is the object's, valid until its next conversion.
class DateText {
public:
    DateText() { VariantInit(&converted_); }
    ~DateText() { VariantClear(&converted_); }
    DateText(const DateText&) = delete;
    DateText& operator=(const DateText&) = delete;
    LPCWSTR Of(const FieldValue& value) { return FieldAsText(value, converted_); }

private:
    FieldValue converted_;
};

// Today's local date in the device's short date format, the date of every new row.
void TodayShortDate(LPWSTR buffer, int size);
