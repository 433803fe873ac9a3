// Thin wrappers around the database component: a connection named by the file path, and a
// recordset that runs one statement per Open and reads and writes columns by ordinal.
#pragma once

#include "platform/adoce/adoce.h"
#include <vector>

// How a walk over many rows reads a column as a number (see DbRecordset::ReadNumbers).
using NumberRead = adoce::NumberRead;

// A column value travelling between the component and the records.
using FieldValue = VARIANT;

// Reports a failed value operation to the debugger output and returns; the caller goes on.
void _com_issue_error(HRESULT error);

class DbConnection {
public:
    // On the database file path: no object of its own; every recordset names the file.
    explicit DbConnection(LPCWSTR connectionText);
    // Without text: an open connection object of provider "cedb", used to create the file.
    DbConnection();
    virtual ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    LPCWSTR ConnectionText() const { return connectionText_; }
    ADOCEConnection* ConnectionObject() const { return connection_; }

private:
    BSTR connectionText_ = nullptr;
    ADOCEConnection* connection_ = nullptr;
};

class DbRecordset {
public:
    explicit DbRecordset(DbConnection* connection);
    virtual ~DbRecordset();
    DbRecordset(const DbRecordset&) = delete;
    DbRecordset& operator=(const DbRecordset&) = delete;

    bool Open(LPCWSTR sql, LONG cursorType, LONG lockType);
    bool Close();
    bool MoveFirst();
    bool MoveNext();
    bool IsEOF();
    bool IsOpen() const { return open_; }
    // The column's value; text in it stays owned by the recordset until the next GetValue.
    FieldValue GetValue(LONG ordinal);
    // The column's value as a copy the caller owns and clears, leaving what GetValue handed out
    // valid; false when it cannot be read.
    bool CopyValue(LONG ordinal, FieldValue& copy);
    // The column's text as a record reads it (see FieldText), appended without making the value;
    // for walks over many rows.
    void AppendText(LONG ordinal, std::wstring& text);
    // From the current row on, the ids in column 0 that read as VT_I4, appended while they do
    // (see adoce::ReadNumberColumns); false when a move failed.
    bool ReadIds(std::vector<LONG>& ids);
    // From the current row on, the first reads.size() columns of each row as numbers while they
    // read so (see adoce::ReadNumberColumns); false when a move failed.
    bool ReadNumbers(const std::vector<NumberRead>& reads, std::vector<double>& values);
    bool SetValue(LONG ordinal, const FieldValue& value);
    // The field's name, held until the next call; null when there is no such field.
    LPCWSTR GetFieldName(LONG ordinal);
    LONG FieldCount() const { return fieldCount_; }

private:
    bool FetchField(LONG ordinal);

    FieldValue value_;
    FieldValue name_;
    bool open_ = false;
    DbConnection* connection_;
    ADOCERecordset* recordset_ = nullptr;
    ADOCEFields* fields_ = nullptr;
    ADOCEField* field_ = nullptr;
    LONG fieldCount_ = 0;
};
