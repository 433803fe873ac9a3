#include "platform/adoce/backup.h"
#include "platform/adoce/binary_format.h"
#include "platform/adoce/database_header.h"

#include "platform/adoce/descriptor_vfs.h"
#include "platform/adoce/file_engine.h"
#include "platform/adoce/server_engine.h"
#include "platform/adoce/sql_dialect.h"
#include "platform/files/atomic_file.h"
#include "platform/files/protected_files.h"
#include "platform/ole/utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace adoce {

namespace {

// A backup's pages go to its file in steps of this many pages (4 MiB at the data's page size),
// through a page cache of this many KiB.
constexpr int kPagesPerStep = 1024;
constexpr int kCopyCacheKiB = 1024;

// A connection that a foreign file's schema cannot turn against us.
void Defend(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
}

// An empty in-memory database, where our own tables are made to be compared with a file's.
sqlite3* OpenMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    Defend(db);
    return db;
}

// The header of the data file as it stands on the disk, read through its connection's own
// file (opening the file anew and closing it would drop the connection's locks).
int ReadDataHeader(sqlite3* data, unsigned char (&header)[kDatabaseHeaderSize]) {
    sqlite3_file* file = nullptr;
    const int rc = sqlite3_file_control(data, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK || !file || !file->pMethods)
        return rc != SQLITE_OK ? rc : SQLITE_ERROR;
    return file->pMethods->xRead(file, header, sizeof header, 0);
}

