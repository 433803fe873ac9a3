// The walk shared by every list: a forward cursor over the ids of one statement's rows, and
// the typed record of the row under the cursor, which the list makes and owns.
//
// A walk is Open, then while !IsEOF: Current (optional) and MoveNext, then Close. Open on an
// open list does nothing and returns false; a list whose statement found no rows or failed is
// at its end at once.
#pragma once

#include "storage/record_handle.h"

#include <cwchar>
#include <memory>
#include <vector>

class RecordList : public RecordHandle {
public:
    // True past the last row, without a cursor, and when the statement did not open.
    bool IsEOF();
    void MoveNext();
    // Moves on to the row of the id, the row under the cursor included; false at the end when
    // no row has it (another program deleted it since the id was listed).
    bool MoveToId(LONG id);
    // Ends the walk; the record handed out last stays until the next one or the list's end.
    void Close();
    // Whether the list's statement could not be run at all (not a list that is empty).
    bool OpenFailed() const;

protected:
    static constexpr LONG kNoRow = -1;

    explicit RecordList(Database* database);
    ~RecordList();

    // Runs the list's statement and moves to its first row; true when both succeeded.
    bool OpenCursor(LPCWSTR statement);
    // The id in column 0 of the row under the cursor, read into the handle's value field.
    LONG CurrentId();
    // The ids of the rows from the one under the cursor to the end, each as CurrentId reads it,
    // appended to ids; the cursor ends past the last row.
    void AppendIdsToEnd(std::vector<LONG>& ids);
    // A column of the row under the cursor, read into the handle's value field: text in it
    // stays valid until the next column access.
    FieldValue CurrentField(LONG ordinal);
    // A text column of the row under the cursor appended to text, as CurrentField would read it.
    void AppendCurrentText(LONG ordinal, std::wstring& text);
    // Runs a delete statement filled with one id; a failure leaves the row and is not reported.
    void DeleteById(LPCWSTR format, LONG id);

private:
    std::unique_ptr<DbRecordset> cursor_;
};

// The typed records live in the layer above; a list is written over its record type, which
// is complete wherever the list hands a record out.
template <class Record> class RecordListOf : public RecordList {
protected:
    explicit RecordListOf(Database* database) : RecordList(database) {}
    ~RecordListOf() {
        Close();
        current_.reset();
    }

    // Replaces the record handed out before with a new one made from the arguments.
    template <class... Args> Record* Keep(Args... args) {
        current_.reset();
        current_ = std::make_unique<Record>(GetDatabase(), args...);
        return current_.get();
    }

private:
    std::unique_ptr<Record> current_;
};
