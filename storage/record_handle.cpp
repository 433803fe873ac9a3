#include "storage/record_handle.h"

#include "platform/win/windows.h"

#include <algorithm>
#include <cstdlib>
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

// One thing the file did not take: fields of a record, a whole record, or a new row.
struct Unsaved {
    std::wstring what;                // "Client 5"; a new row's own words when there are no fields
    std::vector<std::wstring> fields; // the record's fields whose change was lost
    std::wstring reason;              // the database component's words
    LPCWSTR goneNoun = nullptr;       // set when another program deleted the record
};

int g_reportDepth = 0;
std::vector<Unsaved> g_gathered;

void Gather(Unsaved unsaved) {
    for (Unsaved& gathered : g_gathered) {
        if (gathered.what != unsaved.what || gathered.reason != unsaved.reason ||
            (gathered.goneNoun != nullptr) != (unsaved.goneNoun != nullptr))
            continue;
        for (std::wstring& field : unsaved.fields)
            if (std::find(gathered.fields.begin(), gathered.fields.end(), field) ==
                gathered.fields.end())
                gathered.fields.push_back(std::move(field));
        return;
    }
    g_gathered.push_back(std::move(unsaved));
}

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

// "a", "a" and "b", "a", "b" and "c": the fields, each in quotes.
std::wstring FieldList(const std::vector<std::wstring>& fields) {
    std::wstring list;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            list += i + 1 == fields.size() ? L" and " : L", ";
        list += L"\"" + fields[i] + L"\"";
    }
    return list;
}

std::wstring Told(const Unsaved& unsaved) {
    if (unsaved.goneNoun) {
        const std::wstring noun = unsaved.goneNoun;
        return L"The changes to " + noun + L" (" + unsaved.what +
               L") were not saved in the database file: another program has deleted " + noun +
               L" from the file.\nNothing was written in its place. Close this window to see "
               L"what the file holds now.";
    }
    std::wstring text;
    if (unsaved.fields.empty())
        text = unsaved.what + L" was";
    else if (unsaved.fields.size() == 1)
        text = L"The field " + FieldList(unsaved.fields) + L" of " + unsaved.what + L" was";
    else
        text = L"The fields " + FieldList(unsaved.fields) + L" of " + unsaved.what + L" were";
    text += L" not saved in the database file";
    text += unsaved.reason.empty() ? L"." : L": " + unsaved.reason + L".";
    text += L"\n";
    text += AdviceFor(unsaved.reason);
    return text;
}

std::wstring Told(const std::vector<Unsaved>& gathered) {
    std::wstring text;
    for (const Unsaved& unsaved : gathered)
        text += (text.empty() ? L"" : L"\n\n") + Told(unsaved);
    return text;
}

void TellGathered() {
    if (g_gathered.empty())
        return;
    const std::wstring text = Told(g_gathered);
    g_gathered.clear();
    MessageBoxW(nullptr, text.c_str(), L"Not saved", MB_OK | MB_ICONEXCLAMATION);
}

// Tells what was not saved at once, or at the end of the UnsavedChangesReport under way.
void Tell(Unsaved unsaved) {
    Gather(std::move(unsaved));
    if (g_reportDepth == 0)
        TellGathered();
}

} // namespace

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
    hadRow_ = hadRow_ || !row_->IsEOF();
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
    if (g_reportDepth == 0 && failureReported_)
        return;
    Unsaved unsaved;
    WCHAR what[100];
    std::swprintf(what, 100, L"%ls %d", table, static_cast<int>(keyValue));
    unsaved.what = what;
    if (gone) {
        unsaved.goneNoun = RowNoun(table);
    } else {
        LPCWSTR field = row_->GetFieldName(ordinal);
        unsaved.fields.emplace_back(field ? field : L"?");
        unsaved.reason = adoce::LastErrorDescription();
    }
    failureReported_ = failureReported_ || g_reportDepth == 0;
    Tell(std::move(unsaved));
}

void ReportUnsavedChange(LPCWSTR what) {
    if (adoce::LastFailureWasDamage())
        return; // the damage has been told, with what to do about it
    Tell(Unsaved{what, {}, adoce::LastErrorDescription()});
}

UnsavedChangesReport::UnsavedChangesReport() {
    ++g_reportDepth;
}

UnsavedChangesReport::~UnsavedChangesReport() {
    if (--g_reportDepth == 0)
        TellGathered();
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
