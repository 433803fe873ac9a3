#include "platform/adoce/file_engine.h"
#include "platform/adoce/binary_format.h"
#include "platform/adoce/database_header.h"
#include "platform/adoce/file_history.h"
#include "platform/adoce/program_functions.h"

#include "platform/adoce/adoce.h"
#include "platform/adoce/stray_logs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace adoce {

namespace {

constexpr std::size_t kPoolSize = 64;
// How long a statement waits for a file another process holds, and how many such waits a
// write transaction makes before it gives up.
int g_busyTimeoutMs = 3000;
int g_writeTransactionTries = 10;

// A read that another process's writing keeps out past one busy wait is tried again, three
// times as often as a write transaction waits: the program cannot go on without what it reads
// (a write it cannot make is told and left), and a writer that never pauses (the busy handler
// is not fair) must not end it.
template <class Attempt> int RetriedWhileBusy(Attempt attempt) {
    int rc = attempt();
    for (int tries = 1; tries < 3 * g_writeTransactionTries && (rc & 0xff) == SQLITE_BUSY; ++tries)
        rc = attempt();
    return rc;
}

// The system writes Windows paths; '\' is a folder separator here.
std::string NativePath(const std::wstring& path) {
    std::string native = ole::NativePathFromWide(path);
    if (!native.empty() && native[0] != '/')
        native = "./" + native; // never read as a URI or an in-memory name
    return native;
}

bool IsPresent(const std::string& path, bool nonEmptyOnly) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (!nonEmptyOnly || info.st_size > 0);
}

std::map<std::string, std::unique_ptr<FileConnection>>& Connections() {
    static std::map<std::string, std::unique_ptr<FileConnection>> connections;
    return connections;
}

bool Configure(sqlite3* db) {
    sqlite3_busy_timeout(db, g_busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // A foreign file must not run code of its own in our statements.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // A quoted name is a name: never a string when no such column exists.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // The case list reads every case's row, payments and actions in case-date order, which
    // jumps about the file; a page cache of 16 MiB (bounded, whatever the file's size) keeps
    // those reads off the disk.
    sqlite3_exec(db, "pragma cache_size = -16384", nullptr, nullptr, nullptr);
    // Every write is on disk when its statement returns, also across a power cut: with a
    // rollback journal the commit is the journal's deletion, which lasts only once its folder
    // is synced too (EXTRA; FULL leaves it to the system, and a cut may bring the journal back
    // and undo the last saves).
    return sqlite3_exec(db, "pragma synchronous = EXTRA", nullptr, nullptr, nullptr) == SQLITE_OK &&
           RetriedWhileBusy([db] {
               return sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr,
                                   nullptr);
           }) == SQLITE_OK;
}

// The engine's message, with the system's reason for a failed read or write. A write that
// found no room says so in words the user knows, whichever limit it met.
std::string ErrorText(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    const int error = sqlite3_system_errno(db);
    const bool noRoom = error == ENOSPC || error == EFBIG || error == EDQUOT ||
                        (error == 0 && sqlite3_extended_errcode(db) == SQLITE_IOERR_WRITE);
    if (noRoom)
        text += " (the disk is full or the file may not grow)";
    else if (error != 0)
        text += std::string(" (") + std::strerror(error) + ")";
    return text;
}

// Remembers the engine's last failure on db, in the words given, with its kind and code.
void SetLastEngineError(sqlite3* db, std::string text) {
    const int code = sqlite3_extended_errcode(db);
    SetLastError(std::move(text), KindOfFailure(code, sqlite3_system_errno(db)), code);
}

void SetLastEngineError(sqlite3* db) {
    SetLastEngineError(db, ErrorText(db));
}

// Why the last OpenFile failed: the engine's code, words and kind.
int lastOpenCode = SQLITE_OK;
std::string lastOpenText;
ErrorKind lastOpenKind = ErrorKind::Other;

FileOpening fileOpening = nullptr;