// A copy written through a connection of its own gets that connection's change counter, 1, in
// its header (bytes 24 to 27, and 92 to 99 with the version that wrote it), and its own user
// version (bytes 60 to 63). It takes the data's instead, as a copy: a journal found beside a
// file is told from the file's own by that header, and a backup put in place of a half-made
// file must not pass for that file's first commit. A database built to be copied into the data
// file takes them too, so that the data file's header goes on from its own (its counter one
// more, its user version kept) and the journal of a copy cut short is still the file's own.
// Bytes 18 and 19 say "rollback journal" (see above). False with errno set when the copy cannot
// be written.
bool TakeDataHeader(const unsigned char (&data)[kDatabaseHeaderSize], int fd) {
    static const unsigned char kRollback[2] = {1, 1};
    return ::pwrite(fd, kRollback, sizeof kRollback, kFormatVersionOffset) ==
               static_cast<ssize_t>(sizeof kRollback) &&
           ::pwrite(fd, data + kChangeCounterOffset, 4, kChangeCounterOffset) == 4 &&
           ::pwrite(fd, data + kUserVersionOffset, 4, kUserVersionOffset) == 4 &&
           ::pwrite(fd, data + kVersionValidForOffset, 8, kVersionValidForOffset) == 8;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

namespace {
bool MakeSchema(sqlite3* db, const std::vector<std::wstring>& schema, std::string& failure);
} // namespace

bool BackUpDatabase(const std::wstring& databasePath, const std::wstring& target,
                    const std::vector<std::wstring>& schema) {
    const std::string native = ole::NativePathFromWide(target);
    if (SameFile(native, ole::NativePathFromWide(databasePath))) {
        SetLastError("the backup would replace the data file itself");
        return false;
    }
    if (std::string refusal; win::RefusedTarget(native, refusal)) {
        SetLastError(refusal);
        return false;
    }
    Connection* opened = Connection::ForPath(databasePath);
    if (!opened)
        return false;
    FileConnection* source = opened->AsFile();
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
    if (!source) {
        // A server's data is copied row by row into a file of the program's own schema.
        const bool copied = MakeSchema(copy, schema, failure) &&
                            static_cast<ServerConnection*>(opened)->CopyInto(copy, failure);
        sqlite3_close_v2(copy);
        if (!copied || DescriptorError()) {
            SetLastError(DescriptorError() ? file.WriteFailure(DescriptorError()) : failure);
            return false;
        }
        if (!file.Place(failure)) {
            SetLastError(failure);
            return false;
        }
        return true;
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
    unsigned char header[kDatabaseHeaderSize];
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

// ---- BackupFile ------------------------------------------------------------------------------

namespace {

// What the header and the size of a file say before any page is read: a file that is no
// database is told at once, however large, and a file cut short or grown by a part page is
// damaged.
BackupFile::Problem CheckHeaderAndSize(int fd, sqlite3_int64 size) {
    unsigned char header[kDatabaseHeaderSize];
    if (size < static_cast<sqlite3_int64>(kDatabaseHeaderSize) ||
        ::pread(fd, header, kDatabaseHeaderSize, 0) != static_cast<ssize_t>(kDatabaseHeaderSize) ||
        std::memcmp(header, kDatabaseMagic, sizeof kDatabaseMagic) != 0)
        return BackupFile::NotADatabase;
    auto pageSize = static_cast<std::uint32_t>(BigEndian(header + kPageSizeOffset, 2));
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return BackupFile::NotADatabase;
    if (size % pageSize != 0)
        return BackupFile::Damaged;
    // The page count of the header holds while the counter it was written with is the file's.
    const std::uint32_t pages = BigEndian32(header + kPageCountOffset);
    if (BigEndian32(header + kChangeCounterOffset) ==
            BigEndian32(header + kVersionValidForOffset) &&
        pages != 0 && static_cast<sqlite3_int64>(pages) * pageSize > size)
        return BackupFile::Damaged;
    return BackupFile::None;
}

bool SameName(const std::string& a, const std::string& b) {
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

// Runs the statement, keeping the engine's words when it fails.
bool Run(sqlite3* db, const std::string& sql, std::string& failure) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    failure = sqlite3_errmsg(db);
    return false;
}

// The tables and indexes that the statements make (their rows are left out), made in db.
bool MakeSchema(sqlite3* db, const std::vector<std::wstring>& schema, std::string& failure) {
    for (const std::wstring& text : schema) {
        Translation statement;
        if (!Translate(text, statement)) {
            failure = "a statement of the schema cannot be read";
            return false;
        }
        if ((statement.kind == Translation::CreateTable ||
             statement.kind == Translation::CreateIndex) &&
            !Run(db, statement.sql, failure))
            return false;
    }
    return true;
}

struct TableShape {
    std::string name;
    std::vector<std::string> columns;
    std::vector<ColumnKind> kinds;
    std::vector<std::string> types; // as declared
    bool computed = false;          // a column the engine computes
};

// The table's columns as db declares them; none when it cannot be read.
void ReadColumns(sqlite3* db, TableShape& table) {
    sqlite3_stmt* columns = nullptr;
    sqlite3_prepare_v2(db, "select name, type, hidden from pragma_table_xinfo(?)", -1, &columns,
                       nullptr);
    sqlite3_bind_text(columns, 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
    while (columns && sqlite3_step(columns) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(columns, 1));
        table.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)));
        table.types.emplace_back(type ? type : "");
        table.kinds.push_back(KindOfDeclaredType(type));
        table.computed = table.computed || sqlite3_column_int(columns, 2) != 0;
    }
    sqlite3_finalize(columns);
}

// The tables of db, in the order they were made, each with its columns.
std::vector<TableShape> TablesOf(sqlite3* db) {
    std::vector<TableShape> tables;
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' order by rowid", -1,
                       &names, nullptr);
    while (names && sqlite3_step(names) == SQLITE_ROW)
        tables.emplace_back().name = reinterpret_cast<const char*>(sqlite3_column_text(names, 0));
    sqlite3_finalize(names);
    for (TableShape& table : tables)
        ReadColumns(db, table);
    return tables;
}

using Fit = BackupFile::Fit;

Fit Differs(Fit::Kind kind, std::string difference) {
    return {kind, std::move(difference)};
}

