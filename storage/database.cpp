#include "storage/database.h"

#include "platform/win/windows.h"
#include "storage/field_integer.h"
#include "storage/schema.h"

#include <cstdlib>
#include <cwchar>

namespace {

// Told once the file has been opened (also before a fatal message): nothing was lost.
void ShowNotices() {
    for (const std::wstring& notice : adoce::TakeNotices())
        MessageBoxW(nullptr, notice.c_str(), L"Lexora", MB_ICONEXCLAMATION);
}

[[noreturn]] void Fatal(LPCWSTR text, LPCWSTR caption) {
    ShowNotices();
    MessageBoxW(nullptr, text, caption, MB_ICONHAND);
    std::exit(-1);
}

// Whether a database file is there. An empty file counts as none: it is what a first start
// cut short leaves behind (the schema is written in one transaction), and it holds no data.
bool FileExists(LPCWSTR path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    const bool directory = (found.dwFileAttributes & 0x10) != 0;
    return directory || found.nFileSizeHigh != 0 || found.nFileSizeLow != 0;
}

void CreateSchema(LPCWSTR path, DbRecordset& recordset) {
    {
        DbConnection creator;
        DbRecordset create(&creator);
        WCHAR statement[MAX_PATH + 32];
        std::swprintf(statement, MAX_PATH + 32, L"create database \"%ls\"", path);
        if (!create.Open(statement, adOpenForwardOnly, adLockReadOnly))
            Fatal(L"create database error", L"Error");
    }
    // A statement that fails leaves its table, index or row missing; creation goes on.
    for (const std::wstring& statement : SchemaStatements())
        recordset.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly);
}

void CheckVersion(DbRecordset& recordset) {
    if (!recordset.Open(L"select db_version from Uid", adOpenForwardOnly, adLockReadOnly))
        Fatal(L"Неверный формат БД", L"Ошибка");
    recordset.MoveFirst();
    if (FieldInteger(recordset.GetValue(0)) != 1)
        Fatal(L"Неверная версия БД", L"Ошибка");
}

} // namespace

Database::Database(LPCWSTR path) : connection_(path) {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const bool exists = FileExists(path);
    {
        DbRecordset recordset(&connection_);
        // A new file is checked like any other: the check also commits the schema, which the
        // engine writes as one transaction.
        if (!exists)
            CreateSchema(path, recordset);
        CheckVersion(recordset);
    }
    ShowNotices();
    const std::size_t length = std::wcslen(path);
    path_ = new WCHAR[length + 1];
    std::wmemcpy(path_, path, length + 1);
    SetCursor(previous);
}

Database::~Database() {
    delete[] path_;
}

LONG Database::AllocateId(LPCWSTR counterColumn) {
    DbRecordset recordset(&connection_);
    WCHAR statement[100];
    std::swprintf(statement, 100, L"select %ls from Uid", counterColumn);
    if (!recordset.Open(statement, adOpenKeyset, adLockPessimistic))
        return 0;
    recordset.MoveFirst();
    const LONG counter = FieldInteger(recordset.GetValue(0));
    FieldValue next;
    VariantInit(&next);
    next.vt = VT_I4;
    // The full 32-bit counter goes up by one (wrapping, as the platform's integers do).
    next.lVal = static_cast<LONG>(static_cast<ULONG>(counter) + 1u);
    recordset.SetValue(0, next);
    return next.lVal;
}
