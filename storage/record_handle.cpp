#include "storage/record_handle.h"

#include "platform/win/windows.h"
#include "storage/database_reporter.h"
#include "storage/unsaved_changes.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr int kStatementSize = 200;

// Whether the row already holds the value a write would put there: such a write, refused,
// lost nothing the user entered.
bool RowHolds(DbRecordset& row, LONG ordinal, const FieldValue& value) {
    // Copies, so that a text a getter handed out before stays valid.
    FieldValue stored;
    if (!row.CopyValue(ordinal, stored))
        return false;
    FieldValue wanted;
    VariantInit(&wanted);
    if (FAILED(VariantCopy(&wanted, &value))) {
        VariantClear(&stored);
        return false;
    }
    bool same = false;
    if (stored.vt == VT_BSTR) {
        const auto text = [](const FieldValue& v) {
            return v.bstrVal ? std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal))
                             : std::wstring_view();
        };
        same = wanted.vt == VT_BSTR && text(wanted) == text(stored);
    } else if (SUCCEEDED(VariantChangeType(&wanted, &wanted, 0, stored.vt)) &&
               wanted.vt == stored.vt) {
        switch (stored.vt) {
        case VT_BOOL:
            same = (wanted.boolVal != 0) == (stored.boolVal != 0);
            break;
        case VT_I4:
            same = wanted.lVal == stored.lVal;
            break;
        case VT_R8:
            same = wanted.dblVal == stored.dblVal;
            break;
        case VT_DATE:
            same = wanted.date == stored.date;
            break;
        default:
            break;
        }
    }
    VariantClear(&wanted);
    VariantClear(&stored);
    return same;
}

// What a table's row is to the user, for telling that another program deleted it.
LPCWSTR RowNoun(LPCWSTR table) {
    static const struct {
        LPCWSTR table;
        LPCWSTR noun;
    } nouns[] = {{L"Client", L"the case"},
                 {L"Pay", L"the payment"},
                 {L"WorkDay", L"the action"},
                 {L"LawyerInfo", L"the lawyer's particulars"}};
    for (const auto& entry : nouns)
        if (std::wcscmp(entry.table, table) == 0)
            return entry.noun;
    return L"the row";
}

} // namespace

RecordHandle::RecordHandle(Database* database) : database_(database) {
    VariantInit(&value_);
    VariantInit(&converted_);
}

RecordHandle::~RecordHandle() {
    VariantClear(&converted_);
}

// Opens the row statement; a row that cannot be reached at all is fatal, since no record of
// the system can work without it. When the reporter returns, the row stays closed. A server out
// of reach (gone away, its connection lost) is no fault of the row: false, and the next read or
// write opens the row again.
bool RecordHandle::OpenRow(LONG cursorType, LONG lockType, LPCWSTR table, LPCWSTR keyColumn,
                           LONG keyValue) {
    WCHAR statement[kStatementSize];
    std::swprintf(statement, kStatementSize, L"select * from %ls where %ls = %d", table, keyColumn,
                  static_cast<int>(keyValue));
    if (!row_->Open(statement, cursorType, lockType)) {
        const LPCWSTR path = database_->Connection()->ConnectionText();
        const adoce::Error failure = adoce::LastFailure();
        if (path && adoce::IsServerLocation(path) &&
            (failure.kind == adoce::ErrorKind::Lost || failure.kind == adoce::ErrorKind::Refused))
            return false;
        if (DatabaseReporter* reporter = CurrentDatabaseReporter())
            reporter->Fatal(FatalDatabaseError{FatalDatabaseError::What::RowUnreachable,
                                               path ? path : L"", statement, failure});
        return true;
    }
    row_->MoveFirst();
    hadRow_ = hadRow_ || !row_->IsEOF();
    return true;
}

FieldValue RecordHandle::ReadField(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue) {
    if (!row_) {
        row_ = std::make_unique<DbRecordset>(database_->Connection());
        if (!OpenRow(adOpenForwardOnly, adLockReadOnly, table, keyColumn, keyValue)) {
            row_.reset();
            VariantClear(&value_);
            return value_;
        }
    }
    value_ = row_->GetValue(ordinal);
    return value_;
}

bool RecordHandle::RowRead(LPCWSTR table, LPCWSTR keyColumn, LONG keyValue) {
    ReadField(0, table, keyColumn, keyValue);
    return row_ && !row_->IsEOF();
}

void RecordHandle::WriteField(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue,
                              const FieldValue& value) {
    if (!row_)
        row_ = std::make_unique<DbRecordset>(database_->Connection());
    if (needsWriteOpen_) {
        if (!OpenRow(adOpenKeyset, adLockPessimistic, table, keyColumn, keyValue)) {
            NoteUnreachedWrite(table, keyValue);
            return;
        }
        needsWriteOpen_ = false;
    }
    if (!row_->SetValue(ordinal, value))
        NoteRefusedWrite(ordinal, table, keyValue, value);
}

// A key without a row stores nothing, silently. A row that refuses a value (a full disk, a
// read-only file) is told when the value was a change; a row another program deleted after
// the handle found it is told whatever the value, as nothing of the record can be saved any
// more. Outside an UnsavedChangesReport, once per record.
void RecordHandle::NoteRefusedWrite(LONG ordinal, LPCWSTR table, LONG keyValue,
                                    const FieldValue& value) {
    const bool gone = row_->IsEOF() ? hadRow_ : adoce::LastFailureWasMissingRow();
    if (!gone &&
        (row_->IsEOF() || adoce::LastFailureWasDamage() || RowHolds(*row_, ordinal, value)))
        return;
    if (!GatheringUnsavedChanges() && failureReported_)
        return;
    UnsavedChange unsaved;
    WCHAR what[100];
    std::swprintf(what, 100, L"%ls %d", table, static_cast<int>(keyValue));
    unsaved.what = what;
    if (gone) {
        unsaved.goneNoun = RowNoun(table);
    } else {
        LPCWSTR field = row_->GetFieldName(ordinal);
        unsaved.fields.emplace_back(field ? field : L"?");
        unsaved.error = adoce::LastFailure();
    }
    failureReported_ = failureReported_ || !GatheringUnsavedChanges();
    TellUnsaved(std::move(unsaved));
}

// A write that could not reach the server is told as not saved, with the reason; the record's
// other changes are tried again, each told the same way.
void RecordHandle::NoteUnreachedWrite(LPCWSTR table, LONG keyValue) {
    if (!GatheringUnsavedChanges() && failureReported_)
        return;
    UnsavedChange unsaved;
    WCHAR what[100];
    std::swprintf(what, 100, L"%ls %d", table, static_cast<int>(keyValue));
    unsaved.what = what;
    unsaved.error = adoce::LastFailure();
    failureReported_ = failureReported_ || !GatheringUnsavedChanges();
    TellUnsaved(std::move(unsaved));
}

LPCWSTR RecordHandle::ReadFieldAsText(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn,
                                      LONG keyValue) {
    return FieldAsText(ReadField(ordinal, table, keyColumn, keyValue), converted_);
}

LPCWSTR FieldAsText(const FieldValue& read, FieldValue& converted) {
    VariantClear(&converted);
    if (HRESULT hr = VariantCopy(&converted, &read); FAILED(hr))
        _com_issue_error(hr);
    if (FAILED(VariantChangeType(&converted, &converted, 0, VT_BSTR)) || converted.vt != VT_BSTR ||
        !converted.bstrVal)
        return L"";
    return converted.bstrVal;
}
