#include "platform/adoce/backup.h"

#include "platform/adoce/descriptor_vfs.h"
#include "platform/adoce/engine.h"
#include "platform/win/atomic_file.h"
#include "platform/win/protected_files.h"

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
// The change counter, the counter for which the version number after it is valid, the header.
constexpr std::size_t kChangeCounterOffset = 24;
constexpr std::size_t kVersionValidForOffset = 92;
constexpr std::size_t kHeaderSize = 100;

// A backup's pages go to its file in steps of this many pages (4 MiB at the data's page size),
// through a page cache of this many KiB.
constexpr int kPagesPerStep = 1024;
constexpr int kCopyCacheKiB = 1024;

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

// The header of the data file as it stands on the disk, read through its connection's own
// file (opening the file anew and closing it would drop the connection's locks).
int ReadDataHeader(sqlite3* data, unsigned char (&header)[kHeaderSize]) {
    sqlite3_file* file = nullptr;
    const int rc = sqlite3_file_control(data, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK || !file || !file->pMethods)
        return rc != SQLITE_OK ? rc : SQLITE_ERROR;
    return file->pMethods->xRead(file, header, sizeof header, 0);
}

// A copy written through a connection of its own gets that connection's change counter, 1, in
// its header (bytes 24 to 27, and 92 to 99 with the version that wrote it). It takes the data's
// instead, as a copy: a journal found beside a file is told from the file's own by that
// counter, and a backup put in place of a half-made file must not pass for that file's first
// commit. Bytes 18 and 19 say "rollback journal" (see above). False with errno set when the
// copy cannot be written.
bool TakeDataHeader(const unsigned char (&data)[kHeaderSize], int fd) {
    static const unsigned char kRollback[2] = {1, 1};
    return ::pwrite(fd, kRollback, sizeof kRollback, kFormatVersionOffset) ==
               static_cast<ssize_t>(sizeof kRollback) &&
           ::pwrite(fd, data + kChangeCounterOffset, 4, kChangeCounterOffset) == 4 &&
           ::pwrite(fd, data + kVersionValidForOffset, 8, kVersionValidForOffset) == 8;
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
    if (std::string refusal; win::RefusedTarget(native, refusal)) {
        SetLastError(refusal);
        return false;
    }
    Connection* source = Connection::ForPath(databasePath);
    if (!source)
        return false;
    std::string failure;
    win::PendingFile file(native, failure);
    if (file.Descriptor() < 0) {
        SetLastError(failure);
        return false;
    }
    sqlite3* copy = OpenDescriptorDatabase(file.Descriptor(), kCopyCacheKiB);
    if (!copy) {
        SetLastError(DescriptorError() ? file.WriteFailure(DescriptorError()) : "out of memory");
        return false;
    }
    // Pages go from the data's own (bounded) cache to the copy's small one and on to the file,
    // a step at a time: the memory used does not grow with the data. Nothing of this program
    // writes between the steps.
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source->Handle(), "main");
    int rc = sqlite3_errcode(copy);
    if (backup) {
        do
            rc = sqlite3_backup_step(backup, kPagesPerStep);
        while (rc == SQLITE_OK);
        sqlite3_backup_finish(backup);
    }
    sqlite3_close_v2(copy);
    if (rc != SQLITE_DONE) {
        if (DescriptorError())
            SetLastError(file.WriteFailure(DescriptorError()));
        else
            SetLastError(std::string("cannot read the data file: ") + sqlite3_errstr(rc));
        return false;
    }
    unsigned char header[kHeaderSize];
    if (const int read = ReadDataHeader(source->Handle(), header); read != SQLITE_OK) {
        SetLastError(std::string("cannot read the data file: ") + sqlite3_errstr(read));
        return false;
    }
    if (!TakeDataHeader(header, file.Descriptor())) {
        SetLastError(file.WriteFailure(errno));
        return false;
    }
    if (!file.Place(failure)) {
        SetLastError(failure);
        return false;
    }
    return true;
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