// How the file's table of that name differs from ours: it must be a table, with our columns in
// our order, each of the same kind; a column the engine computes is none of ours.
Fit ShapeAgainst(sqlite3* source, const TableShape& ours) {
    sqlite3_stmt* entry = nullptr;
    sqlite3_prepare_v2(source, "select type from sqlite_master where name = ? collate nocase", -1,
                       &entry, nullptr);
    sqlite3_bind_text(entry, 1, ours.name.c_str(), -1, SQLITE_TRANSIENT);
    std::string type;
    if (entry && sqlite3_step(entry) == SQLITE_ROW)
        type = reinterpret_cast<const char*>(sqlite3_column_text(entry, 0));
    sqlite3_finalize(entry);
    if (type.empty())
        return Differs(Fit::OtherTables, "there is no table " + ours.name);
    if (type != "table")
        return Differs(Fit::OtherTables, ours.name + " is a " + type + ", not a table");

    TableShape theirs;
    theirs.name = ours.name;
    ReadColumns(source, theirs);
    const std::vector<std::string>& names = theirs.columns;
    if (names.empty())
        return Differs(Fit::OtherTables, ours.name + " cannot be read: " + sqlite3_errmsg(source));
    for (std::size_t i = 0; i < ours.columns.size() || i < names.size(); ++i) {
        if (i >= names.size())
            return Differs(Fit::OtherTables, ours.name + " has no column " + ours.columns[i]);
        if (i >= ours.columns.size())
            return Differs(Fit::OtherTables,
                           ours.name + " has a column " + names[i] + " that Lexora does not keep");
        if (!SameName(names[i], ours.columns[i]))
            return Differs(Fit::OtherTables, ours.name + " has a column " + names[i] +
                                                 " where Lexora keeps " + ours.columns[i]);
        if (theirs.kinds[i] != ours.kinds[i])
            return Differs(Fit::OtherTables,
                           ours.name + "." + ours.columns[i] + " is declared " +
                               (theirs.types[i].empty() ? "without a type" : theirs.types[i]) +
                               " where Lexora keeps " + ours.types[i]);
    }
    if (theirs.computed)
        return Differs(Fit::OtherTables, ours.name + " has a column computed by the engine");
    return {};
}

// What Lexora keeps in a column of the kind, in words.
const char* KindInWords(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Integer:
        return "a whole number";
    case ColumnKind::Real:
        return "a number";
    case ColumnKind::Bit:
        return "a yes/no flag (a number)";
    case ColumnKind::Date:
        return "a date (YYYY-MM-DD)";
    case ColumnKind::Text:
        return "a text";
    case ColumnKind::Untyped:
        break;
    }
    return "a value";
}