sqlite3* OpenFile(const std::string& native, int flags) {
    if (fileOpening)
        fileOpening(native);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(native.c_str(), &db, flags, nullptr) != SQLITE_OK || !Configure(db)) {
        lastOpenCode = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        lastOpenText = db ? ErrorText(db) : "out of memory";
        lastOpenKind =
            db ? KindOfFailure(lastOpenCode, sqlite3_system_errno(db)) : ErrorKind::Other;
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// A failure that says nothing about the file's content: the folder, the disk, permissions or
// another program stand in the way of a file that may well be sound.
bool IsFailureOfTheSystem(int code) {
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return true;
    default:
        return false;
    }
}

bool HasDatabaseHeader(const std::string& native) {
    char header[sizeof kDatabaseMagic] = {};
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return false;
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return read && std::memcmp(header, kDatabaseMagic, sizeof kDatabaseMagic) == 0;
}

// Every save is one small transaction typed by a person, so a rollback journal costs little,
// and it leaves no log beside the file between saves: a backup put in place of the file while
// the program runs, or after it ended, is never overwritten by a log of the file it replaced.
// A file still in the write-ahead log (written by an earlier version of the program) leaves
// it at its first write.
void UseRollbackJournal(sqlite3* db) {
    sqlite3_exec(db, "pragma journal_mode = DELETE", nullptr, nullptr, nullptr);
}

bool InWriteAheadLog(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "pragma journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        wal = mode && std::strcmp(mode, "wal") == 0;
    }
    sqlite3_finalize(statement);
    return wal;
}

// Marks the file being made as this program's (see IdentityForNewFile), in its first
// transaction. The journal's header is read through the connection's own handle of it, which
// sees what was written to it whether or not it has reached the disk.
void GiveIdentity(sqlite3* db) {
    sqlite3_file* journal = nullptr;
    unsigned char header[kJournalHeaderSize];
    std::int32_t identity = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK &&
        journal && journal->pMethods &&
        journal->pMethods->xRead(journal, header, sizeof header, 0) == SQLITE_OK &&
        IdentityForNewFile(header, identity))
        sqlite3_exec(db, ("pragma user_version = " + std::to_string(identity)).c_str(), nullptr,
                     nullptr, nullptr);
}

