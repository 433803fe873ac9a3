#include "storage/database.h"

#include "platform/adoce/adoce.h"
#include "platform/win/windows.h"
#include "storage/database_reporter.h"
#include "storage/field_integer.h"
#include "storage/schema.h"
#include "storage/unsaved_changes.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {
DatabaseReporter* g_reporter = nullptr;
} // namespace

DatabaseReporter* SetDatabaseReporter(DatabaseReporter* reporter) {
    DatabaseReporter* previous = g_reporter;
    g_reporter = reporter;
    return previous;
}

DatabaseReporter* CurrentDatabaseReporter() {
    return g_reporter;
}

namespace {

// Told once, when a statement first finds the file damaged; the engine then refuses every
// write into it, so that the damage spreads no further.
void ReportDamage(const std::wstring& path, const adoce::Error& error) {
    if (g_reporter)
        g_reporter->Damaged(path, error);
}

// Told once the file has been opened (also before a fatal failure): nothing was lost.
void TellNotices() {
    for (const std::wstring& notice : adoce::TakeNotices())
        if (g_reporter)
            g_reporter->Notice(notice);
}

// Answers false, for the caller to stop: the reporter may return.
bool Fail(FatalDatabaseError::What what, LPCWSTR path, adoce::Error error = {}) {
    TellNotices();
    // A server's connection string may hold a password: people are told the server's name.
    const std::wstring named = adoce::LocationForPeople(path);
    if (g_reporter)
        g_reporter->Fatal(FatalDatabaseError{what, named.c_str(), L"", std::move(error)});
    return false;
}

bool FileExists(LPCWSTR path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    const bool directory = (found.dwFileAttributes & 0x10) != 0;
    return directory || found.nFileSizeHigh != 0 || found.nFileSizeLow != 0;
}

// Whether the database is there: a file that is not empty (see FileExists), or a server's
// database that holds the program's tables. False when a server cannot be asked, with the
// failure told.
bool DatabaseThere(LPCWSTR location, bool& there) {
    if (!adoce::IsServerLocation(location)) {
        there = FileExists(location);
        return true;
    }
    return adoce::ServerHoldsTables(location, there) ||
           Fail(FatalDatabaseError::What::CannotOpen, location, adoce::LastFailure());
}

// Whether a database file is there. An empty file counts as none: it is what a first start
// cut short leaves behind (the schema is written in one transaction), and it holds no data.
bool CreateSchema(LPCWSTR path, DbRecordset& recordset) {
    {
        DbConnection creator;
        DbRecordset create(&creator);
        WCHAR statement[MAX_PATH + 32];
        std::swprintf(statement, MAX_PATH + 32, L"create database \"%ls\"", path);
        if (!create.Open(statement, adOpenForwardOnly, adLockReadOnly))
            return Fail(FatalDatabaseError::What::CreateFailed, path, adoce::LastFailure());
    }
    // A statement that fails leaves its table, index or row missing; creation goes on.
    for (const std::wstring& statement : SchemaStatements())
        recordset.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly);
    return true;
}

// A file made in this very start that cannot be read back was not written (a full disk, a
// file-size limit): that is a failed creation, not a file of a wrong format.
// A sound file that the system keeps from being opened (a read-only folder where the engine
// must write beside the file, a full disk) is told as that, not as a file of a wrong format.
bool CheckVersion(DbRecordset& recordset, bool created, LPCWSTR path) {
    using What = FatalDatabaseError::What;
    if (!recordset.Open(L"select db_version from Uid", adOpenForwardOnly, adLockReadOnly)) {
        if (created)
            return Fail(What::CreateFailed, path, adoce::LastFailure());
        if (adoce::IsServerLocation(path))
            return Fail(What::CannotOpen, path, adoce::LastFailure());
        if (!FileExists(path)) {
            // Its own journal emptied it: a first start cut short while it made the file, now
            // rolled back. It is made as on a first start.
            return CreateSchema(path, recordset) && CheckVersion(recordset, true, path);
        }
        if (adoce::LastFailureCameFromTheSystem())
            return Fail(What::CannotOpen, path, adoce::LastFailure());
        return Fail(What::WrongFormat, path, adoce::LastFailure());
    }
    recordset.MoveFirst();
    if (FieldInteger(recordset.GetValue(0)) != 1)
        return Fail(What::WrongVersion, path);
    return true;
}

} // namespace

Database::Database(LPCWSTR path) : connection_(path) {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    bool exists = false;
    if (!DatabaseThere(path, exists)) {
        SetCursor(previous);
        return;
    }
    {
        DbRecordset recordset(&connection_);
        // A new file is checked like any other: the check also commits the schema, which the
        // engine writes as one transaction.
        usable_ =
            (exists || CreateSchema(path, recordset)) && CheckVersion(recordset, !exists, path);
    }
    if (!usable_) {
        SetCursor(previous);
        return;
    }
    adoce::SetUpkeep(path, {DateOrderIndex()});
    TellNotices();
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

std::string Database::CommittedState() const {
    return usable_ ? adoce::CommittedStateOf(path_) : std::string();
}

bool Database::CallsProgramFunctions() const {
    return usable_ && adoce::CallsProgramFunctions(path_);
}

void Database::ReadAfresh() const {
    if (path_)
        adoce::ReadAfresh(path_);
}

void Database::FinishReads() const {
    if (path_)
        adoce::FinishReads(path_);
}

void Database::ExpectReads(LPCWSTR keyColumn, const std::vector<LONG>& keys) const {
    if (path_ && !keys.empty())
        adoce::ExpectReads(path_, keyColumn, std::vector<std::int64_t>(keys.begin(), keys.end()));
}