bool IsUtf8(const std::string& text) {
    char32_t point = 0;
    for (std::size_t i = 0; i < text.size();) {
        // No code point is reserved here: the range from 1 to 0 holds none.
        const std::size_t length = ole::DecodeUtf8(text, i, point, 1, 0);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// The value as the problem's words show it: a text cut to some 30 characters.
std::string ValueInWords(const Cell& cell) {
    switch (cell.type) {
    case Cell::Integer:
        return "the number " + std::to_string(cell.integer);
    case Cell::Real: {
        char text[64];
        std::snprintf(text, sizeof text, "the number %.15g", cell.real);
        return text;
    }
    case Cell::Text: {
        std::size_t end = std::min<std::size_t>(cell.text.size(), 30);
        while (end < cell.text.size() && end > 0 && (cell.text[end] & 0xC0) == 0x80)
            --end; // never inside a character
        return "the text \"" + cell.text.substr(0, end) + (end < cell.text.size() ? "...\"" : "\"");
    }
    case Cell::Null:
        break;
    }
    return "no value";
}

// Why the value in column i of the statement's row does not read as kind, or empty when it does.
std::string ValueProblem(sqlite3_stmt* row, int i, ColumnKind kind, bool key) {
    switch (sqlite3_column_type(row, i)) {
    case SQLITE_NULL:
        return key ? "holds no value where Lexora keeps " + std::string(KindInWords(kind)) : "";
    case SQLITE_BLOB:
        return "holds binary data where Lexora keeps " + std::string(KindInWords(kind));
    default:
        break;
    }
    Cell cell;
    ReadCell(row, i, cell);
    if (cell.type == Cell::Text && !IsUtf8(cell.text))
        return "holds bytes that are no UTF-8 text";
    VARIANT value;
    CellToVariant(cell, kind, &value);
    bool fits = true;
    switch (kind) {
    case ColumnKind::Integer:
        fits = value.vt == VT_I4;
        break;
    case ColumnKind::Real:
        fits = value.vt == VT_R8 && std::isfinite(value.dblVal);
        break;
    case ColumnKind::Bit:
        fits = value.vt == VT_BOOL;
        break;
    case ColumnKind::Date:
        fits = value.vt == VT_DATE;
        break;
    case ColumnKind::Text:
        fits = cell.type == Cell::Text;
        break;
    case ColumnKind::Untyped:
        break;
    }
    VariantClear(&value);
    if (fits)
        return "";
    return "holds " + ValueInWords(cell) + " where Lexora keeps " + KindInWords(kind);
}

// Reads every row of the file's table, checking each value against its column's kind, and
// hands each sound row to insert (when given: a statement with one parameter a column).
Fit WalkRows(sqlite3* source, const TableShape& ours, sqlite3_stmt* insert, std::string& failure) {
    std::string sql = "select ";
    for (std::size_t i = 0; i < ours.columns.size(); ++i)
        sql += (i ? ", " : "") + QuotedName(ours.columns[i]);
    sql += " from " + QuotedName(ours.name);
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(source, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK) {
        sqlite3_finalize(rows);
        return Differs(Fit::OtherTables, ours.name + " cannot be read: " + sqlite3_errmsg(source));
    }
    Fit fit;
    int rc = SQLITE_DONE;
    for (std::int64_t row = 1; fit.kind == Fit::Fits && (rc = sqlite3_step(rows)) == SQLITE_ROW;
         ++row) {
        for (int i = 0; i < static_cast<int>(ours.columns.size()); ++i) {
            if (std::string problem = ValueProblem(rows, i, ours.kinds[i], i == 0);
                !problem.empty()) {
                fit = Differs(Fit::OtherValues, ours.name + ", row " + std::to_string(row) + ": " +
                                                    ours.columns[i] + " " + problem);
                break;
            }
            if (insert)
                sqlite3_bind_value(insert, i + 1, sqlite3_column_value(rows, i));
        }
        if (insert && fit.kind == Fit::Fits) {
            if (sqlite3_step(insert) != SQLITE_DONE) {
                failure = sqlite3_errmsg(sqlite3_db_handle(insert));
                rc = SQLITE_ERROR;
                break;
            }
            sqlite3_reset(insert);
        }
    }
    if (fit.kind == Fit::Fits && rc != SQLITE_DONE && failure.empty())
        fit = Differs(Fit::OtherTables, ours.name + " cannot be read: " + sqlite3_errmsg(source));
    sqlite3_finalize(rows);
    return fit;
}

// Checks (and with a copy, copies into it) every table of ours, in the order they were made.
Fit WalkTables(sqlite3* source, const std::vector<TableShape>& tables, sqlite3* copy,
               std::string& failure) {
    for (const TableShape& table : tables) {
        if (Fit fit = ShapeAgainst(source, table); fit.kind != Fit::Fits)
            return fit;
        sqlite3_stmt* insert = nullptr;
        if (copy) {
            std::string sql = "insert into " + QuotedName(table.name) + " values (";
            for (std::size_t i = 0; i < table.columns.size(); ++i)
                sql += i ? ", ?" : "?";
            if (sqlite3_prepare_v2(copy, (sql + ")").c_str(), -1, &insert, nullptr) != SQLITE_OK) {
                failure = sqlite3_errmsg(copy);
                return {};
            }
        }
        const Fit fit = WalkRows(source, table, insert, failure);
        sqlite3_finalize(insert);
        if (fit.kind != Fit::Fits || !failure.empty())
            return fit;
    }
    return {};
}

} // namespace

std::unique_ptr<BackupFile> BackupFile::Open(const std::wstring& path, Problem& problem) {
    const std::string native = ole::NativePathFromWide(path);
    struct stat info;
    if (::stat(native.c_str(), &info) != 0) {
        problem = errno == ENOENT || errno == ENOTDIR ? Missing : Unreadable;
        return nullptr;
    }
    const int fd = S_ISREG(info.st_mode) ? ::open(native.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        problem = Unreadable;
        return nullptr;
    }
    // The size of the file as opened: the one checked, whatever happens to the name after.
    if (::fstat(fd, &info) != 0 || (problem = CheckHeaderAndSize(fd, info.st_size)) != None) {
        if (problem == None)
            problem = Unreadable;
        ::close(fd);
        return nullptr;
    }
    sqlite3* db = OpenDescriptorDatabaseToRead(fd, kCopyCacheKiB);
    if (!db) {
        ::close(fd);
        problem = Unreadable;
        return nullptr;
    }
    Defend(db);
    std::unique_ptr<BackupFile> file(new BackupFile(fd, db));
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        problem = (sqlite3_errcode(db) & 0xff) == SQLITE_NOTADB ? NotADatabase : Damaged;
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
    return file;
}

BackupFile::~BackupFile() {
    sqlite3_close_v2(db_);
    ::close(fd_);
}

bool BackupFile::QueryInteger(const char* sql, std::int64_t& value) {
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

BackupFile::Fit BackupFile::FitTo(const std::vector<std::wstring>& schema) {
    sqlite3* ours = OpenMemory();
    std::string failure;
    if (!ours || !MakeSchema(ours, schema, failure)) {
        sqlite3_close_v2(ours);
        return Differs(Fit::OtherTables, "Lexora's own tables cannot be made: " + failure);
    }
    const std::vector<TableShape> tables = TablesOf(ours);
    sqlite3_close_v2(ours);
    return WalkTables(db_, tables, nullptr, failure);
}

bool BackupFile::RestoreInto(const std::wstring& databasePath,
                             const std::vector<std::wstring>& schema) {
    Connection* opened = Connection::ForPath(databasePath);
    if (!opened)
        return false;
    if (!opened->AsFile())
        return static_cast<ServerConnection*>(opened)->ReplaceFrom(db_, schema);
    FileConnection* target = opened->AsFile();
    std::string failure;
    win::PendingFile file(ole::NativePathFromWide(databasePath) + "-restoring", failure);
    if (file.Descriptor() < 0) {
        SetLastError(failure);
        return false;
    }
    sqlite3* copy = OpenDescriptorDatabase(file.Descriptor(), kCopyCacheKiB);
    Fit fit;
    if (!copy)
        failure = "out of memory";
    else if (MakeSchema(copy, schema, failure) && Run(copy, "begin", failure))
        fit = WalkTables(db_, TablesOf(copy), copy, failure);
    if (copy && failure.empty() && fit.kind == Fit::Fits)
        Run(copy, "commit", failure);
    sqlite3_close_v2(copy);
    copy = nullptr;
    unsigned char header[kDatabaseHeaderSize];
    if (DescriptorError()) {
        failure = file.WriteFailure(DescriptorError());
    } else if (failure.empty() && fit.kind == Fit::Fits) {
        if (const int read = ReadDataHeader(target->Handle(), header); read != SQLITE_OK)
            failure = std::string("cannot read the data file: ") + sqlite3_errstr(read);
        else if (!TakeDataHeader(header, file.Descriptor()))
            failure = file.WriteFailure(errno);
        else if (!(copy = OpenDescriptorDatabase(file.Descriptor(), kCopyCacheKiB)))
            failure = "out of memory";
    }
    bool restored = false;
    if (!failure.empty())
        SetLastError(failure);
    else if (fit.kind != Fit::Fits)
        SetLastError("the backup changed since it was checked: " + fit.difference);
    else
        restored = target->ReplaceWith(copy);
    sqlite3_close_v2(copy);
    return restored;
}

namespace {

// The rows of table in a and b, each in the order of all their columns, compared cell by cell
// (type and value, a real to the last bit); the first difference in words, empty when none.
std::string FirstDifference(sqlite3* a, sqlite3* b, const TableShape& table) {
    std::string order;
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        order += (i ? ", " : "") + std::to_string(i + 1);
    const std::string sql = "select * from \"" + table.name + "\" order by " + order;
    sqlite3_stmt* left = nullptr;
    sqlite3_stmt* right = nullptr;
    sqlite3_prepare_v2(a, sql.c_str(), -1, &left, nullptr);
    sqlite3_prepare_v2(b, sql.c_str(), -1, &right, nullptr);
    std::string difference;
    for (long row = 1; difference.empty(); ++row) {
        const int l = left ? sqlite3_step(left) : SQLITE_ERROR;
        const int r = right ? sqlite3_step(right) : SQLITE_ERROR;
        if (l == SQLITE_DONE && r == SQLITE_DONE)
            break;
        if (l != SQLITE_ROW || r != SQLITE_ROW) {
            difference = table.name + " holds another number of rows on the server";
            break;
        }
        Cell x, y;
        for (int column = 0; column < sqlite3_column_count(left); ++column) {
            ReadCell(left, column, x);
            ReadCell(right, column, y);
            if (x.type != y.type || x.integer != y.integer || x.text != y.text ||
                std::memcmp(&x.real, &y.real, sizeof x.real) != 0) {
                difference = table.name + " row " + std::to_string(row) + ", column " +
                             table.columns[static_cast<std::size_t>(column)] +
                             ", reads otherwise from the server";
                break;
            }
        }
    }
    sqlite3_finalize(left);
    sqlite3_finalize(right);
    return difference;
}

} // namespace

bool CopyDatabaseToServer(const std::wstring& filePath, const std::wstring& location,
                          const std::vector<std::wstring>& schema) {
    Connection* opened = Connection::ForPath(filePath);
    if (!opened)
        return false;
    Connection* target = IsServerLocation(location) ? Connection::ForPath(location) : nullptr;
    if (!opened->AsFile() || !target || target->AsFile()) {
        if (!opened->AsFile() || (target && target->AsFile()))
            SetLastError("a copy goes from a data file to a server");
        return false;
    }
    auto* server = static_cast<ServerConnection*>(target);
    bool empty = false;
    if (!server->HoldsNoTables(empty))
        return false;
    if (!empty) {
        SetLastError("the database on the server is not empty: Lexora copies only into an empty "
                     "database");
        return false;
    }
    sqlite3* file = opened->AsFile()->Handle();
    if (!server->CopyFrom(file, schema))
        return false;
    // Checked: what the server now holds, read back, against what the file holds.
    sqlite3* check = OpenMemory();
    std::string failure;
    const bool read =
        check && MakeSchema(check, schema, failure) && server->CopyInto(check, failure);
    for (const TableShape& table : read ? TablesOf(check) : std::vector<TableShape>{}) {
        if (failure.empty())
            failure = FirstDifference(file, check, table);
    }
    sqlite3_close_v2(check);
    if (!read || !failure.empty()) {
        SetLastError("the copy on the server differs from the file: " + failure);
        return false;
    }
    return true;
}

} // namespace adoce
