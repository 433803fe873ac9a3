#include "storage/record_list.h"

#include "storage/field_integer.h"

#include <cwchar>

RecordList::RecordList(Database* database) : RecordHandle(database) {}

RecordList::~RecordList() {
    Close();
}

bool RecordList::OpenCursor(LPCWSTR statement) {
    if (cursor_)
        return false; // reopened only after Close: the cursor stays where it is
    cursor_ = std::make_unique<DbRecordset>(GetDatabase()->Connection());
    const bool opened = cursor_->Open(statement, adOpenForwardOnly, adLockReadOnly);
    const bool moved = cursor_->MoveFirst();
    return opened && moved;
}

bool RecordList::OpenFailed() const {
    return cursor_ && !cursor_->IsOpen();
}

bool RecordList::IsEOF() {
    // A recordset that did not open cannot tell its end; its list is empty.
    if (!cursor_ || !cursor_->IsOpen())
        return true;
    return cursor_->IsEOF();
}

void RecordList::MoveNext() {
    if (cursor_)
        cursor_->MoveNext();
}

bool RecordList::MoveToId(LONG id) {
    for (; !IsEOF(); MoveNext())
        if (CurrentId() == id)
            return true;
    return false;
}

void RecordList::Close() {
    cursor_.reset();
}

LONG RecordList::CurrentId() {
    // Outside a walk there is no row: -1 is never given to a row (ids start at 0).
    if (!cursor_)
        return kNoRow;
    value_ = cursor_->GetValue(0);
    return FieldInteger(value_, kNoRow);
}

void RecordList::AppendIdsToEnd(std::vector<LONG>& ids) {
    // The ids that read as whole numbers come in bulk; any other is read as CurrentId reads it.
    while (!IsEOF()) {
        cursor_->ReadIds(ids);
        if (IsEOF())
            return;
        ids.push_back(CurrentId());
        MoveNext();
    }
}

FieldValue RecordList::CurrentField(LONG ordinal) {
    VariantInit(&value_);
    if (cursor_)
        value_ = cursor_->GetValue(ordinal);
    return value_;
}

void RecordList::AppendCurrentText(LONG ordinal, std::wstring& text) {
    if (cursor_)
        cursor_->AppendText(ordinal, text);
}

void RecordList::DeleteById(LPCWSTR format, LONG id) {
    WCHAR statement[100];
    std::swprintf(statement, 100, format, static_cast<int>(id));
    DbRecordset recordset(GetDatabase()->Connection());
    recordset.Open(statement, adOpenForwardOnly, adLockReadOnly);
}