// A file made elsewhere (or by an earlier version) gets an identity before the program first
// writes to it, in a transaction of its own: a journal of that transaction, cut short, leaves
// nothing but page 1 to undo, so setting it aside is harmless.
void GiveMissingIdentity(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    bool missing = false;
    if (sqlite3_prepare_v2(db, "pragma user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        missing = sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    if (!missing)
        return;
    std::int32_t identity = 0;
    sqlite3_randomness(sizeof identity, &identity);
    identity &= 0x7fffffff;
    sqlite3_exec(db,
                 ("pragma user_version = " + std::to_string(identity != 0 ? identity : 1)).c_str(),
                 nullptr, nullptr, nullptr);
}

std::vector<std::wstring>& Notices() {
    static std::vector<std::wstring> notices;
    return notices;
}

bool IsEmptyDatabase(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    bool empty = false;
    if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        empty = sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    return empty;
}

bool IsRegularFile(const std::string& native) {
    struct stat info;
    return ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

namespace {

int BindCell(sqlite3_stmt* statement, int index, const Cell& cell) {
    switch (cell.type) {
    case Cell::Integer:
        return sqlite3_bind_int64(statement, index, cell.integer);
    case Cell::Real:
        return sqlite3_bind_double(statement, index, cell.real);
    case Cell::Text:
        return sqlite3_bind_text(statement, index, cell.text.data(),
                                 static_cast<int>(cell.text.size()), SQLITE_TRANSIENT);
    case Cell::Null:
        break;
    }
    return sqlite3_bind_null(statement, index);
}

} // namespace

void SetFileOpening(FileOpening handler) {
    fileOpening = handler;
}

// ---- FileCursor
// ------------------------------------------------------------------------------------

namespace {

std::shared_ptr<const Columns> LookUpColumns(sqlite3_stmt* statement, bool withRowId) {
    auto columns = std::make_shared<Columns>();
    const int count = sqlite3_column_count(statement) - (withRowId ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        columns->names.emplace_back(name ? name : "");
        columns->kinds.push_back(KindOfDeclaredType(sqlite3_column_decltype(statement, i)));
    }
    return columns;
}

} // namespace

FileCursor::FileCursor(FileConnection& connection, sqlite3_stmt* statement, std::string sql,
                       bool withRowId, std::shared_ptr<const Columns> columns)
    : Cursor(columns ? std::move(columns) : LookUpColumns(statement, withRowId), withRowId),
      connection_(connection), statement_(statement), sql_(std::move(sql)) {
    connection_.pending_.push_back(this);
}

FileCursor::~FileCursor() {
    Release();
}

void FileCursor::Release() {
    if (!statement_)
        return;
    connection_.Return(sql_, statement_, columns_);
    statement_ = nullptr;
    auto& pending = connection_.pending_;
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

bool FileCursor::Fetch(Row& row, bool& done) {
    const int rc = RetriedWhileBusy([&] { return sqlite3_step(statement_); });
    if (rc == SQLITE_DONE) {
        done = true;
        return true;
    }
    if (rc != SQLITE_ROW) {
        connection_.NoteResult(sqlite3_extended_errcode(connection_.db_));
        return false;
    }
    // The cells of the row before are filled again: their texts keep their memory, so that a
    // walk over many rows allocates nothing per row.
    const int columns = sqlite3_column_count(statement_);
    row.resize(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
        ReadCell(statement_, i, row[i]);
    return true;
}

std::string FileCommittedState(const std::wstring& path) {
    const std::string native = NativePath(path);
    if (IsPresent(native + "-wal", false) || IsPresent(native + "-journal", true))
        return {};
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    unsigned char header[kDatabaseHeaderSize];
    struct stat info {};
    const bool read =
        ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        ::fstat(fd, &info) == 0;
    ::close(fd);
    // In a rollback journal's mode, with the page count valid for the change counter.
    if (!read || std::memcmp(header, kDatabaseMagic, sizeof kDatabaseMagic) != 0 ||
        header[kFormatVersionOffset] != 1 || header[kFormatVersionOffset + 1] != 1 ||
        BigEndian32(header + kChangeCounterOffset) != BigEndian32(header + kVersionValidForOffset))
        return {};
    char state[160];
    std::snprintf(
        state, sizeof state, "%u/%u/%u/%lld/%llu/%llu", BigEndian32(header + kChangeCounterOffset),
        BigEndian32(header + kPageCountOffset), BigEndian32(header + kSchemaCookieOffset),
        static_cast<long long>(info.st_size), static_cast<unsigned long long>(info.st_dev),
        static_cast<unsigned long long>(info.st_ino));
    return state;
}

void ReadCell(sqlite3_stmt* statement, int column, Cell& cell) {
    cell.type = Cell::Null;
    cell.integer = 0;
    cell.real = 0;
    cell.text.clear();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        cell.type = Cell::Integer;
        cell.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        cell.type = Cell::Real;
        cell.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* text = sqlite3_column_text(statement, column);
        cell.type = Cell::Text;
        cell.text.assign(text ? reinterpret_cast<const char*>(text) : "",
                         static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        break;
    }
    default:
        break;
    }
}

bool FileCursor::Next() {
    ++moves_;
    if (atEnd_)
        return true;
    Row row;
    bool done = false;
    if (!ahead_.empty()) {
        row = std::move(ahead_.front());
        ahead_.pop_front();
    } else if (!statement_) {
        done = true;
    } else if (row = std::move(spare_); !Fetch(row, done)) {
        Release();
        return false;
    }
    if (done) {
        Release();
        atEnd_ = true;
        current_.clear();
        return true;
    }
    if (withRowId_) {
        currentRowId_ = row.back().integer;
        row.pop_back();
    }
    // The row before lends its memory to the next one read.
    spare_ = std::move(current_);
    current_ = std::move(row);
    // One row of look-ahead: a statement whose last row has been read is finished at once.
    if (ahead_.empty() && statement_) {
        Row next = std::move(spare_);
        bool end = false;
        if (!Fetch(next, end) || end)
            Release();
        else
            ahead_.push_back(std::move(next));
    }
    return true;
}

void FileCursor::Drain() {
    while (statement_) {
        Row row;
        bool done = false;
        if (!Fetch(row, done) || done)
            Release();
        else
            ahead_.push_back(std::move(row));
    }
}

HRESULT FileCursor::WriteCurrent(int column, const Cell& cell) {
    return connection_.UpdateRow(table_, Names()[column], condition_, conditionLiterals_,
                                 currentRowId_, cell);
}

// ---- FileConnection ----------------------------------------------------------------------------

FileConnection::FileConnection(sqlite3* db, std::string native)
    : db_(db), native_(std::move(native)) {}

void FileConnection::NoteResult(int rc) {
    if ((rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB)
        return;
    NoteDamage();
    if (damaged_)
        return;
    damaged_ = true;
    TellDamage(ole::FromUtf8(native_),
               Error{ErrorKind::Damaged, rc, ole::FromUtf8(sqlite3_errstr(rc))});
}

FileConnection::~FileConnection() {
    EndCreation();
    for (FileCursor* cursor : std::vector<FileCursor*>(pending_))
        cursor->Release();
    SecureMovedFile();
    for (Pooled& pooled : pool_)
        sqlite3_finalize(pooled.statement);
    sqlite3_close_v2(db_);
}

Connection* FileConnection::ForPath(const std::wstring& path) {
    const std::string native = NativePath(path);
    auto& connections = Connections();
    if (auto found = connections.find(native); found != connections.end())
        return found->second.get();
    if (!IsRegularFile(native)) {
        SetLastError("no database file at " + native, ErrorKind::Lost);
        return nullptr;
    }
    for (std::wstring& notice : SetAsideStrayLogs(native))
        Notices().push_back(std::move(notice));
    sqlite3* db = OpenFile(native, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!db) // a file we may only read can still be shown
        db = OpenFile(native, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!db) {
        const bool system = IsFailureOfTheSystem(lastOpenCode) && HasDatabaseHeader(native);
        if (system)
            SetLastError(lastOpenText, lastOpenKind, lastOpenCode);
        else
            SetLastError("not a database file: " + native, ErrorKind::NotADatabase, lastOpenCode);
        NoteFailureFromTheSystem(system);
        return nullptr;
    }
    auto& slot = connections[native];
    slot.reset(new FileConnection(db, native));
    return slot.get();
}

Connection* FileConnection::Create(const std::wstring& path) {
    const std::string native = NativePath(path);
    // An empty file is what a creation cut short leaves behind: it may be created again.
    struct stat existing;
    const bool emptyFile = ::stat(native.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
                           existing.st_size == 0;
    if (emptyFile)
        Connections().erase(native);
    int fd =
        ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (emptyFile ? 0 : O_EXCL), 0600);
    if (fd < 0 && errno == EEXIST && IsRegularFile(native)) // made meanwhile by another copy
        fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        SetLastError(std::string(std::strerror(error)) + ": " + native, KindOfFailure(0, error));
        return nullptr;
    }
    ::fchmod(fd, 0600); // whatever the umask: the file holds client data
    ::close(fd);
    sqlite3* db = OpenFile(native, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!db) {
        ::unlink(native.c_str());
        return nullptr;
    }
    auto& slot = Connections()[native];
    slot.reset(new FileConnection(db, native));
    // Two copies of the program started at once may both find no file and both create it;
    // the schema must be written once. Whoever takes the write lock first writes it; the
    // other finds it written and its schema statements are refused.
    const bool locked = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (locked && IsEmptyDatabase(db)) {
        slot->creating_ = true;
        GiveIdentity(db);
    } else {
        if (locked)
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        slot->createdElsewhere_ = true;
    }
    return slot.get();
}

void FileConnection::EndCreation() {
    createdElsewhere_ = false;
    if (!creating_)
        return;
    creating_ = false;
    if (sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
}

void FileConnection::CloseAll() {
    Connections().clear();
}

std::vector<std::wstring> Connection::TakeNotices() {
    std::vector<std::wstring> notices;
    notices.swap(Notices());
    return notices;
}

ErrorKind KindOfFailure(int engineCode, int systemError) {
    const int primary = engineCode & 0xff;
    if (systemError == ENOSPC || systemError == EFBIG || systemError == EDQUOT ||
        primary == SQLITE_FULL || (systemError == 0 && engineCode == SQLITE_IOERR_WRITE))
        return ErrorKind::Full;
    if (systemError == EACCES || systemError == EPERM || systemError == EROFS ||
        primary == SQLITE_READONLY || primary == SQLITE_PERM)
        return ErrorKind::NotPermitted;
    if (systemError == EBUSY || primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return ErrorKind::Locked;
    switch (primary) {
    case SQLITE_CORRUPT:
        return ErrorKind::Damaged;
    case SQLITE_NOTADB:
        return ErrorKind::NotADatabase;
    case SQLITE_CANTOPEN:
        return ErrorKind::Refused;
    default:
        return ErrorKind::Other;
    }
}

sqlite3_stmt* FileConnection::Acquire(const std::string& sql,
                                      std::shared_ptr<const Columns>* columns) {
    for (auto it = pool_.rbegin(); it != pool_.rend(); ++it) {
        if (it->sql == sql) {
            sqlite3_stmt* statement = it->statement;
            if (columns)
                *columns = std::move(it->columns);
            pool_.erase(std::next(it).base());
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = RetriedWhileBusy([&] {
        return sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &statement, &tail);
    });
    if (rc != SQLITE_OK || !statement || (tail && *tail)) {
        if (statement)
            SetLastError("more than one statement");
        else
            SetLastEngineError(db_, sqlite3_errmsg(db_));
        if (!statement)
            NoteResult(sqlite3_extended_errcode(db_));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void FileConnection::Return(const std::string& sql, sqlite3_stmt* statement,
                            std::shared_ptr<const Columns> columns) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    pool_.push_back({sql, statement, std::move(columns)});
    if (pool_.size() > kPoolSize) {
        sqlite3_finalize(pool_.front().statement);
        pool_.erase(pool_.begin());
    }
}

bool FileConnection::TableKinds(const std::string& table, std::vector<ColumnKind>& kinds) {
    kinds.clear();
    sqlite3_stmt* statement = Acquire("select type from pragma_table_info(?)");
    if (!statement)
        return false;
    sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
        kinds.push_back(
            KindOfDeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    Return("select type from pragma_table_info(?)", statement);
    if (kinds.empty()) // else the reason told would be an earlier failure's
        SetLastError("no such table: " + table, ErrorKind::Other, SQLITE_ERROR);
    return !kinds.empty();
}

HRESULT FileConnection::Bind(sqlite3_stmt* statement, const std::vector<Literal>& literals,
                             const std::vector<ColumnKind>* kinds) {
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(literals.size()))
        return E_FAIL;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        Cell cell;
        if (kinds) {
            if (HRESULT hr = LiteralToCell(literals[i], (*kinds)[i], cell); FAILED(hr))
                return hr;
        } else {
            cell = LiteralToCellNatural(literals[i]);
        }
        if (BindCell(statement, static_cast<int>(i) + 1, cell) != SQLITE_OK)
            return E_FAIL;
    }
    return S_OK;
}

// A file moved or deleted while open: SQLite then leaves what is still in the write-ahead log
// where the log lies, under the file's old name, and never copies it into the file when the
// connection closes; a log left so could even be applied to another file put at the old name.
// So the log is copied into the file wherever it now is, and emptied. Answers whether the file
// has moved.
bool FileConnection::SecureMovedFile() {
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return false;
    for (FileCursor* cursor : std::vector<FileCursor*>(pending_))
        cursor->Drain();
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return true;
}

bool FileConnection::BeforeWrite() {
    // A damaged file takes no more writes: each could spread the damage further.
    if (damaged_) {
        SetLastError("the database file is damaged; nothing more is saved into it",
                     ErrorKind::Damaged, SQLITE_CORRUPT);
        NoteDamage();
        return false;
    }
    // A moved file still takes writes, into a file nobody finds again (a deleted one is gone
    // when the program ends): such writes are refused as not saved.
    if (SecureMovedFile()) {
        SetLastError("the database file has been moved or deleted since the program opened it; "
                     "start the program again",
                     ErrorKind::Lost);
        return false;
    }
    // Reading a file never changes it: leaving the write-ahead log, the file's identity and the
    // program's own indexes wait for a write.
    if (loggingChecked_ || creating_) {
        RunUpkeep();
        return true;
    }
    loggingChecked_ = true;
    if (InWriteAheadLog(db_)) {
        // The journal mode cannot change while a read is under way: pending cursors are read
        // to their end first. This happens once, at the first write to a file still in the log.
        for (FileCursor* cursor : std::vector<FileCursor*>(pending_))
            cursor->Drain();
        UseRollbackJournal(db_);
    }
    if (!inTransaction_)
        GiveMissingIdentity(db_);
    RunUpkeep();
    return true;
}

void FileConnection::FinishReads() {
    // A walk read a slice at a time on idle turns (the list's read-ahead) goes on as it is; one
    // left where it stood when last asked (an editor's walk to its case) is what holds the
    // others off.
    for (FileCursor* cursor : std::vector<FileCursor*>(pending_)) {
        if (cursor->moves_ == cursor->movesSeen_)
            cursor->Drain();
        else
            cursor->movesSeen_ = cursor->moves_;
    }
}

void FileConnection::RunUpkeep() {
    if ((upkeep_.empty() && historyKept_) || inTransaction_ || creating_)
        return;
    // A change of the schema waits for no read of this connection: those under way are read
    // to their end first, once.
    for (FileCursor* cursor : std::vector<FileCursor*>(pending_))
        cursor->Drain();
    for (const Translation& statement : std::exchange(upkeep_, {}))
        sqlite3_exec(db_, statement.sql.c_str(), nullptr, nullptr, nullptr);
    if (!std::exchange(historyKept_, true))
        KeepFileHistory(db_);
}

bool FileConnection::BeginWriteTransaction() {
    EndCreation();
    if (inTransaction_ || !BeforeWrite())
        return false;
    // Each try waits the busy timeout; a writer that keeps the file busy longer (another
    // process writing without pause) is waited for a while longer before giving up.
    int rc = SQLITE_BUSY;
    for (int tries = 0; tries < g_writeTransactionTries && rc == SQLITE_BUSY; ++tries)
        rc = sqlite3_exec(db_, "begin immediate", nullptr, nullptr, nullptr) & 0xff;
    inTransaction_ = rc == SQLITE_OK;
    if (!inTransaction_)
        SetLastEngineError(db_);
    return inTransaction_;
}

bool FileConnection::EndWriteTransaction() {
    if (!inTransaction_)
        return false;
    inTransaction_ = false;
    // A statement that met a full disk (or another error of the file) has had the engine roll
    // the transaction back already: nothing is left to commit, and that statement's reason,
    // the last error, is what the user is told.
    if (sqlite3_get_autocommit(db_))
        return false;
    // The commit waits for other processes' reads to end, as long as the begin waited for
    // their writes; what cannot be committed is undone, and said.
    int rc = SQLITE_BUSY;
    for (int tries = 0; tries < g_writeTransactionTries && rc == SQLITE_BUSY; ++tries)
        rc = sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr) & 0xff;
    if (rc == SQLITE_OK)
        return true;
    SetLastEngineError(db_);
    sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
    return false;
}

std::pair<int, int> Connection::SetBusyWait(int timeoutMs, int tries) {
    const std::pair<int, int> replaced(g_busyTimeoutMs, g_writeTransactionTries);
    g_busyTimeoutMs = timeoutMs;
    g_writeTransactionTries = tries;
    FileConnection::SetBusyTimeout(timeoutMs);
    return replaced;
}

void FileConnection::SetBusyTimeout(int timeoutMs) {
    for (auto& [native, connection] : Connections())
        sqlite3_busy_timeout(connection->db_, timeoutMs);
}

HRESULT FileConnection::Finish(sqlite3_stmt* statement, const std::string& sql) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        SetLastEngineError(db_);
        NoteResult(sqlite3_extended_errcode(db_));
    }
    Return(sql, statement);
    return rc == SQLITE_DONE ? S_OK : E_FAIL;
}

HRESULT FileConnection::Execute(const Translation& statement) {
    if (!BelongsToSchema(statement))
        EndCreation();
    else if (createdElsewhere_) {
        SetLastError("the file was created meanwhile by another copy of the program");
        return E_FAIL;
    }
    if (!BeforeWrite())
        return E_FAIL;
    std::vector<ColumnKind> kinds;
    if (statement.kind == Translation::Insert && !TableKinds(statement.table, kinds))
        return E_FAIL;
    // Refused before the engine sees it: the reason is set here, or the user would be told
    // the reason of an earlier failure.
    if (statement.kind == Translation::Insert && kinds.size() != statement.literals.size()) {
        SetLastError("the values do not match the columns of table " + statement.table,
                     ErrorKind::Other, SQLITE_ERROR);
        return E_FAIL;
    }
    sqlite3_stmt* prepared = Acquire(statement.sql);
    if (!prepared)
        return E_FAIL;
    if (FAILED(Bind(prepared, statement.literals,
                    statement.kind == Translation::Insert ? &kinds : nullptr))) {
        Return(statement.sql, prepared);
        return E_FAIL;
    }
    return Finish(prepared, statement.sql);
}

HRESULT FileConnection::Query(const Translation& statement, bool withRowId,
                              std::unique_ptr<Cursor>& cursor) {
    EndCreation();
    TakeProgramFunctions(db_, programFunctions_);
    const std::string sql = withRowId ? WithRowId(statement) : statement.sql;
    std::shared_ptr<const Columns> columns;
    sqlite3_stmt* prepared = Acquire(sql, &columns);
    if (!prepared)
        return E_FAIL;
    if (FAILED(Bind(prepared, statement.literals, nullptr))) {
        Return(sql, prepared, std::move(columns));
        return E_FAIL;
    }
    std::unique_ptr<FileCursor> opened(
        new FileCursor(*this, prepared, sql, withRowId, std::move(columns)));
    opened->table_ = statement.table;
    if (withRowId) {
        opened->condition_ = ConditionOf(statement);
        opened->conditionLiterals_ = ConditionLiteralsOf(statement);
    }
    if (!opened->Next()) {
        SetLastEngineError(db_, sqlite3_errmsg(db_));
        return E_FAIL;
    }
    if (withRowId) // an updatable row set is read whole: its rows are the keyset
        opened->Drain();
    cursor = std::move(opened);
    return S_OK;
}

bool FileConnection::ReplaceWith(sqlite3* source) {
    EndCreation();
    upkeep_.clear(); // the replacement brings the program's own schema, indexes and all
    // The history is made again in the replacement, at its first write (if it has no history
    // of its own): never in the file that is replaced.
    const bool historyWasKept = std::exchange(historyKept_, true);
    if (inTransaction_ || !BeforeWrite()) {
        historyKept_ = historyWasKept;
        return false;
    }
    ForgetFileHistory(db_);
    historyKept_ = false;
    // The backup takes the file's write lock, which waits for no read of this connection.
    for (FileCursor* cursor : std::vector<FileCursor*>(pending_))
        cursor->Drain();
    for (Pooled& pooled : pool_)
        sqlite3_finalize(pooled.statement);
    pool_.clear();
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source, "main");
    if (!backup) {
        SetLastEngineError(db_);
        return false;
    }
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    ++replacements_;
    if (rc != SQLITE_DONE) {
        SetLastEngineError(db_);
        return false;
    }
    return true;
}

// The engine's data version differs between two reads when another connection committed in
// between; this connection's own writes show in its count of changed rows.
std::int64_t FileConnection::ChangeCount() {
    return OutsideChangeCount() + sqlite3_total_changes64(db_);
}

std::int64_t FileConnection::OutsideChangeCount() {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "pragma data_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const std::int64_t version = sqlite3_column_int64(statement, 0);
        if (version != dataVersion_) {
            dataVersion_ = version;
            ++changedElsewhere_;
        }
    } else {
        ++changedElsewhere_; // cannot tell: as if changed
    }
    sqlite3_finalize(statement);
    return changedElsewhere_ + replacements_;
}

int FileConnection::RunUpdate(const std::string& sql, const Cell& cell, std::int64_t rowId,
                              const std::vector<Literal>& literals) {
    sqlite3_stmt* prepared = Acquire(sql);
    if (!prepared)
        return -1;
    BindCell(prepared, 1, cell);
    sqlite3_bind_int64(prepared, 2, rowId);
    for (std::size_t i = 0; i < literals.size(); ++i)
        BindCell(prepared, static_cast<int>(i) + 3, LiteralToCellNatural(literals[i]));
    if (FAILED(Finish(prepared, sql)))
        return -1;
    return sqlite3_changes(db_);
}

bool FileConnection::OnlyRowMeeting(const std::string& table, const std::string& condition,
                                    const std::vector<Literal>& literals, std::int64_t& rowId) {
    const std::string sql = "select rowid from \"" + table + "\" where " + condition + " limit 2";
    sqlite3_stmt* prepared = Acquire(sql);
    if (!prepared)
        return false;
    for (std::size_t i = 0; i < literals.size(); ++i)
        BindCell(prepared, static_cast<int>(i) + 1, LiteralToCellNatural(literals[i]));
    bool only = false;
    if (RetriedWhileBusy([&] { return sqlite3_step(prepared); }) == SQLITE_ROW) {
        const std::int64_t found = sqlite3_column_int64(prepared, 0);
        only = sqlite3_step(prepared) == SQLITE_DONE;
        if (only)
            rowId = found;
    }
    Return(sql, prepared);
    return only;
}

// A row id is no key: another process may delete the row and give its id to a new row. So the
// row is written by its id and the condition it was read by (its key) together; a row whose
// key has moved to another row id (deleted and inserted again by another tool) is followed
// there, when that key is now on one row only.
HRESULT FileConnection::UpdateRow(const std::string& table, const std::string& column,
                                  const std::string& condition,
                                  const std::vector<Literal>& literals, std::int64_t& rowId,
                                  const Cell& cell) {
    if (!BeforeWrite())
        return E_FAIL;
    std::string sql = "update \"" + table + "\" set \"" + column + "\" = ? where rowid = ?";
    if (!condition.empty())
        sql += " and (" + condition + ")";
    int changed = RunUpdate(sql, cell, rowId, literals);
    if (changed == 0 && !condition.empty()) {
        std::int64_t moved = rowId;
        if (OnlyRowMeeting(table, condition, literals, moved) && moved != rowId) {
            changed = RunUpdate(sql, cell, moved, literals);
            if (changed == 1)
                rowId = moved;
        }
    }
    if (changed < 0)
        return E_FAIL;
    if (changed != 1) {
        SetLastError("the row no longer exists");
        NoteMissingRow();
        return E_FAIL;
    }
    return S_OK;
}

} // namespace adoce
