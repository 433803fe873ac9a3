#include "platform/adoce/backup.h"

#include "platform/adoce/engine.h"
#include "platform/win/atomic_file.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace adoce {

namespace {

// Bytes 18 and 19 of a database file: 1 for a rollback journal, 2 for a write-ahead log.
constexpr std::size_t kFormatVersionOffset = 18;

// An empty in-memory database that a foreign file's schema cannot turn against us.
sqlite3* OpenMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    return db;
}

// A file image that says "write-ahead log" would not open as a plain file; what matters of it
// is in its pages (a live log beside a source we copy from is read through its connection).
void MarkRollbackJournal(unsigned char* image, sqlite3_int64 size) {
    if (size > static_cast<sqlite3_int64>(kFormatVersionOffset + 1)) {
        image[kFormatVersionOffset] = 1;
        image[kFormatVersionOffset + 1] = 1;
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

bool BackUpDatabase(const std::wstring& databasePath, const std::wstring& target) {
    const std::string native = ole::NativePathFromWide(target);
    if (SameFile(native, ole::NativePathFromWide(databasePath))) {
        SetLastError("the backup would replace the data file itself");
        return false;
    }
    Connection* source = Connection::ForPath(databasePath);
    if (!source)
        return false;
    sqlite3* memory = OpenMemory();
    if (!memory) {
        SetLastError("out of memory");
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(memory, "main", source->Handle(), "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(memory);
    if (backup)
        sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        SetLastError(std::string("cannot read the data file: ") + sqlite3_errstr(rc));
        sqlite3_close_v2(memory);
        return false;
    }
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(memory, "main", &size, 0);
    sqlite3_close_v2(memory);
    if (!image) {
        SetLastError("out of memory");
        return false;
    }
    MarkRollbackJournal(image, size);
    std::string error;
    const bool written = win::WriteWholeFile(native, image, static_cast<std::size_t>(size), error);
    sqlite3_free(image);
    if (!written)
        SetLastError(error);
    return written;
}

// ---- DatabaseImage -----------------------------------------------------------------------------

std::unique_ptr<DatabaseImage> DatabaseImage::Load(const std::wstring& path, Problem& problem) {
    const std::string native = ole::NativePathFromWide(path);
    struct stat info;
    if (::stat(native.c_str(), &info) != 0) {
        problem = errno == ENOENT || errno == ENOTDIR ? Missing : Unreadable;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = Unreadable;
        return nullptr;
    }
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = Unreadable;
        return nullptr;
    }
    const auto size = static_cast<sqlite3_int64>(info.st_size);
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(size > 0 ? size : 1));
    sqlite3_int64 read = 0;
    while (bytes && read < size) {
        const ssize_t got = ::read(fd, bytes + read, static_cast<std::size_t>(size - read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        read += got;
    }
    ::close(fd);
    sqlite3* db = bytes && read == size ? OpenMemory() : nullptr;
    if (!db) {
        sqlite3_free(bytes);
        problem = Unreadable;
        return nullptr;
    }
    MarkRollbackJournal(bytes, size);
    if (sqlite3_deserialize(db, "main", bytes, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        problem = NotADatabase;
        return nullptr;
    }
    std::unique_ptr<DatabaseImage> image(new DatabaseImage(db));
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        problem = (sqlite3_errcode(db) & 0xff) == SQLITE_CORRUPT ? Damaged : NotADatabase;
        return nullptr;
    }
    sqlite3_stmt* check = nullptr;
    bool sound = false;
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sound = first && std::strcmp(first, "ok") == 0;
    }
    sqlite3_finalize(check);
    if (!sound) {
        problem = Damaged;
        return nullptr;
    }
    problem = None;
    return image;
}

DatabaseImage::~DatabaseImage() {
    sqlite3_close_v2(db_);
}

bool DatabaseImage::QueryInteger(const char* sql, std::int64_t& value) {
    sqlite3_stmt* statement = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW &&
        sqlite3_column_type(statement, 0) == SQLITE_INTEGER) {
        value = sqlite3_column_int64(statement, 0);
        found = true;
    }
    sqlite3_finalize(statement);
    return found;
}

bool DatabaseImage::RestoreInto(const std::wstring& databasePath) {
    Connection* target = Connection::ForPath(databasePath);
    return target && target->ReplaceWith(db_);
}

} // namespace adoce
