#include "storage/database.h"

#include "platform/adoce/adoce.h"
#include "platform/win/windows.h"
#include "storage/field_integer.h"
#include "storage/record_handle.h"
#include "storage/schema.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// Told once, when a statement first finds the file damaged; the engine then refuses every
// write into it, so that the damage spreads no further. Posted: the statement may run while a
// list is being drawn.
void ReportDamage(const std::wstring& path, const std::wstring& reason) {
    const std::wstring text =
        L"The database file " + path + L" is damaged (" + reason +
        L"). Lexora saves nothing more into it, so that no more is lost, and some cases, "
        L"payments or actions may be missing from what it shows.\nClose Lexora and restore the "
        L"file from your latest backup (Help > Contents, \"Backing up\" and \"Restoring\").";
    PostMessageBoxW(text.c_str(), L"Damaged file", MB_ICONHAND);
}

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

// A file made in this very start that cannot be read back was not written (a full disk, a
// file-size limit): that is a failed creation, not a file of a wrong format.
// A sound file that the system keeps from being opened (a read-only folder where the engine
// must write beside the file, a full disk) is told as that, not as a file of a wrong format.
void CheckVersion(DbRecordset& recordset, bool created, LPCWSTR path) {
    if (!recordset.Open(L"select db_version from Uid", adOpenForwardOnly, adLockReadOnly)) {
        if (created)
            Fatal(L"create database error", L"Error");
        if (!FileExists(path)) {
            // Its own journal emptied it: a first start cut short while it made the file, now
            // rolled back. It is made as on a first start.
            CreateSchema(path, recordset);
            CheckVersion(recordset, true, path);
            return;
        }
        if (adoce::LastFailureCameFromTheSystem()) {
            const std::wstring text =
                std::wstring(L"Lexora cannot open the database file ") + path + L": " +
                adoce::LastErrorDescription() +
                L".\nThe file itself may be sound: check that you may write in its folder, that "
                L"the disk has free space and that no other program holds the file.";
            Fatal(text.c_str(), L"Error");
        }
        Fatal(L"Неверный формат БД", L"Ошибка");
    }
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
        CheckVersion(recordset, !exists, path);
    }
    ShowNotices();
    adoce::SetDamageHandler(ReportDamage); // the start's own checks have their own messages
    const std::size_t length = std::wcslen(path);
    path_ = new WCHAR[length + 1];
    std::wmemcpy(path_, path, length + 1);
    SetCursor(previous);
}

Database::~Database() {
    delete[] path_;
}

namespace {

// The table whose key a counter of Uid draws: id_client -> Client, id_pay -> Pay, ...
LPCWSTR TableOfCounter(LPCWSTR counterColumn) {
    static const struct {
        LPCWSTR counter;
        LPCWSTR table;
    } tables[] = {{L"id_client", L"Client"}, {L"id_pay", L"Pay"}, {L"id_workday", L"WorkDay"}};
    for (const auto& entry : tables)
        if (std::wcscmp(entry.counter, counterColumn) == 0)
            return entry.table;
    return nullptr;
}

// Holds the file for one piece of work, so that no other process's writes come between.
class WriteTransaction {
public:
    explicit WriteTransaction(DbConnection& connection)
        : path_(connection.ConnectionText() ? connection.ConnectionText() : L""),
          begun_(adoce::BeginWriteTransaction(path_)) {}
    bool Begun() const { return begun_; }
    // Whether the work is in the file; at most once.
    bool Commit() {
        const bool committed = begun_ && adoce::EndWriteTransaction(path_);
        begun_ = false;
        return committed;
    }
    ~WriteTransaction() {
        if (begun_)
            adoce::EndWriteTransaction(path_);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    std::wstring path_;
    bool begun_;
};

LONG Next(LONG id) {
    // The full 32-bit counter goes up by one (wrapping, as the platform's integers do).
    return static_cast<LONG>(static_cast<ULONG>(id) + 1u);
}

} // namespace

// The highest key in use in the counter's table; `otherwise` when the table has none or cannot
// be read. A counter behind the data (a file written by another tool) must never hand out a key
// that a row already has: the "new" record would be that row.
LONG Database::HighestIdInUse(LPCWSTR counterColumn, LONG otherwise) {
    const LPCWSTR table = TableOfCounter(counterColumn);
    if (!table)
        return otherwise;
    DbRecordset recordset(&connection_);
    WCHAR statement[100];
    std::swprintf(statement, 100, L"select max(%ls) from %ls", counterColumn, table);
    if (!recordset.Open(statement, adOpenForwardOnly, adLockReadOnly) || !recordset.MoveFirst())
        return otherwise;
    const FieldValue highest = recordset.GetValue(0);
    return highest.vt == VT_I4 ? std::max(highest.lVal, otherwise) : otherwise;
}

std::optional<LONG> Database::AllocateId(LPCWSTR counterColumn) {
    // Read and written back in one transaction, and handed out only once that is in the file:
    // two processes never draw the same id.
    WriteTransaction transaction(connection_);
    if (!transaction.Begun())
        return std::nullopt;
    std::optional<LONG> id;
    {
        DbRecordset recordset(&connection_);
        WCHAR statement[100];
        std::swprintf(statement, 100, L"select %ls from Uid", counterColumn);
        if (!recordset.Open(statement, adOpenKeyset, adLockPessimistic)) {
            // Without its counter an id is still beyond every one in use, and the user is told.
            WCHAR what[150];
            std::swprintf(what, 150, L"The id counter \"%ls\"", counterColumn);
            ReportUnsavedChange(what);
            const LONG highest = HighestIdInUse(counterColumn, -1);
            return highest == -1 ? 0 : Next(highest);
        }
        recordset.MoveFirst();
        const LONG counter = FieldInteger(recordset.GetValue(0));
        FieldValue next;
        VariantInit(&next);
        next.vt = VT_I4;
        next.lVal = Next(HighestIdInUse(counterColumn, counter));
        if (recordset.SetValue(0, next))
            id = next.lVal;
    }
    if (!id || !transaction.Commit())
        return std::nullopt;
    return id;
}

std::int64_t Database::ChangeCount() const {
    return adoce::ChangeCount(path_ ? path_ : L"");
}

std::int64_t Database::OutsideChangeCount() const {
    return adoce::OutsideChangeCount(path_ ? path_ : L"");
}
