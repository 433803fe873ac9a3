#include "storage/record_handle.h"

#include "platform/win/windows.h"

#include <cstdlib>
#include <cwchar>

namespace {
constexpr int kStatementSize = 200;
}

RecordHandle::RecordHandle(Database* database) : database_(database) {
    VariantInit(&value_);
    VariantInit(&converted_);
}

RecordHandle::~RecordHandle() {
    VariantClear(&converted_);
}

// Opens the row statement; a row that cannot be reached at all ends the program, since no
// record of the system can work without it.
void RecordHandle::OpenRow(LONG cursorType, LONG lockType, LPCWSTR table, LPCWSTR keyColumn,
                           LONG keyValue) {
    WCHAR statement[kStatementSize];
    std::swprintf(statement, kStatementSize, L"select * from %ls where %ls = %d", table, keyColumn,
                  static_cast<int>(keyValue));
    if (!row_->Open(statement, cursorType, lockType)) {
        MessageBoxW(nullptr, statement, L"Error", MB_ICONHAND);
        std::exit(-1);
    }
    row_->MoveFirst();
}

FieldValue RecordHandle::ReadField(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue) {
    if (!row_) {
        row_ = std::make_unique<DbRecordset>(database_->Connection());
        OpenRow(adOpenForwardOnly, adLockReadOnly, table, keyColumn, keyValue);
    }
    value_ = row_->GetValue(ordinal);
    return value_;
}

void RecordHandle::WriteField(LONG ordinal, LPCWSTR table, LPCWSTR keyColumn, LONG keyValue,
                              const FieldValue& value) {
    if (!row_)
        row_ = std::make_unique<DbRecordset>(database_->Connection());
    if (needsWriteOpen_) {
        OpenRow(adOpenKeyset, adLockPessimistic, table, keyColumn, keyValue);
        needsWriteOpen_ = false;
    }
    // A key without a row stores nothing, silently. A row that exists but refuses the value
    // (a full disk, a read-only file) is reported, once per record, so the user knows.
    if (!row_->SetValue(ordinal, value) && !row_->IsEOF() && !failureReported_) {
        failureReported_ = true;
        LPCWSTR field = row_->GetFieldName(ordinal);
        WCHAR what[300];
        std::swprintf(what, 300, L"The field \"%ls\" of %ls %d", field ? field : L"?", table,
                      static_cast<int>(keyValue));
        ReportUnsavedChange(what);
    }
}

namespace {

// What the user can do about a write the engine refused, by its reason.
LPCWSTR AdviceFor(const std::wstring& reason) {
    const auto says = [&](LPCWSTR words) { return reason.find(words) != std::wstring::npos; };
    if (says(L"full") || says(L"may not grow") || says(L"too large"))
        return L"Free some disk space, then enter it again.";
    if (says(L"readonly") || says(L"read-only") || says(L"ermission"))
        return L"Check the permissions of the file and its folder, then enter it again.";
    if (says(L"locked") || says(L"busy"))
        return L"Another program is using the file: close it, then enter it again.";
    if (says(L"moved or deleted"))
        return L"Close Lexora, put the file back in your documents folder and start Lexora "
               L"again.";
    return L"Check the disk and the file, then enter it again.";
}

} // namespace

void ReportUnsavedChange(LPCWSTR what) {
    if (adoce::LastFailureWasDamage())
        return; // the damage has been told, with what to do about it
    const std::wstring reason = adoce::LastErrorDescription();
    std::wstring text = std::wstring(what) + L" was not saved in the database file";
    text += reason.empty() ? L"." : L": " + reason + L".";
    text += L"\n";
    text += AdviceFor(reason);
    MessageBoxW(nullptr, text.c_str(), L"Not saved", MB_OK | MB_ICONEXCLAMATION);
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
