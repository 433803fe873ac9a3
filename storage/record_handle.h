// One row of one table, reached by table, key column and key value; base of every typed
// record and list. Reads and writes go to the file at once.
#pragma once

#include "storage/database.h"
#include "storage/unsaved_changes.h"

#include <memory>

class RecordHandle {
public:
    explicit RecordHandle(Database* database);
    ~RecordHandle();
    RecordHandle(const RecordHandle&) = delete;
    RecordHandle& operator=(const RecordHandle&) = delete;

    // The column's value in the row; text in it stays valid until the next column access.
    FieldValue ReadField(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue);
    void WriteField(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue,
                    const FieldValue& value);

    // The column converted to text (a date in the short-date format); owned by the handle and
    // valid until the next conversion. Empty text when the value has no text form.
    LPCWSTR ReadFieldAsText(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue);

    // Whether the row is there (read at the first access, and kept).
    bool RowRead(LPCWSTR table, LPCWSTR keyColumn, LONG keyValue);

    // The database the record is read from and written to.
    Database* GetDatabase() const { return database_; }

protected:
    FieldValue value_;
    FieldValue converted_;

private:
    bool OpenRow(LONG cursorType, LONG lockType, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue);
    void NoteUnreachedWrite(LPCWSTR table, LONG keyValue);
    // After a write the row refused: tells what of it was lost, if anything.
    void NoteRefusedWrite(LONG ordinal, LPCWSTR table, LONG keyValue, const FieldValue& value);

    Database* database_;
    std::unique_ptr<DbRecordset> row_;
    bool needsWriteOpen_ = true;
    bool failureReported_ = false;
    bool hadRow_ = false; // a row statement of the handle found its row
};

// A value converted to text as ReadFieldAsText converts it, into converted (cleared first),
// which owns the text.
LPCWSTR FieldAsText(const FieldValue& read, FieldValue& converted);
